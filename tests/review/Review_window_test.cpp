#include "Checked_items.h"
#include "Folder_for_every_account.h"
#include "Ordinary_user.h"
#include "Test_dialogs.h"
#include "header/Cls_XML_header.h"
#include "imaging/modAPIDraw.h"
#include "platform/gdi/Gdi_objects.h"
#include "platform/sys/Instance_lock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Command_button.h"
#include "platform/ui/Picture_box.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Error_trap.h"
#include "results/Frm_results.h"
#include "results/Module1.h"
#include "results/modCloseBtn.h"
#include "review/Frm_kanot_2.h"
#include "Header_course.h"
#include "Heat_fixture.h"
#include "platform/fs/File_system.h"
#include "review/Module_Vantorel_course.h"
#include "review/Module_Vantorel_overlay.h"
#include "shell/Module_Vantorel.h"
#include "Review_initialization.h"
#include "shell/Non_dependant.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QScreen>
#include <QMenuBar>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace Module_Vantorel;

std::string Read_File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every dialog of a child: the one expected is answered, any other ends the child with its own code.
class Only_one : public ui::Dialog_service {
public:
    Only_one(std::string prompt, int32_t buttons) : prompt_(std::move(prompt)), buttons_(buttons) {}
    int32_t Message_Box(const std::string& prompt, int32_t buttons, const std::string&) override {
        if (prompt != prompt_ || buttons != buttons_ || shown_++ > 0) std::_Exit(4);
        return ui::vbOK;
    }
    std::optional<std::string> Input_Box(const std::string&, const std::string&, const std::string&) override {
        std::_Exit(5);
    }
    std::optional<std::string> Open_File(const ui::File_Request&) override { std::_Exit(5); }
    std::optional<std::string> Browse_Folder(const std::string&, const std::string&) override { std::_Exit(5); }
    int Shown() const { return shown_; }

private:
    std::string prompt_;
    int32_t buttons_;
    int shown_ = 0;
};

// In a child: the data folder read-only, its permissions real (a child run by root takes an ordinary
// user's, and its data folder is in a folder every account may enter). The child starts in a folder only its
// owner may enter, as the tests may be started in one.
void Read_Only_As_Ordinary_User(const std::string& folder) {
    const std::string owners_only = Test_folder() + "/owners-only";
    if (::mkdir(owners_only.c_str(), 0700) != 0 || ::chdir(owners_only.c_str()) != 0) std::_Exit(5);
    if (::chmod(folder.c_str(), 0555) != 0) std::_Exit(6);
    if (::geteuid() == 0 && !Become_Ordinary_User()) std::_Exit(8);
}

class Review_window : public testing::Test {
protected:
    void SetUp() override {
        Install_Review_Initialization();
        folder = Test_folder() + "/data/vantorel";
        std::filesystem::create_directories(folder);
        ini = folder + "/Vantorel_HDMI.ini";
        std::ofstream(ini) << "[Canoe]\r\nLanes=0100020001500200\r\nLane_num=2\r\nGoalline=320,40,320,560\r\n";
    }
    Frm_kanot_2& Window() { return Frm_kanot_2::Instance(); }
    std::vector<std::string> Prompts() { return Test_dialogs::Instance().Shown_Prompts(); }
    // The data folder, with its ini file, moved into a folder of the test's own that every account may enter, for
    // a child that takes an ordinary user's rights. Answers that folder.
    std::string Data_Folder_Every_Account_Enters() {
        shared_.emplace();
        const std::string data = shared_->Path() + "/data";
        std::filesystem::create_directories(data + "/vantorel");
        const std::string moved = data + "/vantorel/Vantorel_HDMI.ini";
        if (std::filesystem::exists(ini)) std::filesystem::copy_file(ini, moved);
        folder = data + "/vantorel";
        ini = moved;
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        return shared_->Path();
    }
    std::string folder;
    std::string ini;

private:
    std::optional<Folder_for_every_account> shared_;
};

TEST_F(Review_window, Load_reads_the_course_and_stays_hidden) {
    Frm_kanot_2& w = Window();
    EXPECT_FALSE(w.Visible());
    EXPECT_EQ(Lane_Collection.size(), 16u);
    EXPECT_EQ(Lane_Collection[1].X(), 150);
    EXPECT_EQ(Lane_Count, 2);
    EXPECT_EQ(Setup_Goalline.x1, 320);
    EXPECT_EQ(Setup_Goalline.y2, 560);
    EXPECT_EQ(Transparent_Color, 0x808080);
    EXPECT_EQ(Drag_Lane, -1);
    EXPECT_TRUE(w.item_dock_results.Checked());
    EXPECT_EQ(w.Caption(), "Vantorel Video Replay ");
    EXPECT_EQ(w.Timer_keyb_event.Interval(), 60000);
    EXPECT_TRUE(w.Timer_keyb_event.Enabled());
    EXPECT_TRUE(modCloseBtn::Close_Unavailable(&w));
    EXPECT_EQ(Version_String, Program_Version + " IDE");
    EXPECT_TRUE(Prompts().empty());
}

// A second instance loads as far as the check (the print preview is loaded by then), then shows the
// message and ends: what it wrote on the way (log lines) is added to the first one's, and nothing of the
// ini file is lost.
TEST_F(Review_window, A_second_instance_is_refused_where_the_load_checks_and_loses_nothing_of_the_first) {
    sys::Instance_lock first;
    ASSERT_EQ(first.Claim(folder + "/vantorel.lock"), sys::Instance_lock::Claim_Result::Claimed);
    std::ofstream(folder + "/Vantorel_eventlog.txt") << "first instance's line\r\n";
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            class Refusal_seen : public ui::Dialog_service {
            public:
                int32_t Message_Box(const std::string& prompt, int32_t buttons, const std::string&) override {
                    if (prompt != "An instance of this program already running..." || buttons != ui::vbOKOnly)
                        std::_Exit(4);
                    std::_Exit(ui::Is_Loaded("Form_LCS_preview") ? 2 : 5);
                }
                std::optional<std::string> Input_Box(const std::string&, const std::string&, const std::string&) override {
                    std::_Exit(6);
                }
                std::optional<std::string> Open_File(const ui::File_Request&) override { std::_Exit(6); }
                std::optional<std::string> Browse_Folder(const std::string&, const std::string&) override {
                    std::_Exit(6);
                }
            } dialogs;
            ui::Set_Dialog_Service(&dialogs);
            Frm_kanot_2::Instance();
            std::_Exit(3);  // never reached when refused
        },
        testing::ExitedWithCode(2), "");
    const std::string after = Read_File(ini);
    for (const char* line : {"Lanes=0100020001500200\r\n", "Lane_num=2\r\n", "Goalline=320,40,320,560\r\n"})
        EXPECT_NE(after.find(line), std::string::npos) << line;
    EXPECT_EQ(Read_File(folder + "/Vantorel_eventlog.txt").rfind("first instance's line\r\n", 0), 0u);
}

TEST_F(Review_window, A_lock_that_cannot_be_made_keeps_no_instance_out_and_says_nothing) {
    std::filesystem::create_directory(folder + "/vantorel.lock");  // no file can be made there
    Frm_kanot_2& w = Window();
    EXPECT_TRUE(Prompts().empty());
    EXPECT_EQ(Lane_Count, 2);  // the course was read
    EXPECT_EQ(w.Caption(), "Vantorel Video Replay ");
}

// A data folder without an ini file that cannot take one: one message names the folder and the reason,
// and the program ends before anything else is tried (no lock, no ini question, no log line), as the
// ini question's No ends it. Its permissions are real: a child run by root takes an ordinary user's.
TEST_F(Review_window, A_read_only_data_folder_without_an_ini_ends_the_program_with_one_message) {
    std::filesystem::remove(ini);
    Data_Folder_Every_Account_Enters();
    const std::string expected = "The data folder " + folder +
                                 " holds no settings file Vantorel_HDMI.ini and cannot take one (" + std::strerror(EACCES) +
                                 "). Nothing could be saved there: the program ends.";
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            Only_one dialogs(expected, ui::vbCritical);
            ui::Set_Dialog_Service(&dialogs);
            Read_Only_As_Ordinary_User(folder);
            Frm_kanot_2::Instance();
            std::_Exit(3);  // never reached when refused
        },
        testing::ExitedWithCode(0), "");
    ::chmod(folder.c_str(), 0755);
    EXPECT_FALSE(std::filesystem::exists(ini));
    EXPECT_FALSE(std::filesystem::exists(folder + "/vantorel.lock"));
    EXPECT_FALSE(std::filesystem::exists(folder + "/Vantorel_eventlog.txt"));
}

// A read-only data folder that holds its ini file: the program goes on with one message that names the
// folder and the reason, and nothing more is told about that folder for the rest of the run, however
// many settings and log lines fail there (a value the file already holds between them included).
TEST_F(Review_window, A_read_only_data_folder_with_an_ini_is_told_once_and_then_no_more) {
    Data_Folder_Every_Account_Enters();
    const std::string expected = "The data folder " + folder + " cannot take new files (" + std::strerror(EACCES) +
                                 "): settings changed in this run and logs not there yet are not saved. The program "
                                 "goes on with the settings file Vantorel_HDMI.ini as it is.";
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            Only_one dialogs(expected, ui::vbExclamation);
            ui::Set_Dialog_Service(&dialogs);
            Read_Only_As_Ordinary_User(folder);
            Is_Compiled = true;  // failures are trapped and told, as in the built program
            Frm_kanot_2::Instance();
            for (const char* lanes : {"3", "2", "4"}) Non_dependant::Write_Ini("Canoe", "Lane_num", lanes, ini);
            Write_Event_Log("a line the folder takes nowhere");
            std::_Exit(dialogs.Shown() == 1 ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    ::chmod(folder.c_str(), 0755);
    EXPECT_EQ(Read_File(ini), "[Canoe]\r\nLanes=0100020001500200\r\nLane_num=2\r\nGoalline=320,40,320,560\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder + "/Vantorel_eventlog.txt"));
}

// An account that may not enter the folder of the heat it opens is told in one plain message which right it
// lacks, by every road that opens a heat by its path: not that the file is missing, and with no error report.
TEST_F(Review_window, A_heat_this_account_may_not_reach_is_told_by_the_right_it_lacks) {
    const std::string closed = Data_Folder_Every_Account_Enters() + "/closed";
    std::filesystem::create_directories(closed);
    const std::string heat = closed + "/heat.kd3";
    Vantorel_Mode = true;  // the program's own heats, with their course
    Write_Heat(heat, Heat_layout{});
    // Run as root, the opening takes an ordinary account's rights; else it is this account, that owns the folder.
    const uid_t account = ::geteuid() == 0 ? 65534 : ::geteuid();
    const std::string expected = "The heat " + heat + " cannot be read by this account (" + fs::Account_Name(account) +
                                 "): it lacks the right to enter the folder " + closed +
                                 ". The owner of the heat or an administrator may give it that right, or open the heat "
                                 "as an account that has it. The heat is not opened.";
    const struct {
        const char* road;
        std::function<void(Frm_kanot_2&)> open;
    } roads[] = {
        {"Open", [&](Frm_kanot_2& w) { w.Handle_Open_File(heat); }},
        {"the command line",
         [&](Frm_kanot_2& w) {
             w.Command_Line = "\"" + heat + "\"";
             w.Start_Association();
         }},
        {"the last heat",
         [&](Frm_kanot_2& w) {
             Last_Captured_File = heat;
             w.Open_last_File();
         }},
    };
    GTEST_FLAG_SET(death_test_style, "fast");
    for (const auto& road : roads) {
        EXPECT_EXIT(
            {
                Only_one dialogs(expected, ui::vbExclamation);
                ui::Set_Dialog_Service(&dialogs);
                // The data folder stays the program's to write; only the heat's folder is closed to the account,
                // its owner's included.
                if (::chmod(folder.c_str(), 0777) != 0 || ::chmod(ini.c_str(), 0666) != 0 ||
                    ::chmod(closed.c_str(), 0) != 0)
                    std::_Exit(6);
                if (::geteuid() == 0 && !Become_Ordinary_User()) std::_Exit(8);
                Is_Compiled = true;  // a fault would be reported, as in the built program
                road.open(Frm_kanot_2::Instance());
                std::_Exit(dialogs.Shown() == 1 ? 0 : 3);
            },
            testing::ExitedWithCode(0), "")
            << "by " << road.road;
    }
    ::chmod(closed.c_str(), 0755);  // for the folder's removal
}

TEST_F(Review_window, Picture_fit_and_layout) {
    Frm_kanot_2& w = Window();
    const int menu = w.Menu_bar->sizeHint().height();
    struct Case {
        int16_t width, height;
        float stretch;
        int16_t screen;
        float scale;
        int picture_width, picture_height;
    } cases[] = {
        {400, 800, 1, 1000, 1, 400, 800},
        {440, 1080, 1, 1000, 996.f / 1080, 406, 996},
        {400, 800, 2, 1000, 1, 800, 800},
        {300, 300, 1.5f, 900, 1, 450, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " stretch " + std::to_string(c.stretch));
        Display_Width = c.width;
        Display_Height = c.height;
        w.X_Stretch = c.stretch;
        Screen_Scale_Height = c.screen;
        w.Set_Picture_Size();
        EXPECT_FLOAT_EQ(w.View_Scale, c.scale);
        EXPECT_EQ(w.Picture_large->width(), c.picture_width);
        EXPECT_EQ(w.Picture_large->height(), c.picture_height);
        EXPECT_EQ(w.Picture_large->y(), menu + 2);
        const int picture_right = w.Picture_large->geometry().right() + 1 + 2;
        EXPECT_EQ(w.Frame_Controls->x(), picture_right + 10);
        EXPECT_EQ(w.width(), w.Frame_Controls->geometry().right() + 1 + 20);
        if (c.scale == 1) {
            // The window fits the picture, and is never shorter than its controls.
            EXPECT_EQ(w.height(), std::max(menu + 2 + c.picture_height + 2, w.Frame_Controls->geometry().bottom() + 1));
        }
        EXPECT_FALSE(w.Skip_Next_Resize);
    }
}

TEST_F(Review_window, First_show_makes_the_window_as_tall_as_the_screen_and_docks_the_results) {
    Frm_kanot_2& w = Window();
    const int menu = w.Menu_bar->sizeHint().height();
    Display_Width = 440;
    Display_Height = 1080;
    ASSERT_EQ(Screen_Scale_Height, 0);
    w.Show();
    QApplication::processEvents();
    EXPECT_TRUE(Review_Activated);
    EXPECT_EQ(w.frameGeometry().height(), w.screen()->availableGeometry().height());
    EXPECT_EQ(Screen_Scale_Height, w.height() - menu);
    EXPECT_FLOAT_EQ(w.View_Scale, static_cast<float>(w.height() - menu - 4) / 1080);
    EXPECT_EQ(w.Picture_large->height(), w.height() - menu - 4);
    EXPECT_TRUE(Frm_results::Instance().Visible());
    EXPECT_EQ(Frm_results::Instance().Top(), w.Top());
}

TEST_F(Review_window, Resize_scales_the_picture_to_the_inner_height) {
    Frm_kanot_2& w = Window();
    const int menu = w.Menu_bar->sizeHint().height();
    Display_Width = 400;
    Display_Height = 800;
    w.X_Stretch = 2;
    w.resize(w.width(), menu + 4 + 600);
    w.Do_Resize();
    EXPECT_FLOAT_EQ(w.View_Scale, 0.75f);
    EXPECT_EQ(w.Picture_large->height(), 600);
    EXPECT_EQ(w.Picture_large->width(), 600);
    // A press converted with the stretch hits the mark drawn there.
    Lane_Collection.assign(1, Cls_lane{});
    Lane_Collection[0].Lane_pos_X(100);
    Lane_Collection[0].Lane_pos_Y(200);
    Review_geometry::Point p = w.Video_Point(150 + 8, 150);
    Check_within_lanes(p.X, p.Y);
    EXPECT_EQ(Current_Lane_Index, 1);
    EXPECT_EQ(Current_Lane, 0);
}

TEST_F(Review_window, Results_window_docks_at_the_right_edge_and_hides_when_minimised) {
    Frm_kanot_2& w = Window();
    Frame_Border_X = 4;
    w.Show();
    w.Move(1500, 1200);
    w.Do_Resize();
    Frm_results& r = Frm_results::Instance();
    EXPECT_TRUE(r.Visible());
    EXPECT_EQ(r.Top(), w.Top());
    EXPECT_EQ(r.Left(), w.Left() + w.Width() + 2 * 4 * ui::Twips_Per_Pixel_X());

    // Minimising and restoring resize the window of themselves.
    Taskbar_Hidden = true;
    w.setWindowState(Qt::WindowMinimized);
    EXPECT_FALSE(r.Visible());
    w.setWindowState(Qt::WindowNoState);
    EXPECT_TRUE(r.Visible());
    EXPECT_EQ(r.Left(), w.Left() + w.Width() + 2 * 4 * ui::Twips_Per_Pixel_X());

    w.item_dock_results.Click();  // undocked: shown where it is
    r.Move(0, 0);
    w.Do_Resize();
    EXPECT_EQ(r.Left(), 0);
    EXPECT_EQ(Non_dependant::Read_Ini("settings", "resultsdocked", ini, ""), "False");
    w.Hide();
    w.Do_Resize();
    EXPECT_FALSE(r.Visible());
}

TEST_F(Review_window, Wheel_steps_one_field_while_the_slider_has_the_focus) {
    Frm_kanot_2& w = Window();
    w.Show();
    QApplication::setActiveWindow(&w);
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.item_handle_mousewheel.Click();
    EXPECT_EQ(Last(Prompts()), "Mousewheel events now handled by Vantorel!");
    EXPECT_TRUE(Module1::Is_Hooked(&w));
    w.Slider_play->setRange(1, 10);
    w.Slider_play->setValue(5);
    w.Slider_play->setFocus();
    ASSERT_EQ(w.focusWidget(), w.Slider_play);
    auto turn = [&](QWidget* over, int delta) {
        QWheelEvent e(QPointF(5, 5), QPointF(1700, 900), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &e);
    };
    struct Step {
        int delta, value;
    } steps[] = {{-120, 6}, {-360, 7}, {120, 6}, {0, 6}, {-120, 7}, {-120, 8}, {-120, 9}, {-120, 10}, {-120, 10}};
    for (const Step& s : steps) {
        turn(w.Slider_play, s.delta);
        EXPECT_EQ(w.Slider_play->value(), s.value) << s.delta;
    }
    turn(w.Picture_large, 120);  // over the picture: the slider has the focus all the same
    EXPECT_EQ(w.Slider_play->value(), 9);
    w.Cmd_play->setFocus();
    turn(w.Picture_large, 120);
    EXPECT_EQ(w.Slider_play->value(), 9);

    Test_dialogs::Instance().Answer(ui::vbOK);
    w.item_handle_mousewheel.Click();
    EXPECT_EQ(Last(Prompts()), "Mousewheel events now handled by Windows!");
    EXPECT_FALSE(Module1::Is_Hooked(&w));
}

// The window's own events reach the handlers of their names: a click on the background gives the slider
// the focus, a click on the intro picture hides it, and a paint of the window still paints its controls.
TEST_F(Review_window, Background_click_intro_click_and_paint_reach_their_handlers) {
    Frm_kanot_2& w = Window();
    w.Show();
    QApplication::processEvents();
    w.Cmd_play->setFocus();
    const QPointF corner(2, 2);
    QMouseEvent press(QEvent::MouseButtonPress, corner, w.mapToGlobal(corner), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, corner, w.mapToGlobal(corner), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&w, &release);
    EXPECT_EQ(w.focusWidget(), w.Slider_play);

    w.Picture_intro->show();
    QMouseEvent intro_press(QEvent::MouseButtonPress, corner, w.Picture_intro->mapToGlobal(corner), Qt::LeftButton,
                            Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w.Picture_intro, &intro_press);
    QMouseEvent intro_release(QEvent::MouseButtonRelease, corner, w.Picture_intro->mapToGlobal(corner), Qt::LeftButton,
                              Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(w.Picture_intro, &intro_release);
    EXPECT_FALSE(w.Picture_intro->isVisible());

    const QImage shown = w.grab().toImage();
    const QImage slider = w.Slider_play->grab().toImage();
    EXPECT_EQ(shown.copy(QRect(w.Slider_play->mapTo(&w, QPoint(0, 0)), w.Slider_play->size())), slider);
    w.Hide();
}

TEST_F(Review_window, Dropped_files_open_the_first_only_and_text_nothing) {
    Frm_kanot_2& w = Window();
    w.Form_OLEDragDrop({});  // a drop of text carries no file
    EXPECT_TRUE(Prompts().empty());
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.Form_OLEDragDrop({"/tmp/a.kd3", "/tmp/b.kd3"});
    ASSERT_EQ(Prompts().size(), 1u);  // one file opened, which is not there
    EXPECT_EQ(Prompts()[0], "File does not exist!\r\n/tmp/a.kd3");
}

// A shell passes a name relative to its folder where a file association passes the full path: the
// command line holds the full path, so the heat's folder is known.
TEST_F(Review_window, A_heat_named_relative_to_the_shells_folder_reaches_the_command_line_in_full) {
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(Test_folder());
    ui::Application::Set_Arguments(QStringList{"heat 2.kd3", "--development"});
    Frm_kanot_2& w = Window();
    std::filesystem::current_path(here);
    ui::Application::Set_Arguments(std::nullopt);
    EXPECT_EQ(w.Command_Line, "\"" + (std::filesystem::path(Test_folder()) / "heat 2.kd3").string() + "\"");
    EXPECT_TRUE(Prompts().empty());
}

TEST_F(Review_window, Command_line_file_in_quotes_is_opened_a_missing_one_is_not) {
    Frm_kanot_2& w = Window();
    const std::string heat = Test_folder() + "/heat 1.kd3";
    std::ofstream(heat) << "x";
    w.Command_Line = "\"" + Test_folder() + "/heat 1.kd3\"";
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.Start_Association();
    EXPECT_EQ(Prompts().size(), 1u);
    w.Command_Line = heat;  // without quotes it loses its first and last character
    w.Start_Association();
    w.Command_Line = "\"";
    w.Start_Association();
    EXPECT_EQ(Prompts().size(), 1u);
}

TEST_F(Review_window, Unload_stops_the_timer_and_stores_the_position) {
    Frm_kanot_2& w = Window();
    w.Show();
    w.Move(1500, 1200);
    const int32_t width = w.Width(), height = w.Height();
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.item_handle_mousewheel.Click();
    w.Unload();
    EXPECT_FALSE(w.Timer_keyb_event.Enabled());
    EXPECT_FALSE(Module1::Is_Hooked(&w));
    const std::string stored = Non_dependant::Read_Ini("windowpos", "Frm_kanot_2", ini, "");
    EXPECT_EQ(stored, "1500,1200," + std::to_string(width) + "," + std::to_string(height));
}

TEST_F(Review_window, Lane_line_length_takes_a_16_bit_number) {
    Frm_kanot_2& w = Window();
    Lane_Line_Length = 200;
    struct Case {
        const char* answer;
        int16_t length;
        size_t messages;
    } cases[] = {{"", 200, 1}, {"abc", 200, 3}, {"40000", 200, 5}, {"-5", -5, 6}, {"150", 150, 7}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        Test_dialogs::Instance().Answer_Input(c.answer);
        const bool refused = *c.answer && c.length == 200;
        if (refused) Test_dialogs::Instance().Answer(ui::vbOK);
        w.item_lane_line_length_Click();
        EXPECT_EQ(Lane_Line_Length, c.length);
        EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), c.messages);
    }
    EXPECT_EQ(First(Test_dialogs::Instance().Shown_Dialogs()).prompt, "Please give desired Lane line length!");
    EXPECT_EQ(Non_dependant::Read_Ini("setting", "Lanelinelength", ini, ""), "150");
}

TEST_F(Review_window, Draw_Graphics_shows_the_goal_line_and_no_marks_without_a_file) {
    Frm_kanot_2& w = Window();
    Display_Width = 200;
    Display_Height = 200;
    Screen_Scale_Height = 700;
    w.Set_Picture_Size();
    w.Create_obj_Graphics();
    w.Picture_large->BackColor(0x705020);
    w.Picture_large->Cls();
    Run_Mode = 10;
    Draw_Goalline = Draw_Lanemarks = true;
    Draw_Lane_Count = 2;
    File_Goalline = {100, 10, 100, 190};
    w.Draw_Graphics(true, false);
    EXPECT_EQ(static_cast<int32_t>(gdi::GetPixel(w.Picture_large->hDC(), 100, 100)), 0xFFFFFF);
    EXPECT_EQ(static_cast<int32_t>(gdi::GetPixel(w.Picture_large->hDC(), 100, 20 + 4)), 0xFFFFFF);
    // The set-up course's marks at (100, 200) and (150, 200) are not drawn over the picture.
    EXPECT_EQ(static_cast<int32_t>(gdi::GetPixel(w.Picture_large->hDC(), 92, 195)), 0x705020);
    EXPECT_EQ(static_cast<int32_t>(gdi::GetPixel(w.Picture_large->hDC(), 142, 195)), 0x705020);
    EXPECT_EQ(static_cast<int32_t>(gdi::GetPixel(w.Picture_large->hDC(), 30, 30)), 0x705020);
    // With "Auto detect" checked and no heat open there is no extra point to read (the closed store's
    // header has none): the redraws report nothing and still draw the goal line.
    std::vector<std::string> reports;
    vb::Set_Error_Reporter([&](const std::string&, int32_t number, int32_t, const std::string& location,
                               const std::string&) { reports.push_back(location + ": " + std::to_string(number)); });
    Is_Compiled = true;
    w.item_auto_detect.Set_Checked(true);
    w.Draw_Graphics(true, false);
    w.Draw_Graphics(true, false);
    Is_Compiled = false;
    vb::Set_Error_Reporter(nullptr);
    w.item_auto_detect.Set_Checked(false);
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(static_cast<int32_t>(gdi::GetPixel(w.Picture_large->hDC(), 100, 100)), 0xFFFFFF);
}

TEST_F(Review_window, Course_drawn_over_a_synthetic_field) {
    Frm_kanot_2& w = Window();
    Display_Width = 400;
    Display_Height = 600;
    w.X_Stretch = 1.5f;
    Screen_Scale_Height = 700;
    w.Set_Picture_Size();
    w.Create_obj_Graphics();
    ASSERT_EQ(Overlay_DIB().Width(), 400);

    // The field: water, with a boat, and the course of a header as an opened file gives it.
    ui::Picture_box& field = *w.Picture_large;
    field.BackColor(0x705020);  // dark blue water
    field.Cls();
    modAPIDraw::Draw_Rectangle_With_Pen_Brush(field.hDC(), {465, 300}, {560, 315}, 0x2040C0, 8, 0, 0, 1, 0x2040C0);
    Cls_XML_header h;
    h.Vantorel(true);
    h.Create_Header();
    h.Num_Lanes(4);
    h.Start_lane(1);
    for (int16_t i = 1; i <= 4; ++i) h.Lane_pos(i, 40, 80 + 120 * i);
    h.Set_Goalline(300, 20, 300, 580);
    Header_course course(h);
    w.Load_Lanes_from_File(course);
    Load_File_Goalline(course);
    Lane_Collection[1].time(61230);
    Lane_Line_Length = 200;
    Run_Mode = 10;
    Draw_Goalline = Draw_Lanemarks = true;
    Draw_Lane_Count = 4;
    Clear_Graphics();
    Draw_Goal_line();
    Draw_lanes(false);
    w.Blit_Graphics();

    auto at = [&](float video_x, float video_y) {
        auto p = Review_geometry::Video_To_Window({video_x, video_y}, w.View_Scale, w.X_Stretch);
        return static_cast<int32_t>(gdi::GetPixel(field.hDC(), static_cast<int32_t>(p.X), static_cast<int32_t>(p.Y)));
    };
    EXPECT_EQ(at(300.5f, 450), 0xFFFFFF);  // goal line
    EXPECT_EQ(at(33, 200), 0xC8C8C8);      // lane 1's circle, no result
    EXPECT_EQ(at(33, 320), 0xFFFFFF);      // lane 2's circle, a result
    EXPECT_EQ(at(200, 100), 0x705020);     // the water through the transparent colour
    EXPECT_EQ(at(340, 307), 0x2040C0);     // the boat right of the line

    w.Show();
    field.Refresh();
    QApplication::processEvents();
    const std::string png = Test_folder() + "/review.png";
    EXPECT_TRUE(w.grab().save(QString::fromStdString(png)));
    if (const char* copy = std::getenv("VANTOREL_SCREENSHOT")) w.grab().save(copy);
}

}  // namespace
