#pragma once
// The capture console with the synthetic camera, shared by the console's tests: a fresh ini with a
// capture folder, a running console, started heats, capture segments and the read-back of a heat's file.
#include "Capture_support.h"
#include "Store_hooks.h"
#include "Test_dialogs.h"
#include "capture/Form_capture_multi_file.h"
#include "capture/Form_select_Video.h"
#include "capture/Heat_recorder.h"
#include "capture/cls_Capture_HDMI.h"
#include "platform/capturelib/Synthetic_source.h"
#include "platform/ui/Notice_label.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/Program_commands.h"
#include "store/Kd3_format.h"
#include "store/cls_VideoFile_handler.h"
#include "platform/controlbox/Simulated_board.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFont>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>

using namespace Module_Vantorel;

class Heat_console : public testing::Test {
protected:
    void SetUp() override {
        Use_Folder(Test_folder());
        m_saved_Friendly_name = capturelib::Synthetic_Friendly_Name;
        m_saved_Video_prop_num = "6";  // 320*240/25
        Crop_Width = 120;
        Crop_Height = 200;
        Capture_Running = false;
        Capture_Rotated = false;
        Full_Startup = true;
        Vantorel_Mode = true;
        JPG_Start_Quality = 80;
        Program_commands::Commands commands;
        commands.Stop_All_Captures = [] {};
        commands.Emergency_Stop = [this] { emergency_stop_(); };
        commands.Review_Visible = [this] { return review_shown_; };
        commands.Open_In_Review = [](const std::string&) {};
        commands.JPEG_Bench_mess = [this] { return bench_report_(); };
        commands.Show_Recording_Paused = [this](const std::string& notice) { review_notices_.push_back(notice); };
        Program_commands::Install(commands);
        Test_dialogs::Instance().Reset();
        controlbox::Simulated_board::Instance().Reset();
    }
    void TearDown() override {
        ui::Destroy_All_Forms();
        controlbox::Simulated_board::Instance().Reset();
        // No saved source for the tests that follow in this process.
        m_saved_Video_prop_num = "-1";
        Program_commands::Install({});
    }

    // The application-data folder, its ini file and the capture folder "races" in it.
    void Use_Folder(const std::string& folder) {
        AppData_Folder = folder;
        folder_ = folder + "/races";
        std::filesystem::create_directories(folder_);
        Ini_file_path = folder + "/Vantorel_HDMI.ini";
        std::ofstream(Ini_file_path) << "[capturesettings]\nfriendlyname=" << capturelib::Synthetic_Friendly_Name
                                     << "\nvideoproperty=6\n[Canoe]\nsave_folder1=" << folder_
                                     << "\nevent_name=Cup\n";
    }
    Form_capture_multi_file& Running_Console() {
        Form_capture_multi_file& console = Form_capture_multi_file::Instance();
        console.Show();
        QEvent activate(QEvent::WindowActivate);
        QCoreApplication::sendEvent(&console, &activate);
        EXPECT_TRUE(console.Has_Capture_Device());
        EXPECT_TRUE(Wait_For([&] { return console.obj_Capture_HDMI()->Max_Seen_Compressed_Size() > 0; }));
        EXPECT_TRUE(Done(console));  // the heats restored, if any
        return console;
    }
    // Returns once the console's file work has ended, and what waited for it has run: the window never waits for
    // it, and an operation's end comes through the event loop.
    static bool Done(Form_capture_multi_file& console) {
        return Wait_For([&] { return !console.File_Work_Running(); });
    }
    static void New_File(Form_capture_multi_file& console, int16_t slot) {
        console.Command_newFile_Click(slot);
        ASSERT_TRUE(Done(console));
    }
    static void New_Started_Heat(Form_capture_multi_file& console, int16_t slot, const std::string& id) {
        console.Text_Heat_ID[static_cast<size_t>(slot)]->setText(QString::fromStdString(id));
        ASSERT_NO_FATAL_FAILURE(New_File(console, slot));
        ASSERT_EQ(console.State(slot), Form_capture_multi_file::Slot_state::Initiated);
        ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, slot));
        ASSERT_TRUE(Done(console));
        ASSERT_EQ(console.State(slot), Form_capture_multi_file::Slot_state::Started);
    }
    // Returns once the camera is ready for a start: a frame has come since this was called, and one has been
    // compressed since the format was set. A machine busy with other work may hold the camera's frames back for a
    // while, and a start without a frame of its moment is rightly refused.
    static bool Ready_For_A_Start(Form_capture_multi_file& console) {
        const int64_t seen = console.Recorder().Frames_Seen();
        return Wait_For([&] { return console.Recorder().Frames_Seen() > seen && Camera_Ready(console); });
    }
    static void Start_When_Ready(Form_capture_multi_file& console, int16_t slot) {
        ASSERT_TRUE(Ready_For_A_Start(console));
        console.Handle_Start_Event(slot);
    }
    // Slot A's heat `id`, new and started, recording: returns once its segment has written a few frames.
    static void Recording_Heat(Form_capture_multi_file& console, const std::string& id) {
        ASSERT_NO_FATAL_FAILURE(New_Started_Heat(console, 0, id));
        console.Set_Active_heat(0);
        console.Handle_Capture_Start(0);
        ASSERT_TRUE(Done(console));
        ASSERT_TRUE(console.Recorder().Segment_Open());
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 3; }));
    }
    // A started heat whose records hold less JPEG than the camera's limit at any later start: its buffer.
    static int32_t Started_Heat_With_Smaller_Records(Form_capture_multi_file& console, int16_t slot, const std::string& id) {
        New_Started_Heat(console, slot, id);
        const int32_t small = console.obj_Capture_HDMI()->Max_Seen_Compressed_Size() * 9 / 10;
        cls_VideoFile_handler other;
        other.File_name(console.File_path(slot));
        other.Open_RGB_File();
        other.Set_JPG_Maxsize(small);
        other.Write_KD3_header();
        other.Close_File();
        return small;
    }
    // One capture segment on the capture slot, until it has written `frames` frames, and its end.
    static void Segment(Form_capture_multi_file& console, int32_t frames) {
        console.Handle_Capture_Start(console.Capture_Heat());
        ASSERT_TRUE(console.Recorder().Segment_Open());
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= frames; }));
        console.Handle_Capture_End();
        ASSERT_TRUE(Done(console));
    }

    // The source dialog's row of the synthetic source whose column `column` reads `text`, or nullptr.
    static QTreeWidgetItem* Synthetic_Row(Form_select_Video& dialog, int column, const QString& text) {
        for (int i = 0; i < dialog.ListView_prop->topLevelItemCount(); ++i) {
            QTreeWidgetItem* row = dialog.ListView_prop->topLevelItem(i);
            if (row->text(1).toStdString() == capturelib::Synthetic_Friendly_Name && row->text(column) == text) return row;
        }
        return nullptr;
    }
    // A start can take a frame: frames arrive and one has been compressed since the format was set.
    static bool Camera_Ready(Form_capture_multi_file& console) {
        return console.obj_Capture_HDMI()->Frames_Arriving() && console.obj_Capture_HDMI()->Max_Seen_Compressed_Size() > 0;
    }
    // Type far larger than the window was laid out for, in any font: a line of a notice no longer fits.
    static void Large_Type(QWidget& window) {
        QFont font = window.font();
        font.setPixelSize(28);
        window.setFont(font);
    }
    // The notice is shown and its whole text fits it, wrapped at its words (inside a word wider than the row),
    // inside the console's window.
    static testing::AssertionResult Shows_Whole(Form_capture_multi_file& console, QLabel& notice) {
        QCoreApplication::processEvents();
        if (!notice.isVisibleTo(&console)) return testing::AssertionFailure() << "not shown";
        notice.ensurePolished();
        const QRect room = notice.contentsRect();
        const int needed = ui::Notice_label::Text_Height(notice.font(), notice.text(), room.width());
        const QRect on_window(notice.mapTo(&console, QPoint(0, 0)), notice.size());
        if (needed > room.height()) return testing::AssertionFailure() << "needs " << needed << " pixels, has " << room.height();
        if (!notice.parentWidget()->rect().contains(notice.geometry()) || !console.rect().contains(on_window))
            return testing::AssertionFailure() << "runs out of the window";
        return testing::AssertionSuccess();
    }

    // The event log's lines, each without its date and time.
    static std::vector<std::string> Event_Log_Lines() {
        std::ifstream log(AppData_Folder + "/Vantorel_eventlog.txt");
        std::vector<std::string> lines;
        // The date and time, then the message, each line ended by CR LF.
        for (std::string line; std::getline(log, line);) {
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(line.substr(std::min<size_t>(19, line.size())));
        }
        return lines;
    }

    struct Read_back {
        int32_t frames = 0, segments = 0, buffer = 0, start_local = 0, start_tick = 0, start_events = 0;
        int32_t gaps = 0;  // places where the frame count does not go on by one: segment boundaries
        bool every_jpeg_fits = true;
        std::string heat_id, event;
        uint64_t file_size = 0;
    };
    static Read_back Read(const std::string& path) {
        Read_back r;
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        EXPECT_TRUE(store.File_open()) << path;
        r.frames = store.Num_Frames();
        r.segments = store.Segments_Num();
        r.buffer = store.RGB_Compressed_buffer_Size();
        r.start_local = store.Start_local_Mill_Time(1);
        r.start_tick = store.Start_PC_Mill_time(1);
        r.start_events = store.Start_HDMI_events(1);
        r.heat_id = store.Heat_ID(1);
        r.event = store.Event_name();
        int32_t previous = 0;
        for (int32_t f = 1; f <= r.frames; ++f) {
            store.Read_RGB_sample(f, false);
            if (f > 1 && store.Capture_HDMI_events() != previous + 1) ++r.gaps;
            if (f > 1) {
                EXPECT_GT(store.Capture_HDMI_events(), previous);  // in order, each once
            }
            previous = store.Capture_HDMI_events();
            if (store.KD3_JPEG_Size() <= 0 || store.KD3_JPEG_Size() > r.buffer) r.every_jpeg_fits = false;
        }
        store.Close_File();
        r.file_size = std::filesystem::file_size(path);
        return r;
    }

    std::string folder_;
    std::function<std::string()> bench_report_ = [] { return std::string("bench report"); };
    std::function<void()> emergency_stop_ = [] {};
    bool review_shown_ = false;
    std::vector<std::string> review_notices_;
};

