// The console as an operator runs it for an afternoon: back from the review window, a heat made right
// after the source was chosen, the Capture button held through questions and keys, a disk that takes no
// more, a control box port that is not there.
#include "Checked_items.h"
#include "Heat_console_fixture.h"
#include "capture/Form_select_Video.h"
#include "capture/Frm_fullscreen.h"
#include "diagnostics/Form_HDMI_performance.h"
#include "platform/controlbox/Interface_kit.h"
#include "platform/sys/Sys_clock.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "review/Module_Vantorel_results.h"
#include "review/Store_course.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTreeWidget>

#include <gst/gst.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <optional>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

namespace {

using State = Form_capture_multi_file::Slot_state;

bool Interlaced(const std::string& path) {
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    const bool interlaced = store.RGB_interlaced();
    store.Close_File();
    return interlaced;
}

std::string Event_log() {
    std::ifstream log(AppData_Folder + "/Vantorel_eventlog.txt");
    return {std::istreambuf_iterator<char>(log), {}};
}

// The synthetic camera, whose stream the test ends as an unplugged camera ends it: at its source.
class Unpluggable_camera {
public:
    Unpluggable_camera()
        : sources_({[this] {
              capturelib::Video_source source = capturelib::Synthetic_Source();
              source.make_element = [this] {
                  GstElement* made = capturelib::Make_Synthetic_Element();
                  Keep(made ? GST_ELEMENT(gst_object_ref(made)) : nullptr);
                  return made;
              };
              return source;
          }()}) {}
    ~Unpluggable_camera() { Keep(nullptr); }
    Unpluggable_camera(const Unpluggable_camera&) = delete;
    Unpluggable_camera& operator=(const Unpluggable_camera&) = delete;

    // The running stream's source sends its end; nothing follows.
    void Unplug() { ASSERT_TRUE(element_ && gst_element_send_event(element_, gst_event_new_eos())); }

private:
    void Keep(GstElement* element) {
        if (element_) gst_object_unref(element_);
        element_ = element;
    }
    GstElement* element_ = nullptr;
    Simulated_sources sources_;
};

// Threads that keep every processor busy while one lives, as other programs load the machine.
class Busy_machine {
public:
    explicit Busy_machine(unsigned threads) {
        for (unsigned i = 0; i < threads; ++i)
            threads_.emplace_back([this] {
                while (!stop_.load(std::memory_order_relaxed)) {
                }
            });
    }
    ~Busy_machine() {
        stop_ = true;
        for (std::thread& thread : threads_) thread.join();
    }
    Busy_machine(const Busy_machine&) = delete;
    Busy_machine& operator=(const Busy_machine&) = delete;

private:
    std::atomic<bool> stop_{false};
    std::vector<std::thread> threads_;
};

}  // namespace

// The review window stops the camera; the console, back in front, runs it again. While no frame
// arrives a start is refused, and a start's tick is a frame of its own moment, never one from before.
TEST_F(Heat_console, Back_from_the_review_window_the_camera_runs_again_and_a_start_takes_a_fresh_frame) {
    Form_capture_multi_file& console = Running_Console();
    console.Text_Heat_ID[0]->setText("4");
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), State::Initiated);
    // "View last Finished heat": the camera stops and the console goes.
    console.Stop_Capture();
    console.Hide();
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Start_Event(0);
    EXPECT_EQ(console.State(0), State::Initiated);
    ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
    const std::string refused = Test_dialogs::Instance().Shown_Prompts()[0];
    EXPECT_NE(refused.find("no frames arrive from the camera"), std::string::npos);
    // It points at the arm, which stops with the frames, never at the rate, which keeps its last reading.
    EXPECT_NE(refused.find("once the arm in the camera monitor turns"), std::string::npos) << refused;
    EXPECT_EQ(refused.find("rate"), std::string::npos) << refused;

    // "Resume Capture".
    console.Show();
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&console, &activate);
    const int32_t before = console.obj_Capture_HDMI()->HDMI_events();
    ASSERT_TRUE(Wait_For([&] { return console.obj_Capture_HDMI()->Frames_Arriving(); }));
    EXPECT_GE(console.obj_Capture_HDMI()->HDMI_events(), 1);
    EXPECT_LE(console.obj_Capture_HDMI()->HDMI_events(), before + 50);
    ASSERT_TRUE(Ready_For_A_Start(console));
    const int32_t asked = sys::timeGetTime();
    console.Handle_Start_Event(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), State::Started);
    const Read_back r = Read(console.File_path(0));
    EXPECT_LE(sys::Tick_Diff(asked, r.start_tick), cls_Capture_HDMI::Arrival_Window_ms);
    EXPECT_GE(sys::Tick_Diff(asked, r.start_tick), 0);
    Segment(console, 5);
    EXPECT_GE(Read(console.File_path(0)).frames, 5);
}

// A heat made before the camera's rate is measured (131 frames) takes the rate of the chosen format:
// 50 frames a second is progressive, 25 interlaced.
TEST_F(Heat_console, A_heat_made_right_after_the_source_is_chosen_takes_the_formats_rate) {
    struct Row {
        const char* format;
        bool interlaced;
    } rows[] = {{"2", false}, {"6", true}};  // 1280*720/50, 320*240/25
    for (const Row& row : rows) {
        SCOPED_TRACE(row.format);
        Use_Folder(Test_folder() + "/f" + row.format);
        Non_dependant::Write_Ini("capturesettings", "videoproperty", row.format, Ini_file_path);
        m_saved_Video_prop_num = row.format;
        Form_capture_multi_file& console = Running_Console();
        ASSERT_EQ(console.obj_Capture_HDMI()->Measured_fps(), 0);
        console.Text_Heat_ID[0]->setText("1");
        console.Command_newFile_Click(0);
        ASSERT_TRUE(Done(console));
        ASSERT_EQ(console.State(0), State::Initiated);
        EXPECT_EQ(Interlaced(console.File_path(0)), row.interlaced);
        ui::Destroy_All_Forms();
    }
}

// A heat's times count frames of 25 or 50 a second: a camera at another rate is told at New file, and no
// file is made.
TEST_F(Heat_console, A_new_file_under_a_camera_of_neither_25_nor_50_frames_a_second_is_refused_plainly) {
    Non_dependant::Write_Ini("capturesettings", "videoproperty", "5", Ini_file_path);  // 640*480/30
    m_saved_Video_prop_num = "5";
    Form_capture_multi_file& console = Running_Console();
    console.Text_Heat_ID[0]->setText("1");
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Command_newFile_Click(0);
    EXPECT_EQ(console.State(0), State::Empty);
    EXPECT_TRUE(std::filesystem::is_empty(folder_));
    ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts()[0].rfind(
                  "Heat A: no file is made: the camera delivers 640*480/30, and a heat's times count frames of 25 or "
                  "50 a second",
                  0),
              0u)
        << Test_dialogs::Instance().Shown_Prompts()[0];
}

// A format of a rate a heat cannot count in, chosen between New file and Start, is told for the heat not yet
// started as the row is clicked and at "Select Done", and its Start is refused as New file refuses it: the
// heat stays initiated and its file holds no start.
TEST_F(Heat_console, A_format_chosen_after_new_file_that_new_file_would_refuse_is_told_and_refused_at_start) {
    Form_capture_multi_file& console = Running_Console();  // 320*240/25
    console.Text_Heat_ID[0]->setText("3");
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), State::Initiated);
    Form_select_Video& dialog = Form_select_Video::Instance();
    dialog.Command_enum2_Click();
    QTreeWidgetItem* thirty = nullptr;
    for (int i = 0; i < dialog.ListView_prop->topLevelItemCount(); ++i)
        if (dialog.ListView_prop->topLevelItem(i)->text(3) == "640*480/30") thirty = dialog.ListView_prop->topLevelItem(i);
    ASSERT_NE(thirty, nullptr);
    const auto last_prompt = [] {
        const std::vector<std::string> shown = Test_dialogs::Instance().Shown_Prompts();
        return shown.empty() ? std::string() : shown.back();
    };
    const std::string untimed = " 640*480/30, and a heat's times count frames of 25 or 50 a second, so its times would be wrong";
    Test_dialogs::Instance().Answer(ui::vbOK);
    dialog.ListView_prop_ItemClick(thirty);
    EXPECT_EQ(last_prompt().rfind("Heat A: the format chosen is" + untimed + ": its Start is refused.", 0), 0u)
        << last_prompt();
    Test_dialogs::Instance().Answer(ui::vbOK);
    dialog.Command_select_done_Click();
    ASSERT_EQ(console.obj_Capture_HDMI()->Current_PropertyString(), "640*480/30");
    EXPECT_EQ(last_prompt().rfind("Heat A: the camera now delivers" + untimed + ": its Start is refused.", 0), 0u)
        << last_prompt();
    ASSERT_TRUE(Wait_For([&] { return Camera_Ready(console); }));

    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Start_Event(0);
    EXPECT_EQ(console.State(0), State::Initiated);
    const std::string then = ".\r\nChoose a format of 25 or 50 frames a second (Form, Select Video Source), then press ";
    EXPECT_EQ(last_prompt(), "Heat A: not started: the camera delivers" + untimed + then + "Start again.");
    EXPECT_EQ(Read(console.File_path(0)).start_local, 0);
    // New file says the same of the same format.
    console.Text_Heat_ID[1]->setText("4");
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Command_newFile_Click(1);
    EXPECT_EQ(console.State(1), State::Empty);
    EXPECT_EQ(last_prompt(), "Heat B: no file is made: the camera delivers" + untimed + then + "New file again.");
}

// A format chosen between New file and Start is the heat's: a file without frames takes the camera's source
// texts at Start, as it takes its rate.
TEST_F(Heat_console, A_format_chosen_between_new_file_and_start_is_written_into_the_header_at_start) {
    Form_capture_multi_file& console = Running_Console();  // 320*240/25
    console.Text_Heat_ID[0]->setText("2");
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), State::Initiated);
    Non_dependant::Write_Ini("capturesettings", "videoproperty", "4", Ini_file_path);  // 720*576/25
    console.Set_Source_and_Property();
    ASSERT_EQ(console.obj_Capture_HDMI()->Current_PropertyString(), "720*576/25");
    ASSERT_TRUE(Wait_For([&] { return Camera_Ready(console); }));
    console.Handle_Start_Event(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), State::Started);
    cls_VideoFile_handler store;
    store.File_name(console.File_path(0));
    store.Open_RGB_File();
    const std::string property = store.Header().capture_property();
    const std::string sample = store.Header().actual_sample();
    EXPECT_EQ(property.substr(property.size() - 13), " / 720*576/25") << property;
    EXPECT_EQ(sample.rfind("720*576, ", 0), 0u) << sample;
    EXPECT_NE(store.Capture_Info().find("720*576/25"), std::string::npos) << store.Capture_Info();
    store.Close_File();
}

// A camera that stops says what runs it again, and never to choose the source, which a started heat refuses:
// the console active again runs it, and the started heat records on.
TEST_F(Heat_console, A_camera_that_stops_says_what_runs_it_again_and_the_started_heat_records_on) {
    Simulated_sources sources(
        {Described("USB grabber", "videotestsrc is-live=true num-buffers=100", {Raw("BGR", 320, 240, 25)})});
    Non_dependant::Write_Ini("capturesettings", "friendlyname", "USB grabber", Ini_file_path);
    Non_dependant::Write_Ini("capturesettings", "videoproperty", "0", Ini_file_path);
    m_saved_Video_prop_num = "0";
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "5");
    const auto prompts = [] { return Test_dialogs::Instance().Shown_Prompts(); };
    Test_dialogs::Instance().Answer(ui::vbOK);
    ASSERT_TRUE(Wait_For([&] { return prompts().size() == 1; }));
    const std::string told = prompts()[0];
    EXPECT_EQ(told.rfind("The video source \"USB grabber\" stopped: ", 0), 0u) << told;
    EXPECT_NE(told.find("A started heat stays started: the camera starts again, and the heat records on, as soon as the "
                        "capture console is the active window again"),
              std::string::npos)
        << told;
    EXPECT_EQ(told.find("Select"), std::string::npos) << told;
    EXPECT_FALSE(console.obj_Capture_HDMI()->Is_Running());
    EXPECT_EQ(console.State(0), State::Started);

    Test_dialogs::Instance().Answer(ui::vbOK);  // for the stream's end after the run below
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&console, &activate);
    EXPECT_TRUE(console.obj_Capture_HDMI()->Is_Running());
    EXPECT_EQ(console.State(0), State::Started);
    Segment(console, 3);
    EXPECT_GE(Read(console.File_path(0)).frames, 3);
    ASSERT_TRUE(Wait_For([&] { return prompts().size() == 2; }));
}

// A camera that stops and runs again inside a segment (unplugged and plugged in again): the heat's frame
// count goes on by the time that passed, so every frame's count time and its time stamp stay within a frame
// of each other, and no frame's time of day runs backwards; on an idle machine and on a loaded one.
TEST_F(Heat_console, A_camera_stopped_and_started_inside_a_segment_keeps_the_count_on_the_time_stamps) {
    Unpluggable_camera camera;
    struct Row {
        const char* machine;
        unsigned busy_threads;
    } rows[] = {{"idle", 0}, {"loaded", 4 * std::max(1u, std::thread::hardware_concurrency())}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.machine);
        Use_Folder(Test_folder() + "/" + row.machine);
        Form_capture_multi_file& console = Running_Console();
        New_Started_Heat(console, 0, "11");
        console.Set_Active_heat(0);
        console.Handle_Capture_Start(0);
        ASSERT_TRUE(console.Recorder().Segment_Open());
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 10; }));
        {
            const Busy_machine load(row.busy_threads);
            Test_dialogs::Instance().Reset();
            Test_dialogs::Instance().Answer(ui::vbOK);  // "The video source ... stopped: ..."
            ASSERT_NO_FATAL_FAILURE(camera.Unplug());
            ASSERT_TRUE(Wait_For([] { return !Test_dialogs::Instance().Shown_Prompts().empty(); }));
            ASSERT_FALSE(console.obj_Capture_HDMI()->Is_Running());
            const int32_t before = console.Recorder().Frames_Written();
            QEvent activate(QEvent::WindowActivate);
            QCoreApplication::sendEvent(&console, &activate);
            ASSERT_TRUE(console.obj_Capture_HDMI()->Is_Running());
            ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= before + 10; }));
        }
        console.Handle_Capture_End();
        ASSERT_TRUE(Done(console));
        ASSERT_EQ(console.State(0), State::Started);

        cls_VideoFile_handler store;
        store.File_name(console.File_path(0));
        store.Open_RGB_File();
        ASSERT_TRUE(store.File_open());
        const int32_t period = store.mill_per_frame(), start_events = store.Start_HDMI_events(1);
        const int32_t start_local = store.Start_local_Mill_Time(1);
        ASSERT_GE(store.Num_Frames(), 20);
        std::optional<int32_t> first_lead;  // the first frame's count time less its stamp's time
        int32_t previous = INT32_MIN;
        for (int32_t f = 1; f <= store.Num_Frames(); ++f) {
            SCOPED_TRACE("frame " + std::to_string(f));
            store.Read_RGB_sample(f, false);
            // Its time of day from the start's, across midnight too (a frame still on its way at the start was
            // stamped before it).
            constexpr int32_t Day = 86400000;
            const int32_t stamped = (store.KD3_Capture_local() - start_local + Day + Day / 2) % Day - Day / 2;
            const int32_t lead = (store.Capture_HDMI_events() - start_events) * period - stamped;
            if (!first_lead) first_lead = lead;
            EXPECT_LT(std::abs(lead - *first_lead), period);
            EXPECT_GT(stamped, previous);
            previous = stamped;
        }
        store.Close_File();
        ui::Destroy_All_Forms();
    }
}

// Another window may name the event (an export takes its heat's name as the program's): the console's box
// shows that name once the console is active again and at its clock's tick, and the next New file gives it.
TEST_F(Heat_console, The_event_name_box_shows_the_name_the_next_new_file_gives) {
    Form_capture_multi_file& console = Running_Console();  // the ini names "Cup"
    ASSERT_EQ(console.Text_Event_name->text(), "Cup");
    struct Row {
        const char* when;
        std::function<void()> then;
        const char* named;
    } rows[] = {
        {"the console active again",
         [&] {
             QEvent activate(QEvent::WindowActivate);
             QCoreApplication::sendEvent(&console, &activate);
         },
         "Spring"},
        {"the clock's tick", [&] { console.Timer1_Timer(); }, "Autumn"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.when);
        Event_Name = row.named;
        row.then();
        EXPECT_EQ(console.Text_Event_name->text().toStdString(), row.named);
    }
    console.Text_Heat_ID[0]->setText("6");
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), State::Initiated);
    const std::string name = std::filesystem::path(console.File_path(0)).filename().string();
    EXPECT_EQ(name.rfind(console.Text_Event_name->text().toStdString() + "Heat6 ", 0), 0u) << name;
}

// Held down, Capture records until the operator lets go: keys, a question and a lost focus do not end it.
TEST_F(Heat_console, The_held_capture_button_records_until_the_operator_lets_go) {
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "3");
    QPushButton* button = console.Command_Capture;
    QTest::mousePress(button, Qt::LeftButton);
    ASSERT_TRUE(console.Recorder().Segment_Open());
    EXPECT_TRUE(button->isChecked());
    // Escape while the mouse holds Capture: the first key held is the mouse button, so nothing is asked.
    // A key on the button and the focus elsewhere.
    QTest::keyPress(&console, Qt::Key_Escape);
    const int64_t seen = console.Recorder().Frames_Seen();
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Seen() >= seen + 3; }));
    QTest::keyRelease(&console, Qt::Key_Escape);
    QTest::keyClick(button, Qt::Key_Space);
    console.Text_Heat_ID[1]->setFocus();
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QCoreApplication::sendEvent(button, &out);
    const int32_t written = console.Recorder().Frames_Written();
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= written + 5; }));
    EXPECT_TRUE(console.Recorder().Segment_Open());
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    QTest::mouseRelease(button, Qt::LeftButton);
    ASSERT_TRUE(Done(console));
    EXPECT_FALSE(console.Recorder().Segment_Open());
    EXPECT_FALSE(button->isChecked());
    EXPECT_EQ(Read(console.File_path(0)).segments, 1);
}

// A release the button never gets (the mouse let go over another window) still ends the segment at the
// next frame: the recording never runs on with no button held.
TEST_F(Heat_console, A_capture_whose_release_the_button_missed_ends_at_the_next_frame) {
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "3");
    QTest::mousePress(console.Command_Capture, Qt::LeftButton);
    ASSERT_TRUE(console.Recorder().Segment_Open());
    const int32_t written = console.Recorder().Frames_Written();
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= written + 3; }));
    QTest::mouseRelease(console.Text_Heat_ID[1], Qt::LeftButton);
    EXPECT_TRUE(Wait_For([&] { return !console.Recorder().Segment_Open(); }));
    ASSERT_TRUE(Done(console));
    EXPECT_FALSE(console.Command_Capture->isChecked());
    EXPECT_EQ(Read(console.File_path(0)).segments, 1);
}

// A disk that takes no more: one plain message with the frames not recorded and what to do, the event
// log, no error report; the picture and the heat times go on, the notice stays until frames are written
// again; the heat stays open and records again once there is room.
TEST_F(Heat_console, A_full_disk_is_told_plainly_once_and_the_heat_records_again_when_there_is_room) {
    std::vector<std::string> reports;
    vb::Set_Error_Reporter([&](const std::string& d, int32_t, int32_t, const std::string& l, const std::string&) {
        reports.push_back(l + ": " + d);
    });
    Is_Compiled = true;
    // Room for two more records, as a disk that fills up; given back whatever the test does.
    struct Disk {
        rlimit kept{};
        void (*handler)(int) = SIG_DFL;
        Disk() {
            getrlimit(RLIMIT_FSIZE, &kept);
            handler = std::signal(SIGXFSZ, SIG_IGN);
        }
        void Room(rlim_t bytes) {
            rlimit full = kept;
            full.rlim_cur = bytes;
            setrlimit(RLIMIT_FSIZE, &full);
        }
        ~Disk() {
            setrlimit(RLIMIT_FSIZE, &kept);
            std::signal(SIGXFSZ, handler);
            Is_Compiled = false;
            vb::Set_Error_Reporter(nullptr);
        }
    } disk;
    Form_capture_multi_file& console = Running_Console();
    Large_Type(console);
    New_Started_Heat(console, 0, "8");
    Segment(console, 2);
    const std::string path = console.File_path(0);
    const Read_back before = Read(path);
    // The heat's header journal (its last whole header and the one written) still fits beneath the limit.
    const uint64_t record = 58 + static_cast<uint64_t>(before.buffer);
    const uint64_t room = std::max<uint64_t>(before.file_size, 2 * kd3::Header_Length + 64) + 2 * record;
    disk.Room(room);
    Test_dialogs::Instance().Answer(ui::vbOK);
    for (int press = 0; press < 2; ++press) {
        console.Handle_Capture_Start(0);
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Write_Failed() && console.Recorder().Not_Recorded() >= 5; }));
        const QString time = console.Label_heat_time[0]->text();
        EXPECT_TRUE(Wait_For([&] { return console.Label_heat_time[0]->text() != time; }));
        console.Handle_Capture_End();
        ASSERT_TRUE(Done(console));
        const QString after_end = console.Label_heat_time[0]->text();
        ASSERT_TRUE(Wait_For([&] { return console.Label_heat_time[0]->text() != after_end; }));
        EXPECT_TRUE(console.Label_paused->isVisibleTo(&console));
        EXPECT_TRUE(console.Label_paused->text().startsWith("Heat A: the capture file could not be written: "))
            << console.Label_paused->text().toStdString();
        EXPECT_TRUE(Shows_Whole(console, *console.Label_paused));
    }
    disk.Room(disk.kept.rlim_cur);
    EXPECT_TRUE(reports.empty()) << reports.front();
    ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);  // once, not at every press
    const std::string told = Test_dialogs::Instance().Shown_Prompts()[0];
    EXPECT_EQ(told.rfind("Heat A: the capture file could not be written: ", 0), 0u) << told;
    EXPECT_NE(told.find(" frames of this capture were not recorded."), std::string::npos) << told;
    EXPECT_NE(told.find("Free space on the disk"), std::string::npos) << told;
    EXPECT_NE(Event_log().find("Heat A: the capture file could not be written"), std::string::npos);
    EXPECT_EQ(console.State(0), State::Started);
    const Read_back full_disk = Read(path);
    EXPECT_EQ(full_disk.frames, before.frames + static_cast<int32_t>((room - before.file_size) / record));
    Segment(console, 4);
    EXPECT_FALSE(console.Label_paused->isVisibleTo(&console));
    const Read_back after = Read(path);
    EXPECT_GE(after.frames, full_disk.frames + 4);
    EXPECT_TRUE(after.every_jpeg_fits);
}

// A serial port the ini names that is not there: told once with the port and the reason, in the event
// log, and the console goes on with the simulated box.
TEST_F(Heat_console, A_control_box_port_that_is_not_there_is_told_once_and_the_simulated_box_serves) {
    Non_dependant::Write_Ini("controlbox", "serial_port", "/nonexistent/ttyUSB9", Ini_file_path);
    Test_dialogs::Instance().Answer(ui::vbOK);
    Form_capture_multi_file& console = Form_capture_multi_file::Instance();
    QCoreApplication::processEvents();
    ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
    const std::string told = Test_dialogs::Instance().Shown_Prompts()[0];
    EXPECT_EQ(told.rfind("The control box on serial port /nonexistent/ttyUSB9 cannot be opened: ", 0), 0u) << told;
    EXPECT_NE(told.find("simulated control box"), std::string::npos) << told;
    EXPECT_NE(Event_log().find("The control box on serial port /nonexistent/ttyUSB9 cannot be opened"),
              std::string::npos);
    ASSERT_NE(console.obj_phidget(), nullptr);
    EXPECT_TRUE(console.obj_phidget()->Simulated());
}

// A control box port that goes away is told the first time only: the adapter comes back and is taken
// again, and goes away again without another box. A pseudo-terminal stands in for the adapter, a link
// to it for the port's name; closing its other end pulls the adapter.
TEST_F(Heat_console, A_control_box_port_that_goes_away_twice_is_told_once) {
    const std::string port = Test_folder() + "/ttyBOX";
    const auto plug_in = [&] {
        const int adapter = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(adapter, 0);
        EXPECT_EQ(grantpt(adapter), 0);
        EXPECT_EQ(unlockpt(adapter), 0);
        std::filesystem::remove(port);
        std::filesystem::create_symlink(ptsname(adapter), port);
        return adapter;
    };
    int adapter = plug_in();
    Non_dependant::Write_Ini("controlbox", "serial_port", port, Ini_file_path);
    Form_capture_multi_file& console = Form_capture_multi_file::Instance();
    ASSERT_NE(console.obj_phidget(), nullptr);
    ASSERT_FALSE(console.obj_phidget()->Simulated());
    ASSERT_TRUE(console.obj_phidget()->Attached());

    Test_dialogs::Instance().Answer(ui::vbOK);
    close(adapter);
    ASSERT_TRUE(Wait_For([&] { return !Test_dialogs::Instance().Shown_Prompts().empty(); }));
    EXPECT_FALSE(console.obj_phidget()->Attached());
    const std::string told = Test_dialogs::Instance().Shown_Prompts()[0];
    EXPECT_EQ(told.rfind("The control box on serial port " + port + " went away: ", 0), 0u) << told;

    adapter = plug_in();
    ASSERT_TRUE(Wait_For([&] { return console.obj_phidget()->Attached(); }));
    close(adapter);
    ASSERT_TRUE(Wait_For([&] { return !console.obj_phidget()->Attached(); }));
    QCoreApplication::processEvents();
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
    const std::string log = Event_log();
    EXPECT_EQ(log.find("went away"), log.rfind("went away")) << log;
}

// "Test Control Box" shows each switch where it stands: on up, off down.
TEST_F(Heat_console, The_control_box_panel_shows_the_switches_as_they_stand) {
    Form_capture_multi_file& console = Form_capture_multi_file::Instance();
    console.Show();
    controlbox::Simulated_board& board = controlbox::Simulated_board::Instance();
    board.Attach();
    console.item_test_control_box->setChecked(true);
    console.item_test_control_box_Click();
    struct Row {
        int32_t input;
        size_t toggle;
    } rows[] = {{1, 0}, {5, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.input);
        auto shown_at = [&] {
            QCoreApplication::processEvents();
            QWidget* shown = console.Shape_on[row.toggle]->isVisible() ? console.Shape_on[row.toggle] : console.Shape_off[row.toggle];
            return shown->mapTo(console.Frame_toggle[row.toggle], QPoint(0, 0)).y();
        };
        board.Set_Input(row.input, false);
        console.Display_Control_Box();
        EXPECT_FALSE(console.Shape_on[row.toggle]->isVisible());
        const int off = shown_at();
        board.Set_Input(row.input, true);
        console.Display_Control_Box();
        EXPECT_TRUE(console.Shape_on[row.toggle]->isVisible());
        EXPECT_LT(shown_at(), off);
    }
}

// A new heat carries the course set up in the live preview, and a heat open for review keeps its own:
// neither the preview's show, nor its first-lane choice, nor New file puts the preview's course in its
// place, so a press on the review's mark drawn as lane 1 times lane 1.
TEST_F(Heat_console, A_new_heat_takes_the_previews_course_and_the_heat_in_review_keeps_its_own) {
    Display_Width = Crop_Width;
    Display_Height = Crop_Height;
    Screen_Scale_Height = 1000;
    Form_capture_multi_file& console = Running_Console();
    console.Text_Heat_ID[1]->setText("12");
    console.Command_newFile_Click(1);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(1), State::Initiated);
    // The review window opens heat 12, lanes from 1: its course in the program-wide values.
    cls_VideoFile_handler review;
    review.File_name(console.File_path(1));
    review.Open_RGB_File();
    ASSERT_TRUE(review.File_open());
    ASSERT_EQ(review.Start_lane(), 1);
    Store_course header(review);
    Load_Lanes_From_Header(header);
    Load_All_Heats_Array_from_File(review, 1);
    ASSERT_FALSE(Lane_Collection.empty());
    const Cls_lane first = Lane_Collection[0];
    ASSERT_EQ(first.Lane_number(), 1);

    Frm_fullscreen& preview = Frm_fullscreen::Instance();
    preview.Show();
    preview.UpDown_Lanes->setValue(6);
    const QPointF at(2, 2);
    QMouseEvent release(QEvent::MouseButtonRelease, at, preview.UpDown_Lanes->mapToGlobal(at), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(preview.UpDown_Lanes, &release);
    preview.Option_first_lane_Click(true);
    preview.Course().lanes[0].Lane_pos_X(40);
    preview.Course().lanes[0].Lane_pos_Y(50);
    preview.Course().goal = {60, 30, 61, 170};
    preview.Preview_Graphics();
    console.Text_Heat_ID[0]->setText("13");
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), State::Initiated);

    {
        cls_VideoFile_handler made;
        made.File_name(console.File_path(0));
        made.Open_RGB_File();
        EXPECT_EQ(made.Lane_count(), 6);
        EXPECT_TRUE(made.Start_Lane_Zero());
        EXPECT_EQ(made.LaneX(1), 40);
        EXPECT_EQ(made.LaneY(1), 50);
        int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
        made.Get_Goalline(x1, y1, x2, y2);
        EXPECT_EQ((std::array<int16_t, 4>{x1, y1, x2, y2}), (std::array<int16_t, 4>{60, 30, 61, 170}));
        made.Close_File();
    }
    // "Set time" on heat 12's mark drawn as lane 1.
    Check_within_lanes(static_cast<float>(first.X()), static_cast<float>(first.Y()));
    ASSERT_EQ(Current_Lane, 1);
    EXPECT_EQ(Attach_Result(review, Current_Lane, 0, false, 5000, 10, 777), Attach_Outcome::Stored);
    EXPECT_EQ(review.Heat_time(1, 1), 5000);
    EXPECT_EQ(review.Heat_time(1, 0), No_Result);
    review.Close_File();
    // Shown again, the preview shows its own course, numbered as it was set up.
    preview.Hide();
    preview.Show();
    EXPECT_EQ(preview.UpDown_Lanes->value(), 6);
    EXPECT_TRUE(preview.Option_first_lane[0]->isChecked());
    EXPECT_EQ(preview.Course().lanes[0].Lane_number(), 0);
    EXPECT_EQ(Lane_Collection[0].Lane_number(), 1);
}

// The console's small things an operator trips over: the capture folder looks like something to click,
// the first keys do not land in the event name, and the capture mark shows on its slot's colour.
TEST_F(Heat_console, The_folder_reads_as_a_control_keys_miss_the_event_name_and_the_capture_mark_shows) {
    Form_capture_multi_file& console = Form_capture_multi_file::Instance();
    console.Show();
    QApplication::setActiveWindow(&console);
    QCoreApplication::processEvents();
    EXPECT_NE(QApplication::focusWidget(), console.Text_Event_name);
    EXPECT_NE(console.Lbl_capture_folder->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(console.Lbl_capture_folder->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(console.Lbl_capture_folder->toolTip(), "Where to store captured files");

    console.Set_Active_heat(1);
    const QImage mark = console.Label_active_capture[1]->grab().toImage();
    const QColor frame_colour(255, 192, 128);
    int standing_out = 0;
    for (int x = 0; x < mark.width(); ++x)
        for (int y : {0, mark.height() - 1})
            if (mark.pixelColor(x, y) != frame_colour) ++standing_out;
    EXPECT_GT(standing_out, mark.width());  // its edge, top and bottom, is not the frame's colour
}

// The frame-arrival monitor expects frames at the camera's rate: one every 20 ms at 50 frames a second.
TEST_F(Heat_console, The_frame_arrival_monitor_expects_the_cameras_rate) {
    Non_dependant::Write_Ini("capturesettings", "videoproperty", "2", Ini_file_path);  // 1280*720/50
    m_saved_Video_prop_num = "2";
    Form_capture_multi_file& console = Running_Console();
    ASSERT_TRUE(Wait_For([&] { return console.obj_Capture_HDMI()->HDMI_10_mill() > 0; }));
    for (QAction* action : console.actions())
        if (action->text() == "HDMI Performance") action->trigger();
    ASSERT_TRUE(ui::Is_Loaded("Form_HDMI_performance"));
    EXPECT_EQ(Form_HDMI_performance::Instance().Frame_ms(), 20);
}

// A press of Escape in any window of the program asks, once, to abort the start slot: held over many frames it asks
// once, a press let go before the window handled any frame asks too, and none asks while the review window is shown.
// Cancel keeps the heat started, its Start in italics; OK aborts it.
TEST_F(Heat_console, Escape_pressed_in_any_window_asks_once_per_press_to_abort_the_start_slot) {
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 1, "6");
    QWidget other;  // another window of the program has the keyboard
    other.show();
    const auto asked = [] { return Test_dialogs::Instance().Shown_Prompts().size(); };
    const auto frames_go_by = [&](int64_t frames) {
        const int64_t seen = console.Recorder().Frames_Seen();
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Seen() >= seen + frames; }));
    };
    struct Row {
        const char* what;
        std::function<void()> press;
        bool review_shown;
        std::optional<int32_t> answer;  // the question's answer; none where nothing is asked
        State after;
    } rows[] = {
        {"held over many frames",
         [&] {
             QTest::keyPress(&other, Qt::Key_Escape);
             frames_go_by(6);
             QTest::keyRelease(&other, Qt::Key_Escape);
         },
         false, ui::vbCancel, State::Started},
        {"let go before the window handled a frame",
         [&] {
             QTest::keyPress(&other, Qt::Key_Escape);
             QTest::keyRelease(&other, Qt::Key_Escape);
         },
         false, ui::vbCancel, State::Started},
        {"while the review window is shown",
         [&] {
             QTest::keyPress(&other, Qt::Key_Escape);
             QTest::keyRelease(&other, Qt::Key_Escape);
         },
         true, std::nullopt, State::Started},
        {"again, answered OK",
         [&] {
             QTest::keyPress(&other, Qt::Key_Escape);
             QTest::keyRelease(&other, Qt::Key_Escape);
         },
         false, ui::vbOK, State::Aborted},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const size_t before = asked();
        review_shown_ = row.review_shown;
        if (row.answer) Test_dialogs::Instance().Answer(*row.answer);
        row.press();
        frames_go_by(3);
        review_shown_ = false;
        ASSERT_TRUE(Done(console));
        ASSERT_EQ(asked(), before + (row.answer ? 1 : 0));
        if (row.answer) {
            EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().back(), "Aborting heat 6 , are you sure?");
        }
        EXPECT_EQ(console.State(1), row.after);
        EXPECT_EQ(console.Command_start[1]->font().italic(), row.after == State::Started);
    }
}
