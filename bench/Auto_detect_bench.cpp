// Automatic finish detection in the review window over a 440 x 1080 heat of 200 frames (400 fields) with six
// lane marks and a goal line over the whole height: the run (`Auto_Detect`: every field shown by the field
// display, the window's events let through, the keys looked at and the six spans sampled) beside stepping
// the same fields with the field display alone (the slider set, `Slider_play_Scroll`, the events let
// through), in turns, so a machine whose speed drifts drifts for both. The limits trigger on no pixel, so
// every span is sampled at every field and nothing beeps or waits. `run_vs_step` is the figure to watch;
// bare TurboJPEG decoding of the same frames stays beside them for reference (`step_vs_bare`, two fields a
// frame). The window is painted on the platform QT_QPA_PLATFORM names (offscreen when none is set).
#include "Camera_frames.h"
#include "Run_folder.h"
#include "app/Module_Vantorel_windows.h"
#include "review/Form_Auto_detect.h"
#include "review/Frm_kanot_2.h"
#include "shell/Module_Vantorel.h"
#include "store/cls_VideoFile_handler.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QSlider>

#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int32_t Width = 440;
constexpr int32_t Height = 1080;
constexpr int32_t Frames = 200;

// This run's own folder: the heat and the program's data folder.
const std::filesystem::path& Folder() {
    static const Run_folder folder("auto_detect_bench");
    return folder.Path();
}

std::vector<std::vector<uint8_t>>& Streams() {
    static std::vector<std::vector<uint8_t>> streams = [] {
        std::vector<std::vector<uint8_t>> s;
        for (int32_t n = 1; n <= Frames; ++n) s.push_back(Camera_JPEG(Width, Height, static_cast<uint32_t>(n)));
        return s;
    }();
    return streams;
}

// A heat as the capture console writes it: its start, six lane marks and a goal line.
void Write_Heat(const std::string& path) {
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Create_File();
    store.Cropped_X(Width);
    store.Cropped_Y(Height);
    store.RGB_interlaced(true);
    store.RGB_Rotated(false);
    store.Initial_Quality(80);
    store.Create_KD3_header();
    store.Write_XML_Header();
    store.Close_File();
    store.File_name(path);
    store.Open_RGB_File();
    store.Set_JPG_Maxsize(400000);
    store.Start_PC_mill(1, 1000000);
    store.Start_HDMI_events(1, 100);
    store.Num_Lanes(6);
    for (int16_t lane = 1; lane <= 6; ++lane) store.File_Lane_Pos(lane, 40, 150 * lane);
    store.Set_Goal_Line(200, 10, 240, Height - 10);
    store.Show_goalline(true);
    store.Lanes_Visible(true);
    store.Write_KD3_header();
    store.Close_File();
    store.File_name(path);
    store.Open_RGB_File();
    store.Position_at_End();
    for (int32_t n = 1; n <= Frames; ++n) {
        const std::vector<uint8_t>& jpeg = Streams()[static_cast<size_t>(n - 1)];
        store.Append_Compressed_RGB_Frame(36000000 + 40 * n, 1000000 + 40 * n, 40, 80,
                                          static_cast<int32_t>(jpeg.size()), jpeg.data(), 100 + n);
    }
    store.Add_Segment_num();
    store.Close_File();
}

double Seconds_Since(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// One iteration: the run over the heat and the same fields stepped (in turns first), then the frames
// decoded bare.
void Auto_Detect_Run(benchmark::State& state) {
    const std::string path = Folder() / "heat.kd3";
    Write_Heat(path);
    Frm_kanot_2& window = Frm_kanot_2::Instance();
    Form_Auto_detect& form = Form_Auto_detect::Instance();
    form.Label_hue_min->setText("360");  // no pixel triggers
    form.Check_set_times_auto->setChecked(false);
    window.show();
    window.Handle_Open_File(path);
    QApplication::processEvents();
    const int32_t fields = window.Slider_play->maximum();
    tjhandle bare = tjInitDecompress();
    std::vector<uint8_t> rows(static_cast<size_t>((Width * 3 + 3) & ~3) * Height);
    double running = 0, stepping = 0, decoding = 0;
    const auto step_all = [&] {
        const auto start = std::chrono::steady_clock::now();
        for (int32_t field = 1; field <= fields; ++field) {
            window.Set_Slider_Value(field);
            window.Slider_play_Scroll();
            QApplication::processEvents();
        }
        stepping += Seconds_Since(start);
    };
    bool step_first = false;
    for (auto _ : state) {
        // Which goes first changes every round: the first after the bare decodes does not always pay alone.
        if (step_first) step_all();
        auto start = std::chrono::steady_clock::now();
        window.Auto_Detect();
        const double run = Seconds_Since(start);
        if (!step_first) step_all();
        step_first = !step_first;
        start = std::chrono::steady_clock::now();
        for (const std::vector<uint8_t>& s : Streams())
            tjDecompress2(bare, s.data(), s.size(), rows.data(), Width, (Width * 3 + 3) & ~3, Height, TJPF_BGR,
                          TJFLAG_BOTTOMUP);
        benchmark::DoNotOptimize(rows.data());
        decoding += Seconds_Since(start);
        state.SetIterationTime(run);
        running += run;
    }
    tjDestroy(bare);
    state.counters["fields"] = fields;
    state.counters["run_per_field_us"] = 1e6 * running / (fields * static_cast<double>(state.iterations()));
    state.counters["step_per_field_us"] = 1e6 * stepping / (fields * static_cast<double>(state.iterations()));
    state.counters["bare_per_frame_us"] = 1e6 * decoding / (Frames * static_cast<double>(state.iterations()));
    state.counters["run_vs_step"] = running / stepping;
    state.counters["step_vs_bare"] = stepping / decoding;
    window.Close_File();
    window.hide();
    std::filesystem::remove(path);
}
BENCHMARK(Auto_Detect_Run)->Unit(benchmark::kMillisecond)->Iterations(10)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
    // A data folder of its own, with an ini file, so the window's load finds its settings.
    const std::filesystem::path data = Folder() / "data";
    std::filesystem::create_directories(data / "vantorel");
    std::ofstream(data / "vantorel" / "Vantorel_HDMI.ini") << "[Canoe]\r\nLane_num=6\r\n";
    setenv("XDG_DATA_HOME", data.c_str(), 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    int qt_argc = 1;
    QApplication application(qt_argc, argv);
    Module_Vantorel::Install_Program_commands();
    Module_Vantorel::Vantorel_Mode = true;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
