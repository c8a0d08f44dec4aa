// The header is built or parsed, and serialised whole, once per open; a segment's close or a result entry changes
// fields of it and serialises it again.
#include "header/Cls_XML_header.h"
#include "platform/vb/Code_page.h"
#include "shell/Module_Vantorel.h"

#include <benchmark/benchmark.h>

namespace {

// The file's single-byte header text back to the text in memory.
inline std::string Bytes_To_Text(const std::string& bytes) {
    return vb::Ansi_To_Utf8({reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()});
}

std::string Full_Header() {
    Module_Vantorel::Vantorel_Mode = true;
    Cls_XML_header h;
    h.rgb(true);
    h.Create_Header();
    return h.XML_string();
}

void Create_header(benchmark::State& state) {
    Module_Vantorel::Vantorel_Mode = true;
    Cls_XML_header h;
    h.rgb(true);
    for (auto _ : state) {
        h.Create_Header();
        benchmark::DoNotOptimize(h.XML_string());
    }
}
BENCHMARK(Create_header);

void Parse_header(benchmark::State& state) {
    std::string text = Full_Header();
    Cls_XML_header h;
    for (auto _ : state) benchmark::DoNotOptimize(h.XML_string(text));
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(Parse_header);

// A field changed and the header serialised again, as at a result entry.
void Serialise_header(benchmark::State& state) {
    Cls_XML_header h;
    h.XML_string(Full_Header());
    int64_t n = 0;
    for (auto _ : state) {
        h.Update_Time(std::to_string(++n));
        benchmark::DoNotOptimize(h.XML_string());
    }
}
BENCHMARK(Serialise_header);

// What a header write does: serialise and convert to the file's bytes; and back on open.
void File_round_trip(benchmark::State& state) {
    Cls_XML_header h;
    h.XML_string(Full_Header());
    for (auto _ : state) {
        std::string bytes = vb::Utf8_To_Ansi(h.XML_string());
        benchmark::DoNotOptimize(h.XML_string(Bytes_To_Text(bytes)));
    }
}
BENCHMARK(File_round_trip);

void One_accessor(benchmark::State& state) {
    Cls_XML_header h;
    h.XML_string(Full_Header());
    for (auto _ : state) benchmark::DoNotOptimize(h.Selection_end(2));
}
BENCHMARK(One_accessor);

}  // namespace
