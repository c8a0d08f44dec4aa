#include "Test_dialogs.h"
#include "app/Form_Vantorel_Full_Startup.h"
#include "app/Last_window_close.h"
#include "app/Module_Vantorel_windows.h"
#include "capture/Form_capture_multi_file.h"
#include "capture/cls_Capture_HDMI.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/vb/Error_trap.h"
#include "results/Frm_results.h"
#include "review/Frm_kanot_2.h"
#include "review/Module_Vantorel_course.h"
#include "shell/Module_Vantorel.h"
#include "store/cls_VideoFile_handler.h"
#include "tools/Sample_heat.h"
#include "shell/Program_commands.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QRadioButton>

#include <array>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

struct Window_a : ui::Form {
    Window_a() : ui::Form("Window_a") {}
};
struct Window_b : ui::Form {
    Window_b() : ui::Form("Window_b") {}
};
struct Window_hidden : ui::Form {
    Window_hidden() : ui::Form("Window_hidden") {}
};

// A close as the window manager sends it; true when the window let it through.
bool Close(QWidget& window) {
    QCloseEvent event;
    QApplication::sendEvent(&window, &event);
    return event.isAccepted();
}

class Last_window : public testing::Test {
protected:
    void SetUp() override {
        Program_commands::Commands commands;
        commands.Vantorel_exit = [this] { ++exits; };
        Program_commands::Install(commands);
        qApp->installEventFilter(&filter);
    }
    void TearDown() override {
        qApp->removeEventFilter(&filter);
        Module_Vantorel::Is_Exiting = false;
    }
    Last_window_close filter;
    int exits = 0;
};

TEST_F(Last_window, Closing_the_last_shown_window_exits_and_a_window_with_others_shown_just_closes) {
    ui::Instance_Of<Window_hidden>();  // loaded and hidden, as the review window is behind the start-up window
    ui::Instance_Of<Window_a>().Show();
    ui::Instance_Of<Window_b>().Show();

    EXPECT_TRUE(Close(ui::Instance_Of<Window_a>()));
    EXPECT_FALSE(ui::Is_Loaded("Window_a"));
    EXPECT_EQ(exits, 0);

    // The exit was cancelled (this one does nothing): the window stays, loaded and shown.
    EXPECT_FALSE(Close(ui::Instance_Of<Window_b>()));
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(ui::Instance_Of<Window_b>().isVisible());

    // While the exit unloads the windows, a close is the window's own.
    Module_Vantorel::Is_Exiting = true;
    EXPECT_TRUE(Close(ui::Instance_Of<Window_b>()));
    EXPECT_FALSE(ui::Is_Loaded("Window_b"));
    EXPECT_EQ(exits, 1);
}

TEST(Last_window_program, Closing_the_start_up_window_ends_the_program_as_Exit_does) {
    const std::string folder = Test_folder() + "/data/vantorel";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Vantorel_HDMI.ini") << "[Settings]\ncropsizeindex=2\n";
    Module_Vantorel::Install_Program_commands();
    Last_window_close filter;
    qApp->installEventFilter(&filter);
    Module_Vantorel::Show_First_Window();
    ASSERT_TRUE(Form_Vantorel_Full_Startup::Instance().isVisible());
    EXPECT_FALSE(Frm_kanot_2::Instance().isVisible());

    Close(Form_Vantorel_Full_Startup::Instance());
    EXPECT_TRUE(Module_Vantorel::Is_Exiting);
    EXPECT_TRUE(ui::Loaded_Forms().empty());
    qApp->removeEventFilter(&filter);
}

// The start-up window comes first and the review window opens the heat while it loads behind it; the
// crop the start-up window then chooses loads the live preview, whose course must not take the place
// of the open heat's: a click would time the wrong lane. A console opened from the review window
// afterwards has its crop, so its camera records.
TEST(Last_window_program, A_heat_named_on_the_command_line_opens_behind_the_start_up_window_with_its_own_lanes) {
    const std::string folder = Test_folder() + "/data/vantorel";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Vantorel_HDMI.ini") << "[Canoe]\ncapture_type=1\n[capturesettings]\nvideoproperty=0\n";
    const std::string heat = Test_folder() + "/heat.kd3";
    Sample_heat::Layout layout;
    layout.width = 332;
    layout.height = 756;
    layout.frames = 4;
    Sample_heat::Write(heat, layout);
    std::vector<std::array<int32_t, 3>> own;  // lane number, x, y of each mark in the heat's header
    {
        cls_VideoFile_handler reader;
        reader.File_name(heat);
        reader.Open_RGB_File();
        ASSERT_TRUE(reader.File_open());
        for (int16_t i = 1; i <= reader.Lane_count(); ++i)
            own.push_back({reader.Start_lane() + i - 1, reader.LaneX(i), reader.LaneY(i)});
        reader.Close_File();
    }
    ASSERT_EQ(own.size(), 3u);
    auto marks = [] {
        std::vector<std::array<int32_t, 3>> shown;
        for (const Cls_lane& mark : Module_Vantorel::Lane_Collection) shown.push_back({mark.Lane_number(), mark.X(), mark.Y()});
        return shown;
    };

    ui::Application::Set_Arguments(QStringList{QString::fromStdString(heat)});
    Module_Vantorel::Install_Program_commands();
    Module_Vantorel::Show_First_Window();
    ui::Application::Set_Arguments(std::nullopt);
    Form_Vantorel_Full_Startup& startup = Form_Vantorel_Full_Startup::Instance();
    EXPECT_TRUE(startup.isVisible());
    Frm_kanot_2& review = Frm_kanot_2::Instance();
    EXPECT_FALSE(review.isVisible());
    ASSERT_TRUE(review.Replay_File.File_open());
    // The load's last steps leave the labels of the heat it opened as they are.
    EXPECT_EQ(review.Lbl_Frame_size->text().toStdString(), "332*756");
    EXPECT_EQ(review.Label_heatID->text().toStdString(), review.Replay_File.Heat_ID(1));
    EXPECT_FALSE(review.Label_heatID->text().isEmpty());

    startup.Option_capture_type(2).click();
    startup.Command_go->click();
    ASSERT_TRUE(review.isVisible());
    EXPECT_EQ(marks(), own);
    EXPECT_EQ(Module_Vantorel::Display_Width, layout.width);
    EXPECT_EQ(Module_Vantorel::Display_Height, layout.height);
    // A press on lane 2's mark times lane 2.
    Module_Vantorel::Check_within_lanes(static_cast<float>(own[1][1] + 2), static_cast<float>(own[1][2] + 2));
    EXPECT_EQ(Module_Vantorel::Current_Lane, own[1][0]);

    review.item_video_capture_Click();
    Form_capture_multi_file& console = Form_capture_multi_file::Instance();
    EXPECT_TRUE(console.isVisible());
    EXPECT_TRUE(Module_Vantorel::Full_Startup);
    ASSERT_TRUE(console.Has_Capture_Device());
    EXPECT_EQ(console.obj_Capture_HDMI()->Crop_Width(), 440);
    EXPECT_EQ(console.obj_Capture_HDMI()->Crop_Height(), 1080);
}

// The console's "View last Finished heat": the review and results windows are shown and the console hidden
// before the review window opens the last heat, refusing one of 1 MB or less with "Empty file!". With no
// heat recorded yet, or its file gone, the operator is told so plainly, never with an error report.
TEST(Last_window_program, View_last_shows_the_review_window_which_refuses_an_empty_heat) {
    const std::string folder = Test_folder() + "/data/vantorel";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/Vantorel_HDMI.ini") << "[Canoe]\ncapture_type=1\n";
    Module_Vantorel::Install_Program_commands();
    Module_Vantorel::m_saved_Video_prop_num = "-1";  // no source chosen yet: the console starts no camera
    Form_Vantorel_Full_Startup::Instance();  // loaded first, as in the program
    Form_capture_multi_file& console = Form_capture_multi_file::Instance();
    std::ofstream(Test_folder() + "/small.kd3") << "not a heat";
    const std::string gone = Test_folder() + "/gone.kd3";
    std::vector<std::string> reports;
    vb::Set_Error_Reporter([&](const std::string& d, int32_t, int32_t, const std::string& l, const std::string&) {
        reports.push_back(l + ": " + d);
    });
    struct Row {
        const char* what;
        std::string last;
        std::string told;
    } rows[] = {
        {"no heat recorded", "N/A", "Sorry, no last capture info stored!"},
        {"no heat recorded, the ini's value empty", "", "Sorry, no last capture info stored!"},
        {"its file gone", gone, "File does not exist!\r\n" + gone},
        {"a file of 1 MB or less", Test_folder() + "/small.kd3", "Empty file!"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Test_dialogs::Instance().Reset();
        console.Show();
        Module_Vantorel::Last_Captured_File = row.last;
        Test_dialogs::Instance().Answer(ui::vbOK);
        Program_commands::View_last_File();
        EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), std::vector<std::string>{row.told});
        EXPECT_TRUE(Frm_kanot_2::Instance().isVisible());
        EXPECT_TRUE(Frm_results::Instance().isVisible());
        EXPECT_FALSE(console.isVisible());
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
    vb::Set_Error_Reporter(nullptr);
    Module_Vantorel::Last_Captured_File.clear();
}

}  // namespace
