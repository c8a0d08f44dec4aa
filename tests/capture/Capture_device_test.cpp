// The capture device: the saved source and format, the camera's run and stop, the frame counters
// and rates, the painters, and a source that goes away.
#include "Capture_support.h"
#include "Test_dialogs.h"
#include "Trace_viewer_socket.h"
#include "capture/cls_Capture_HDMI.h"
#include "platform/capturelib/Synthetic_source.h"
#include "platform/gdi/Device_context.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Picture_box.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/VbError.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/Program_commands.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>

using namespace Module_Vantorel;

namespace {

class Capture_device : public testing::Test {
protected:
    void SetUp() override {
        AppData_Folder = Test_folder();
        Ini_file_path = Test_folder() + "/Vantorel_HDMI.ini";
        Capture_Rotated = false;
    }
    void Save_Choice(const std::string& name, const std::string& format) {
        std::ofstream(Ini_file_path) << "[capturesettings]\nfriendlyname=" << name << "\nvideoproperty=" << format << "\n";
    }
    // Emergency stops the device asks for are counted in stops_, and nothing is stopped.
    void Count_Emergency_Stops() {
        Program_commands::Commands commands;
        commands.Emergency_Stop = [this] { ++stops_; };
        Program_commands::Install(commands);
    }
    int stops_ = 0;
    // Frames with the given ticks, as the library hands them on.
    static void Frames(cls_Capture_HDMI& device, int32_t first_tick, int32_t step, int count) {
        for (int i = 0; i < count; ++i)
            device.OnRGBEvent(nullptr, 0, nullptr, 0, 0, {first_tick + i * step, 1000 + i * step});
    }
};

}  // namespace

TEST_F(Capture_device, Finds_the_saved_source_by_its_name_and_applies_the_saved_format) {
    Save_Choice(capturelib::Synthetic_Friendly_Name, "6");
    cls_Capture_HDMI device;
    EXPECT_FALSE(device.SourcePropFound());
    EXPECT_TRUE(device.Set_Source_from_Saved());
    EXPECT_TRUE(device.SourcePropFound());
    EXPECT_EQ(device.Current_FriendlyName(), capturelib::Synthetic_Friendly_Name);
    EXPECT_EQ(device.Current_PropertyString(), "320*240/25");
    EXPECT_EQ(m_saved_Friendly_name, capturelib::Synthetic_Friendly_Name);
    EXPECT_EQ(m_saved_Video_prop_num, "6");
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
}

TEST_F(Capture_device, A_saved_source_that_is_not_there_is_said_and_nothing_is_applied) {
    Simulated_sources sources({Described("Camera A", "videotestsrc", {Raw("BGR", 64, 48, 25)}),
                               Described("Camera B", "videotestsrc", {Raw("BGR", 64, 48, 25)})});
    Save_Choice("Camera C", "0");
    cls_Capture_HDMI device;
    Test_dialogs::Instance().Answer(ui::vbOK);
    EXPECT_FALSE(device.Set_Source_from_Saved());
    EXPECT_FALSE(device.SourcePropFound());
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(),
              std::vector<std::string>{"Could not find the saved Video source! Please re-select Video source!"});
    EXPECT_EQ(device.Current_PropertyString(), "");
}

TEST_F(Capture_device, Names_match_exactly_and_an_XI100DUSB_source_keeps_its_own_format) {
    Simulated_sources sources(
        {Described("camera", "videotestsrc", {Raw("BGR", 64, 48, 25)}),
         Described("Camera", "videotestsrc", {Raw("BGR", 64, 48, 25), Raw("BGR", 32, 24, 25)}),
         Described("XI100DUSB-HDMI", "videotestsrc", {Raw("BGR", 1920, 1080, 50), Raw("BGR", 1280, 720, 50)})});
    Save_Choice("Camera", "1");
    cls_Capture_HDMI device;
    ASSERT_TRUE(device.Set_Source_from_Saved());
    EXPECT_EQ(device.Current_PropertyString(), "32*24/25");
    Save_Choice("XI100DUSB-HDMI", "1");
    ASSERT_TRUE(device.Set_Source_from_Saved());
    EXPECT_EQ(device.Current_PropertyString(), "1920*1080/50");
}

TEST_F(Capture_device, The_camera_runs_counts_frames_off_the_ui_thread_and_stops) {
    Save_Choice(capturelib::Synthetic_Friendly_Name, "6");
    cls_Capture_HDMI device;
    std::atomic<int> raised{0};
    std::atomic<bool> on_ui_thread{false};
    std::thread::id ui_thread = std::this_thread::get_id();
    device.HDMIreceived([&] {
        if (std::this_thread::get_id() == ui_thread) on_ui_thread = true;
        ++raised;
    });
    device.Stop_Capture();  // never ran: only traced
    device.Pause_Capture();
    EXPECT_FALSE(device.Paused());
    device.UnPause_Capture();
    ASSERT_TRUE(device.Set_Source_from_Saved());
    device.set_HDMI_Crop(120, 200);
    device.Do_CROP(true);
    device.Capture_Run();
    EXPECT_TRUE(device.Is_Running());
    EXPECT_EQ(device.HDMI_Sample_Dimensions(), "320*240");
    ASSERT_TRUE(Wait_For([&] { return device.HDMI_events() >= 5; }));
    int32_t tick = device.last_Capture_mill();
    ASSERT_TRUE(Wait_For([&] { return device.last_Capture_mill() != tick; }));
    EXPECT_GT(sys::Tick_Diff(device.last_Capture_mill(), tick), 0);
    EXPECT_GE(raised, device.HDMI_events() - 1);
    EXPECT_FALSE(on_ui_thread);

    device.Pause_Capture();
    EXPECT_TRUE(device.Paused());
    int32_t paused_at = device.HDMI_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(device.HDMI_events(), paused_at);
    device.UnPause_Capture();
    EXPECT_FALSE(device.Paused());
    ASSERT_TRUE(Wait_For([&] { return device.HDMI_events() > paused_at; }));

    device.Stop_Capture();
    EXPECT_FALSE(device.Is_Running());
    int32_t stopped_at = device.HDMI_events();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(device.HDMI_events(), stopped_at);
    // A new run counts from the start again.
    device.Capture_Run();
    EXPECT_LT(device.HDMI_events(), stopped_at);
    device.Stop_Capture();
}

TEST_F(Capture_device, A_run_that_fails_says_where) {
    Simulated_sources sources({Described("Broken camera", "no_such_element_here", {Raw("BGR", 64, 48, 25)})});
    Save_Choice("Broken camera", "0");
    cls_Capture_HDMI device;
    ASSERT_TRUE(device.Set_Source_from_Saved());
    Test_dialogs::Instance().Answer(ui::vbOK);
    device.Capture_Run();
    ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts()[0].rfind("Capture_run error at 3200 description = ", 0), 0u);
    EXPECT_FALSE(device.Is_Running());
}

TEST_F(Capture_device, The_run_traces_its_start_as_one_text) {
    Simulated_sources sources({Described("Camera", "videotestsrc", {Raw("BGR", 64, 48, 25)})});
    Save_Choice("Camera", "0");
    cls_Capture_HDMI device;
    ASSERT_TRUE(device.Set_Source_from_Saved());
    device.MaxFrames(1);
    test_trace::Viewer viewer;
    device.Capture_Run();
    device.Stop_Capture();
    std::vector<std::string> begins;
    for (const std::string& line : viewer.Lines())
        if (line.find("Capture_run begin") != std::string::npos) begins.push_back(line);
    ASSERT_EQ(begins.size(), 1u);
    EXPECT_TRUE(begins[0].ends_with(": Capture_run begin Post-hit_frames = 0Max_frames = 1\t")) << begins[0];
}

TEST_F(Capture_device, A_source_that_goes_away_stops_the_camera_with_a_message) {
    Simulated_sources sources(
        {Described("USB grabber", "videotestsrc is-live=true num-buffers=8", {Raw("BGR", 64, 48, 25)})});
    Save_Choice("USB grabber", "0");
    cls_Capture_HDMI device;
    ASSERT_TRUE(device.Set_Source_from_Saved());
    device.Capture_Run();
    Capture_Running = true;
    Test_dialogs::Instance().Answer(ui::vbOK);
    ASSERT_TRUE(Wait_For([] { return !Test_dialogs::Instance().Shown_Dialogs().empty(); }));
    const std::string shown = Test_dialogs::Instance().Shown_Prompts()[0];
    EXPECT_EQ(shown.rfind("The video source \"USB grabber\" stopped: ", 0), 0u) << shown;
    EXPECT_NE(shown.find("Frames recorded so far are kept."), std::string::npos);
    EXPECT_FALSE(device.Is_Running());
    EXPECT_FALSE(Capture_Running);
    EXPECT_EQ(device.HDMI_events(), 8);
    std::ifstream log(AppData_Folder + "/Vantorel_eventlog.txt");
    std::string line;
    std::getline(log, line);
    EXPECT_NE(line.find("Video source USB grabber stopped"), std::string::npos);
    device.Stop_Capture();  // stopped already: only traced
}

TEST_F(Capture_device, Ticks_rates_and_frame_marks) {
    cls_Capture_HDMI device;
    EXPECT_EQ(device.Measured_fps(), 0);
    Frames(device, 20, 20, 50);  // 50 frames at 50 frames/s, the first mark taken against tick 0
    EXPECT_EQ(device.Running_Fps(), 50);
    EXPECT_EQ(device.last_Capture_mill(), 1000);
    EXPECT_EQ(device.last_Capture_local(), 1980);
    EXPECT_EQ(device.last_Capture_delta(), 20);
    Frames(device, 1040, 40, 81);  // up to frame 131 at 25 frames/s
    EXPECT_EQ(device.HDMI_events(), 131);
    EXPECT_EQ(device.HDMI_10_mill(), 200);  // frames 21 to 31 were 20 ms apart
    EXPECT_EQ(device.Measured_fps(), 28);   // frames 31 to 131 took 3620 ms: 27.6 frames/s
    EXPECT_EQ(device.Running_Fps(), 25);

    struct Gap {
        int32_t ms, delta;
    };
    for (Gap g : {Gap{10000, 10000}, Gap{10001, 0}, Gap{-5, 0}, Gap{0, 0}}) {
        int32_t last = device.last_Capture_mill();
        Frames(device, last + g.ms, 0, 1);
        EXPECT_EQ(device.last_Capture_delta(), g.delta) << g.ms;
    }
}

TEST_F(Capture_device, The_arm_turns_once_every_100_frames_from_straight_up) {
    cls_Capture_HDMI device;
    ui::Picture_box box;
    box.resize(101, 101);
    box.BackColor(0xFFFFFF);
    struct Row {
        int frames;            // frames added before drawing
        int32_t x, y;          // a point on the arm
        int32_t off_x, off_y;  // a point away from it
    };
    // The counter reaches 25 (right), 50 (down), 100 (up), then 1 again (just past up).
    const Row rows[] = {{25, 90, 50, 50, 10}, {25, 50, 90, 90, 50}, {50, 50, 10, 50, 90}, {1, 52, 10, 10, 50}};
    for (const Row& r : rows) {
        Frames(device, 0, 20, r.frames);
        device.Draw_Running_Arm_2(box, 255);
        gdi::Device_context* dc = box.hDC();
        EXPECT_EQ(gdi::GetPixel(dc, r.x, r.y), 255u) << r.x << "," << r.y;
        EXPECT_EQ(gdi::GetPixel(dc, r.off_x, r.off_y), 0xFFFFFFu) << r.off_x << "," << r.off_y;
    }
}

// A new crop remakes the JPEG buffer; the frame handler in hand (the recorder copying the frame's JPEG) is
// let finish first, so its copy is never torn or read from freed memory. The handler holds on to the JPEG
// until the crop has returned, or for 300 ms: without the wait the crop comes first.
TEST_F(Capture_device, A_new_crop_waits_for_the_frame_being_handled) {
    Save_Choice(capturelib::Synthetic_Friendly_Name, "6");
    Full_Startup = true;
    JPG_Start_Quality = 80;
    cls_Capture_HDMI device;
    ASSERT_TRUE(device.Set_Source_from_Saved());
    device.set_HDMI_Crop(120, 200);
    device.Do_CROP(true);
    std::mutex m;
    std::condition_variable cv;
    bool in_frame = false, crop_returned = false, frame_done = false;
    std::atomic<bool> taken{false}, torn{false};
    device.HDMIreceived([&] {
        const int32_t size = device.Last_JPG_Compressed_Size();
        if (size <= 0 || taken.exchange(true)) return;
        const uint8_t* jpeg = device.Last_JPG_addr();
        const std::vector<uint8_t> before(jpeg, jpeg + size);
        std::unique_lock lock(m);
        in_frame = true;
        cv.notify_all();
        cv.wait_for(lock, std::chrono::milliseconds(300), [&] { return crop_returned; });
        torn = std::memcmp(jpeg, before.data(), before.size()) != 0;
        frame_done = true;
    });
    device.Capture_Run();
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, Hang_Bound, [&] { return in_frame; }));
    }
    device.set_HDMI_Crop(120, 200);
    {
        std::lock_guard lock(m);
        EXPECT_TRUE(frame_done) << "the crop was remade while a frame was being handled";
        crop_returned = true;
        cv.notify_all();
    }
    device.Stop_Capture();
    EXPECT_FALSE(torn);
}

TEST_F(Capture_device, Locking_the_limit_before_any_jpeg_stops_capture_and_sets_no_limit) {
    Count_Emergency_Stops();
    cls_Capture_HDMI device;
    Test_dialogs::Instance().Answer(ui::vbOK);
    device.Lock_Max_Direct_Compressed_size();
    EXPECT_EQ(stops_, 1);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(),
              std::vector<std::string>{"Program error! m_Max_Seen_Direct_Compressed_size = 0, Please notify developer!"});
    EXPECT_EQ(device.JPG_Compression_Threshold(), 0);
    Program_commands::Install({});
}

// A crop without width or height leaves nothing to compress: no frame of the camera is recorded.
TEST_F(Capture_device, A_crop_without_width_or_height_records_no_frame) {
    Save_Choice(capturelib::Synthetic_Friendly_Name, "6");
    Full_Startup = true;
    JPG_Start_Quality = 80;
    struct Row {
        int16_t width, height;
        bool recorded;
    };
    for (const Row& r : {Row{120, 200, true}, Row{0, 200, false}, Row{120, 0, false}}) {
        SCOPED_TRACE(std::to_string(r.width) + "*" + std::to_string(r.height));
        cls_Capture_HDMI device;
        ASSERT_TRUE(device.Set_Source_from_Saved());
        device.set_HDMI_Crop(r.width, r.height);
        device.Do_CROP(true);
        std::atomic<bool> jpeg{false};
        device.HDMIreceived([&] {
            if (device.Last_JPG_Compressed_Size() > 0) jpeg = true;
        });
        device.Capture_Run();
        ASSERT_TRUE(Wait_For([&] { return device.HDMI_events() >= 5; }));
        device.Stop_Capture();
        EXPECT_EQ(jpeg.load(), r.recorded);
    }
}

// A frame whose picture cannot be copied (none came, its size is not known, or it is shorter than its
// format's picture) has no JPEG, never the frame before's: nothing of it is recorded, all capture stops_
// and the operator is told why, once for the run.
TEST_F(Capture_device, A_frame_that_cannot_be_copied_has_no_jpeg_stops_capture_and_is_told_once) {
    Save_Choice(capturelib::Synthetic_Friendly_Name, "6");
    Full_Startup = true;
    JPG_Start_Quality = 80;
    Count_Emergency_Stops();
    const std::vector<uint8_t> short_picture(size_t{320} * 3 * 100, 0);
    const auto short_size = static_cast<int32_t>(short_picture.size());
    struct Row {
        const char* what;
        bool ran;  // a run before gave the device a JPEG
        const uint8_t* picture;
        int32_t size;
        std::string reason;
    } rows[] = {
        {"no picture", true, nullptr, 0, "the frame came without a picture"},
        {"shorter than the format's picture", true, short_picture.data(), short_size,
         "the frame holds 96000 bytes, less than the 230400 bytes of a 320*240 picture"},
        {"the picture's size not known", false, short_picture.data(), short_size,
         "the size of the camera's picture is not known"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Test_dialogs::Instance().Reset();
        stops_ = 0;
        cls_Capture_HDMI device;
        ASSERT_TRUE(device.Set_Source_from_Saved());
        device.set_HDMI_Crop(120, 200);
        device.Do_CROP(true);
        if (row.ran) {
            device.Capture_Run();
            ASSERT_TRUE(Wait_For([&] { return device.Last_JPG_Compressed_Size() > 0; }));
            device.Stop_Capture();
        }
        Test_dialogs::Instance().Answer(ui::vbOK);
        for (int32_t i = 0; i < 3; ++i) {
            device.OnRGBEvent(nullptr, 0, row.picture, row.size, 0, {1000 + 40 * i, 5000 + 40 * i});
            EXPECT_EQ(device.Last_JPG_Compressed_Size(), 0);
        }
        ASSERT_TRUE(Wait_For([&] { return stops_ > 0 && !Test_dialogs::Instance().Shown_Prompts().empty(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(stops_, 1);
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind("Recording stopped: a frame from the camera could not be copied: " + row.reason + ".", 0), 0u)
            << told[0];
        // What runs the camera again, never a source choice, which a started heat refuses.
        EXPECT_NE(told[0].find("the camera starts again, and the heat records on, as soon as the capture console is the "
                               "active window again"),
                  std::string::npos)
            << told[0];
        EXPECT_EQ(told[0].find("Select"), std::string::npos) << told[0];
    }
    Program_commands::Install({});
}

// The stream's first frame may come before the run has returned: it is copied at the size of the format
// being run (never refused as a frame of unknown size, nor copied at the format of the run before).
TEST_F(Capture_device, Each_runs_first_frame_is_copied_at_the_size_of_its_format) {
    Full_Startup = true;
    JPG_Start_Quality = 80;
    Count_Emergency_Stops();
    struct Row {
        const char* format;
        const char* size;
    } rows[] = {{"6", "320*240"}, {"5", "640*480"}, {"6", "320*240"}, {"5", "640*480"}, {"6", "320*240"}};
    cls_Capture_HDMI device;
    device.set_HDMI_Crop(120, 200);
    device.Do_CROP(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        Save_Choice(capturelib::Synthetic_Friendly_Name, row.format);
        ASSERT_TRUE(device.Set_Source_from_Saved());
        std::mutex mutex;
        std::string first_size;
        bool first_jpeg = false;
        device.HDMIreceived([&] {
            std::lock_guard lock(mutex);
            if (device.HDMI_events() != 1) return;
            first_size = device.HDMI_Sample_Dimensions();
            first_jpeg = device.Last_JPG_Compressed_Size() > 0;
        });
        device.Capture_Run();
        ASSERT_TRUE(Wait_For([&] { return device.HDMI_events() >= 3; }));
        device.Stop_Capture();
        device.HDMIreceived(nullptr);
        std::lock_guard lock(mutex);
        EXPECT_EQ(first_size, row.size);
        EXPECT_TRUE(first_jpeg);
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(stops_, 0);
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
    Program_commands::Install({});
}

// The statistics window's rate: compressions after the 21st per second since frame 21, halves to even;
// no time since frame 21 gives 0 instead of a division by zero, also across the tick's wrap.
TEST(Capture_device_rate, Compression_rate_since_frame_21) {
    struct Row {
        int32_t compressions, tick_21, now, fps;
    } rows[] = {
        {121, 1000, 5000, 25},         {21, 1000, 1000, 0},  {30, 1000, 1000, 0},
        {23, 0, 800, 2},               {25, 0, 800, 5},      {71, 2147483000, -2147483296, 50},
        {21, 1000, 2000, 0},           {10, 1000, 2000, -11},
    };
    for (const Row& row : rows)
        EXPECT_EQ(cls_Capture_HDMI::Compression_fps(row.compressions, row.tick_21, row.now), row.fps)
            << row.compressions << " " << row.tick_21 << " " << row.now;
}

// The time of ten frames is a tick difference: right also when the tick wraps between frames 21 and 31.
TEST(Capture_device_rate, Ten_frames_across_the_tick_wrap) {
    for (const int32_t tick_21 : {1000, 2147483547, -100}) {
        SCOPED_TRACE(tick_21);
        cls_Capture_HDMI device;
        for (int32_t frame = 1; frame <= 31; ++frame)
            device.OnRGBEvent(nullptr, 0, nullptr, 0, 0, {sys::Tick_Add(tick_21, (frame - 21) * 40), 0});
        EXPECT_EQ(device.HDMI_10_mill(), 400);
    }
}

// A frame store too large for a Long: error 6, reported where the trap is armed, after Debug_Stop.
TEST_F(Capture_device, A_frame_count_too_large_to_store_is_reported_as_the_maxframes_error) {
    std::vector<std::string> reports;
    vb::Set_Error_Reporter([&](const std::string&, int32_t number, int32_t, const std::string& location,
                               const std::string&) { reports.push_back(std::to_string(number) + " " + location); });
    cls_Capture_HDMI device;
    device.set_HDMI_Crop(1920, 1080);
    Is_Compiled = true;
    Debug_Stop = false;
    device.MaxFrames(1);
    EXPECT_TRUE(reports.empty());
    EXPECT_FALSE(Debug_Stop);
    device.MaxFrames(400);
    EXPECT_EQ(reports, std::vector<std::string>{"6 maxframes of Class Module cls_Capture"});
    EXPECT_TRUE(Debug_Stop);
    Is_Compiled = false;
    EXPECT_THROW(device.MaxFrames(400), VbError);
    vb::Set_Error_Reporter(nullptr);
}

// Each release counts the program-wide counter down.
TEST(Capture_device_release, Counts_the_counter_down) {
    const int32_t before = cls_Capture_HDMI::Cls_Capture_Counter;
    { cls_Capture_HDMI first, second; }
    EXPECT_EQ(cls_Capture_HDMI::Cls_Capture_Counter, before - 2);
}

// A frame the encoder fails on is the crop's error: where the trap is armed it is reported and the frame
// goes on to its event without a JPEG (not the earlier frame's); otherwise the frame ends there, without
// an event.
// A small crop's JPEG is longer than its raw pixels (the tables alone pass them): every frame still gets its
// JPEG whole. A new crop forgets the last JPEG's size, so no frame before the next compression carries one.
TEST_F(Capture_device, A_crop_whose_jpeg_is_longer_than_its_pixels_compresses_every_frame) {
    Save_Choice(capturelib::Synthetic_Friendly_Name, "6");
    Full_Startup = true;
    JPG_Start_Quality = 95;
    cls_Capture_HDMI device;
    ASSERT_TRUE(device.Set_Source_from_Saved());
    const int16_t width = 16, height = 8;
    device.set_HDMI_Crop(width, height);
    device.Do_CROP(true);
    std::mutex m;
    std::vector<int32_t> sizes;
    device.HDMIreceived([&] {
        std::lock_guard lock(m);
        sizes.push_back(device.Last_JPG_Compressed_Size());
    });
    device.Capture_Run();
    ASSERT_TRUE(Wait_For([&] { return device.HDMI_events() >= 5; }));
    device.Stop_Capture();
    {
        std::lock_guard lock(m);
        ASSERT_FALSE(sizes.empty());
        for (const int32_t size : sizes) EXPECT_GT(size, width * height * 3);
    }
    device.set_HDMI_Crop(width, height);
    EXPECT_EQ(device.Last_JPG_Compressed_Size(), 0);
}

TEST_F(Capture_device, A_frame_the_encoder_fails_on_is_reported_as_the_crops_error) {
    Save_Choice(capturelib::Synthetic_Friendly_Name, "6");
    Full_Startup = true;
    std::mutex m;
    std::vector<std::string> reports;
    vb::Set_Error_Reporter([&](const std::string&, int32_t number, int32_t, const std::string& location,
                               const std::string&) {
        std::lock_guard lock(m);
        reports.push_back(std::to_string(number) + " " + location);
    });
    for (const bool armed : {true, false}) {
        SCOPED_TRACE(armed);
        Is_Compiled = armed;
        reports.clear();
        cls_Capture_HDMI device;
        ASSERT_TRUE(device.Set_Source_from_Saved());
        JPG_Start_Quality = 80;
        device.set_HDMI_Crop(120, 200);
        device.Do_CROP(true);
        std::atomic<int> events{0}, with_jpeg{0};
        device.HDMIreceived([&] {
            ++events;
            if (device.Last_JPG_Compressed_Size() > 0) ++with_jpeg;
        });
        JPG_Start_Quality = 200;  // no quality the encoder takes
        device.Capture_Run();
        ASSERT_TRUE(Wait_For([&] { return device.HDMI_events() >= 5; }));
        device.Stop_Capture();
        EXPECT_EQ(with_jpeg.load(), 0);
        EXPECT_EQ(events.load() > 0, armed);
        std::lock_guard lock(m);
        ASSERT_EQ(reports.empty(), !armed);
        if (armed) {
            EXPECT_EQ(reports[0], "26001 Crop_RGB_picture of Class Module cls_Capture_HDMI");
        }
    }
    vb::Set_Error_Reporter(nullptr);
}
