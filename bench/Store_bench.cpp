// The capture file store on its hot paths: appending 440 x 1080 frames from memory, reading and
// decoding random frames beside bare pread calls of the same records and bare TurboJPEG decoding of the
// same streams, opening a long file beside a short one (opening must not read the whole file), opening a
// heat in a full folder beside the same reads by hand, and a result stored into a heat's header beside the
// same rollback journal done by hand, made the classic way and made unnamed.
#include "imaging/cDIBSection.h"
#include "imaging/mIntelJPEGLibrary.h"
#include "Camera_frames.h"
#include "Run_folder.h"
#include "platform/fs/File_system.h"
#include "shell/Module_Vantorel.h"
#include "store/cls_VideoFile_handler.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <fcntl.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int32_t Width = 440;
constexpr int32_t Height = 1080;
constexpr int32_t Frames = 50;

// This run's own folder, also the program's data folder, so that the store's own files land there too.
std::string Folder() {
    static const std::string path = [] {
        static const Run_folder folder("store_bench");
        Module_Vantorel::AppData_Folder = folder.Path().string();
        return folder.Path().string();
    }();
    return path;
}


const std::vector<std::vector<uint8_t>>& Streams() {
    static std::vector<std::vector<uint8_t>> streams = [] {
        std::vector<std::vector<uint8_t>> s;
        for (int32_t n = 0; n < Frames; ++n) s.push_back(Camera_JPEG(Width, Height, static_cast<uint32_t>(n + 1)));
        return s;
    }();
    return streams;
}

int32_t Buffer_For(const std::vector<std::vector<uint8_t>>& streams) {
    size_t largest = 0;
    for (const auto& s : streams) largest = std::max(largest, s.size());
    return static_cast<int32_t>(largest * 12 / 10);
}

void New_Heat(cls_VideoFile_handler& store, const std::string& path, int32_t width, int32_t height, int32_t buffer,
              bool rotated = false) {
    store.File_name(path);
    store.Create_File();
    store.Cropped_X(width);
    store.Cropped_Y(height);
    store.RGB_interlaced(true);
    store.RGB_Rotated(rotated);
    store.Create_KD3_header();
    store.Open_RGB_File();
    store.Set_JPG_Maxsize(buffer);
    store.Write_KD3_header();
    store.Close_File();
}

void Append_All(cls_VideoFile_handler& store, const std::string& path,
                const std::vector<std::vector<uint8_t>>& streams, int32_t count) {
    store.File_name(path);
    store.Open_RGB_File();
    store.Position_at_End();
    for (int32_t n = 0; n < count; ++n) {
        const auto& s = streams[static_cast<size_t>(n) % streams.size()];
        store.Append_Compressed_RGB_Frame(n, n * 40, 40, 80, static_cast<int32_t>(s.size()), s.data(), n);
    }
    store.Close_File();
}

// One record per iteration, into a file held open as in a capture segment.
void Store_Append(benchmark::State& state) {
    const auto& streams = Streams();
    std::string path = Folder() + "/append.kd3";
    cls_VideoFile_handler store;
    New_Heat(store, path, Width, Height, Buffer_For(streams));
    store.File_name(path);
    store.Open_RGB_File();
    store.Position_at_End();
    int32_t n = 0;
    for (auto _ : state) {
        const auto& s = streams[static_cast<size_t>(n) % streams.size()];
        store.Append_Compressed_RGB_Frame(n, n * 40, 40, 80, static_cast<int32_t>(s.size()), s.data(), n);
        ++n;
    }
    store.Close_File();
    state.SetBytesProcessed(static_cast<int64_t>(n) * Buffer_For(streams));
    std::filesystem::remove(path);
}
BENCHMARK(Store_Append)->Iterations(1000)->Unit(benchmark::kMicrosecond);

std::vector<int32_t> Random_Frames() {
    std::mt19937 random(7);
    std::vector<int32_t> order;
    int32_t last = 0;
    while (order.size() < 1000) {
        auto n = static_cast<int32_t>(random() % Frames) + 1;
        if (n == last) continue;  // a repeat would be answered from the cache
        order.push_back(last = n);
    }
    return order;
}

std::string Read_File() {
    const auto& streams = Streams();
    std::string path = Folder() + "/read.kd3";
    if (!std::filesystem::exists(path)) {
        cls_VideoFile_handler writer;
        New_Heat(writer, path, Width, Height, Buffer_For(streams));
        Append_All(writer, path, streams, Frames);
    }
    return path;
}

// range(0) = 1: read and decode; 0: read only.
void Store_Read_Decode(benchmark::State& state) {
    std::string path = Read_File();
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    std::vector<int32_t> order = Random_Frames();
    size_t i = 0;
    for (auto _ : state) {
        store.Read_RGB_sample(order[i++ % order.size()], state.range(0) != 0);
        benchmark::DoNotOptimize(store.Frame_Image().DIBSectionBitsPtr());
    }
    store.Close_File();
}
BENCHMARK(Store_Read_Decode)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

// The records Store_Read_Decode reads, in the same order, each by one bare pread of the record length.
class Bare_Reader {
public:
    explicit Bare_Reader(const std::string& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        first_ = store.RGB_video_adress(1) - 1;
        length_ = store.RGB_video_adress(2) - 1 - first_;
        store.Close_File();
        buffer_.resize(static_cast<size_t>(length_));
    }
    ~Bare_Reader() { ::close(fd_); }
    Bare_Reader(const Bare_Reader&) = delete;
    Bare_Reader& operator=(const Bare_Reader&) = delete;
    void Read(int32_t frame) {
        benchmark::DoNotOptimize(::pread(fd_, buffer_.data(), buffer_.size(), first_ + (frame - 1) * length_));
        benchmark::DoNotOptimize(buffer_.data());
    }

private:
    int fd_;
    int64_t first_ = 0, length_ = 0;
    std::vector<uint8_t> buffer_;
};

void Bare_Pread(benchmark::State& state) {
    Bare_Reader bare(Read_File());
    std::vector<int32_t> order = Random_Frames();
    size_t i = 0;
    for (auto _ : state) bare.Read(order[i++ % order.size()]);
}
BENCHMARK(Bare_Pread)->Unit(benchmark::kMicrosecond);

// Seconds `chunk` takes.
template <class Chunk>
double Seconds_Of(Chunk&& chunk) {
    const auto start = std::chrono::steady_clock::now();
    chunk();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The store's side and the bare side, one chunk each per iteration in turns, each going first in every
// other chunk (the second may find what the first read in the processor's cache), so that both meet the
// same machine load. Each side answers the seconds its chunk took. Sets the ratio of their times over all
// chunks, and the least and the median ratio of single chunks; answers the seconds of each side in all.
struct Side_totals {
    double store = 0, bare = 0;
};
template <class Store_Chunk, class Bare_Chunk>
Side_totals Alternate(benchmark::State& state, Store_Chunk&& store_chunk, Bare_Chunk&& bare_chunk) {
    Side_totals totals;
    std::vector<double> ratios;
    bool store_first = true;
    for (auto _ : state) {
        double store_time = 0, bare_time = 0;
        if (store_first) {
            store_time = store_chunk();
            bare_time = bare_chunk();
        } else {
            bare_time = bare_chunk();
            store_time = store_chunk();
        }
        store_first = !store_first;
        totals.store += store_time;
        totals.bare += bare_time;
        ratios.push_back(store_time / bare_time);
    }
    std::sort(ratios.begin(), ratios.end());
    state.counters["ratio"] = totals.store / totals.bare;
    state.counters["ratio_min"] = ratios.front();
    state.counters["ratio_median"] = ratios[ratios.size() / 2];
    return totals;
}

// Store_Read_Decode/0 against Bare_Pread in one run, alternating in chunks of the same 32 records.
void Store_Read_Against_Pread(benchmark::State& state) {
    constexpr size_t Chunk = 32;
    const std::string path = Read_File();
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    Bare_Reader bare(path);
    std::vector<int32_t> order = Random_Frames();
    size_t store_from = 0, bare_from = 0;
    Alternate(
        state,
        [&] {
            return Seconds_Of([&] {
                for (size_t k = 0; k < Chunk; ++k) store.Read_RGB_sample(order[store_from++ % order.size()], false);
            });
        },
        [&] {
            return Seconds_Of([&] {
                for (size_t k = 0; k < Chunk; ++k) bare.Read(order[bare_from++ % order.size()]);
            });
        });
    store.Close_File();
}
BENCHMARK(Store_Read_Against_Pread)->Unit(benchmark::kMicrosecond);

// The same streams in the same order, decoded by bare TurboJPEG into one bottom-up buffer.
void Bare_Decode(benchmark::State& state) {
    const auto& streams = Streams();
    tjhandle handle = tjInitDecompress();
    const int stride = (Width * 3 + 3) & ~3;
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * Height);
    std::vector<int32_t> order = Random_Frames();
    size_t i = 0;
    for (auto _ : state) {
        const auto& s = streams[static_cast<size_t>(order[i++ % order.size()] - 1)];
        tjDecompress2(handle, s.data(), s.size(), rows.data(), Width, stride, Height, TJPF_BGR, TJFLAG_BOTTOMUP);
        benchmark::DoNotOptimize(rows.data());
    }
    tjDestroy(handle);
}
BENCHMARK(Bare_Decode)->Unit(benchmark::kMicrosecond);

// A picture box of the picture's own size.
class Box : public gdi::Picture_surface {
public:
    Box(int32_t width, int32_t height) { dib.Create(width, height); }
    gdi::Device_context* hDC() override { return dib.hDC(); }
    double ScaleWidth() const override { return dib.Width(); }
    double ScaleHeight() const override { return dib.Height(); }
    cDIBSection dib;
};

// The first field of random frames (each one decoded), extracted and painted 1:1; range(0) = 1 for a
// file captured rotated.
void Store_Draw_Field(benchmark::State& state) {
    const bool rotated = state.range(0) != 0;
    const auto& streams = Streams();
    std::string path = Folder() + (rotated ? "/fields_rotated.kd3" : "/fields.kd3");
    if (!std::filesystem::exists(path)) {
        cls_VideoFile_handler writer;
        New_Heat(writer, path, Width, Height, Buffer_For(streams), rotated);
        Append_All(writer, path, streams, Frames);
    }
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    Box box(rotated ? Height : Width, rotated ? Width : Height);
    std::vector<int32_t> order = Random_Frames();
    size_t i = 0;
    for (auto _ : state) {
        store.Draw_RGB_Field(2 * order[i++ % order.size()] - 1, box);
        benchmark::DoNotOptimize(box.dib.DIBSectionBitsPtr());
    }
    store.Close_File();
}
BENCHMARK(Store_Draw_Field)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Opening (header record and three probe records) and closing a file of range(0) small frames.
void Store_Open(benchmark::State& state) {
    const auto frames = static_cast<int32_t>(state.range(0));
    std::string path = Folder() + "/open_" + std::to_string(frames) + ".kd3";
    if (!std::filesystem::exists(path)) {
        std::vector<std::vector<uint8_t>> small;
        for (uint32_t n = 1; n <= 4; ++n) small.push_back(Camera_JPEG(32, 16, n));
        cls_VideoFile_handler writer;
        New_Heat(writer, path, 32, 16, Buffer_For(small));
        Append_All(writer, path, small, frames);
    }
    cls_VideoFile_handler store;
    store.File_name(path);
    for (auto _ : state) {
        store.Open_RGB_File();
        benchmark::DoNotOptimize(store.Num_Frames());
        store.Close_File();
    }
}
BENCHMARK(Store_Open)->Arg(20)->Arg(20000)->Unit(benchmark::kMicrosecond);

// Opening a heat of 20 small frames (its header record read under its lock and proved whole by its check,
// three probe records read) in a folder that holds range(0) other files, against the same reads by hand (the
// file opened, the header record and the same three records read, the file closed), alternating in chunks
// of 8. range(1) = 1: a folder left as it is for a few seconds first, as between one heat's review and the
// next; 0: a file made and removed in it before each chunk of openings, as while another heat's results are
// stored there. range(2) = 1: the other files are under the heat's own journal names (files left by hand or
// by another account), which an opening never looks at beside a header that proves itself whole or has no
// check, and every one of which stays. range(3): the header record as this version writes it (0), as the
// original program writes it, without a stamp (1), or with an earlier version's stamp ("KDS1", 2), which this
// version does not read: neither proves itself whole by its check.
void Store_Open_Beside_Files(benchmark::State& state) {
    constexpr int Chunk = 8;
    const auto others = state.range(0);
    const bool still = state.range(1) != 0, journal_names = state.range(2) != 0;
    const auto record_kind = state.range(3);
    const std::string folder = Folder() + "/beside_" + std::to_string(others) + (still ? "_still" : "_changing") +
                               (journal_names ? "_journal_names" : "") + "_record_" + std::to_string(record_kind);
    std::filesystem::create_directory(folder);
    const std::string path = folder + "/open.kd3";
    for (int64_t n = 0; n < others; ++n)
        std::ofstream(journal_names ? path + "-journal-junk" + std::to_string(n)
                                    : folder + "/Heat" + std::to_string(n) + " 2026-06-01 10.00.00.kd3");
    std::vector<std::vector<uint8_t>> small;
    for (uint32_t n = 1; n <= 4; ++n) small.push_back(Camera_JPEG(32, 16, n));
    cls_VideoFile_handler store;
    New_Heat(store, path, 32, 16, Buffer_For(small));
    Append_All(store, path, small, 20);
    store.File_name(path);
    store.Open_RGB_File();
    const int64_t record = store.RGB_video_adress(2) - store.RGB_video_adress(1);
    const int64_t probes[] = {store.RGB_video_adress(1) - 1, store.RGB_video_adress(2) - 1, store.RGB_video_adress(20) - 1};
    store.Close_File();
    if (record_kind != 0) {
        // The same text in a record without this version's stamp.
        const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
        std::vector<uint8_t> stamp(kd3::Stamp_Length, 0);
        if (record_kind == 2) {
            std::fill(stamp.begin(), stamp.end(), uint8_t{0x5a});
            std::copy_n("KDS1", 4, stamp.begin());
        }
        if (fd < 0 || ::pwrite(fd, stamp.data(), stamp.size(), kd3::Stamp_Offset) != kd3::Stamp_Length || ::close(fd) != 0)
            throw std::runtime_error("the record cannot be unstamped");
    }
    if (still) std::this_thread::sleep_for(std::chrono::seconds(4));
    std::vector<uint8_t> bytes(static_cast<size_t>(std::max<int64_t>(record, kd3::Header_Length)));
    Alternate(
        state,
        [&] {
            if (!still) {
                // Another heat's results stored meanwhile: a file made and removed in the folder.
                std::ofstream(folder + "/changed").close();
                std::filesystem::remove(folder + "/changed");
            }
            return Seconds_Of([&] {
                for (int k = 0; k < Chunk; ++k) {
                    store.Open_RGB_File();
                    benchmark::DoNotOptimize(store.Num_Frames());
                    store.Close_File();
                }
            });
        },
        [&] {
            return Seconds_Of([&] {
                for (int k = 0; k < Chunk; ++k) {
                    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
                    if (fd < 0 || ::pread(fd, bytes.data(), kd3::Header_Length, 0) != kd3::Header_Length)
                        throw std::runtime_error("the heat cannot be read by hand");
                    for (int64_t at : probes)
                        if (::pread(fd, bytes.data(), static_cast<size_t>(record), at) != record)
                            throw std::runtime_error("a record cannot be read by hand");
                    ::close(fd);
                }
            });
        });
    const auto kept = std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator());
    if (kept != others + 1) state.SkipWithError("an opening removed files beside the heat");
}
BENCHMARK(Store_Open_Beside_Files)
    ->Args({0, 1, 0, 0})
    ->Args({10000, 1, 0, 0})
    ->Args({10000, 0, 0, 0})
    ->Args({10000, 0, 1, 0})
    ->Args({100000, 0, 1, 0})
    ->Args({0, 1, 0, 1})
    ->Args({10000, 0, 0, 1})
    ->Args({10000, 0, 1, 1})
    ->Args({100000, 0, 1, 1})
    ->Args({0, 1, 0, 2})
    ->Args({10000, 0, 1, 2})
    ->Args({100000, 0, 1, 2})
    ->Iterations(100)
    ->Unit(benchmark::kMillisecond);

// The rollback journal of a header rewrite done by hand with bare system calls, on a heat of its own: under the
// header record's lock, the record as the file holds it read, the new record stamped with its check, both
// written to a journal that is made durable, then named and made durable with its folder, the new record written
// in place and made durable, the journal removed (its removal need not reach the disk: the record proves itself
// whole), the lock given back. The journal is made the classic way (made under its name, written and synced),
// or as the store makes it where the file system lets it: without a name, written and synced, then linked under
// its name.
class Hand_journal {
public:
    enum class Kind { classic, unnamed };
    Hand_journal(const std::string& heat, Kind kind)
        : heat_(::open(heat.c_str(), O_RDWR | O_CLOEXEC)), folder_(::open(Folder().c_str(), O_RDONLY | O_CLOEXEC)), kind_(kind),
          journal_(heat + "-journal-"), record_(kd3::Header_Length), journal_bytes_(4 + 2 * kd3::Header_Length + 8) {
        if (heat_ < 0 || folder_ < 0 || ::pread(heat_, record_.data(), record_.size(), 0) != kd3::Header_Length)
            throw std::runtime_error("the heat cannot be opened by hand");
    }
    ~Hand_journal() {
        ::close(heat_);
        ::close(folder_);
    }
    void Store(int32_t value) {
        struct flock range {};
        range.l_type = F_WRLCK;
        range.l_len = kd3::Header_Length;
        uint8_t* kept = journal_bytes_.data() + 4;
        uint8_t* written = kept + kd3::Header_Length;
        if (::fcntl(heat_, F_OFD_SETLKW, &range) != 0 || ::pread(heat_, kept, kd3::Header_Length, 0) != kd3::Header_Length)
            throw std::runtime_error("the heat cannot be read by hand");
        // A result's digit changes in place, as a result stored changes the record, and the record is checked.
        record_[200] = static_cast<uint8_t>('0' + value % 10);
        fs::Put_LE64(record_.data() + kd3::Record_Check_Offset, fs::Check_XXH3(std::span(record_.data(), kd3::Record_Check_Offset)));
        std::copy(record_.begin(), record_.end(), written);
        const size_t check_at = journal_bytes_.size() - 8;
        fs::Put_LE64(journal_bytes_.data() + check_at, fs::Check_XXH3(std::span(journal_bytes_.data(), check_at)));
        const std::string name = journal_ + std::to_string(value);
        const bool unnamed = kind_ == Kind::unnamed;
        const int journal = unnamed ? ::open(Folder().c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600)
                                    : ::open(name.c_str(), O_CREAT | O_EXCL | O_RDWR | O_CLOEXEC, 0600);
        if (journal < 0 ||
            ::pwrite(journal, journal_bytes_.data(), journal_bytes_.size(), 0) != static_cast<ssize_t>(journal_bytes_.size()) ||
            ::fsync(journal) != 0 ||
            (unnamed && ::linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(journal)).c_str(), AT_FDCWD, name.c_str(),
                                 AT_SYMLINK_FOLLOW) != 0) ||
            ::close(journal) != 0 || ::fsync(folder_) != 0 ||
            ::pwrite(heat_, record_.data(), record_.size(), 0) != kd3::Header_Length || ::fsync(heat_) != 0 ||
            ::unlink(name.c_str()) != 0)
            throw std::runtime_error("the hand journal failed");
        range.l_type = F_UNLCK;
        ::fcntl(heat_, F_OFD_SETLK, &range);
    }

private:
    int heat_, folder_;
    Kind kind_;
    std::string journal_;
    std::vector<uint8_t> record_, journal_bytes_;
};

// A result stored into a heat's header (the lane's value set in the document, then the whole record rewritten
// under its lock, with its journal) against the same journal done by hand, the classic way (range(0) = 0) or
// unnamed (1), alternating in chunks of 4 on a disk folder (the temporary folder) as Alternate does, with each
// side's milliseconds per rewrite. What the operator waits for after a lane key is the store's side.
void Result_Store_Against_Hand_Journal(benchmark::State& state) {
    constexpr int Chunk = 4;
    const auto kind = state.range(0) == 0 ? Hand_journal::Kind::classic : Hand_journal::Kind::unnamed;
    state.SetLabel(kind == Hand_journal::Kind::classic ? "classic hand journal" : "unnamed hand journal");
    const std::string path = Folder() + "/results" + std::to_string(state.range(0)) + ".kd3";
    const bool vantorel = Module_Vantorel::Vantorel_Mode;
    Module_Vantorel::Vantorel_Mode = true;
    // Both heats made alike, so that neither file's place on the disk favours one side.
    const std::string by_hand = Folder() + "/hand" + std::to_string(state.range(0)) + ".kd3";
    for (const std::string& heat : {path, by_hand}) {
        cls_VideoFile_handler maker;
        New_Heat(maker, heat, 32, 16, 8000);
    }
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    Hand_journal hand(by_hand, kind);
    int32_t value = 61230;
    const Side_totals totals = Alternate(
        state,
        [&] {
            return Seconds_Of([&] {
                for (int k = 0; k < Chunk; ++k) {
                    store.Heat_result(1, static_cast<int16_t>(k), ++value);
                    if (!store.Write_XML_Header()) throw std::runtime_error("the result was not stored");
                }
            });
        },
        [&] {
            return Seconds_Of([&] {
                for (int k = 0; k < Chunk; ++k) hand.Store(++value);
            });
        });
    store.Close_File();
    Module_Vantorel::Vantorel_Mode = vantorel;
    const double rewrites = Chunk * static_cast<double>(state.iterations());
    state.counters["store_ms"] = totals.store * 1000 / rewrites;
    state.counters["hand_ms"] = totals.bare * 1000 / rewrites;
}
BENCHMARK(Result_Store_Against_Hand_Journal)->Arg(0)->Arg(1)->Iterations(200)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
