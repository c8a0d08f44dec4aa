// The review window's menu tree, its own commands, the heat data commands, the display options and the
// developer commands.
#include "Checked_items.h"
#include "Heat_fixture.h"
#include "Program_copy.h"
#include "Test_errors.h"
#include "diagnostics/Form_calibrate.h"
#include "diagnostics/Frm_export.h"
#include "platform/fs/File_system.h"
#include "platform/jpeg/Jpeg_codec.h"
#include "platform/ui/Picture_box.h"
#include "results/Frm_results.h"
#include "results/Module_Vantorel_print.h"
#include "review/Frm_kanot_2.h"
#include "review/Module_Vantorel_course.h"
#include "review/Module_Vantorel_overlay.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/Program_commands.h"
#include "Review_fixture.h"
#include "platform/vb/Vb_text.h"
#include "platform/ui/Command_button.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSlider>
#include <QTest>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

namespace {

using namespace Module_Vantorel;

struct Tree_row {
    const char* path;  // captions from the menu bar down, joined by " > "
    const char* shortcut;
    bool built;        // visible in the built program after the first activation
    bool development;  // visible in a development run
};

// Every item in menu-bar order.
const Tree_row Tree[] = {
    {"Form", "", true, true},
    {"Form > Open File", "Ctrl+O", true, true},
    {"Form > Open Newest File", "", true, true},
    {"Form > Open Newest File > -", "", false, false},
    {"Form > Open Newest File > -", "", false, false},
    {"Form > Open Newest File > -", "", false, false},
    {"Form > Open Newest File > -", "", false, false},
    {"Form > Open last Finished heat", "Ctrl+L", true, true},
    {"Form > Close File", "Ctrl+F4", true, true},
    {"Form > Zoom", "Ctrl+Z", true, true},
    {"Form > X-Stretch", "", true, true},
    {"Form > X-Stretch > 1/1", "", true, true},
    {"Form > X-Stretch > 1/1,5", "", true, true},
    {"Form > X-Stretch > 1/2", "", true, true},
    {"Form > Play", "Ctrl+P", true, true},
    {"Form > Video Capture", "Ctrl+K", true, true},
    {"Form > Auto detect", "", true, true},
    {"Form > Exit", "Ctrl+X", true, true},
    {"Settings", "", true, true},
    {"Settings > Give event name", "", true, true},
    {"Settings > Select Logo file", "", true, true},
    {"Settings > Timing calculation method", "", false, true},
    {"Settings > Timing calculation method > Frame count", "", true, true},
    {"Settings > Timing calculation method > Frame timestamp", "", true, true},
    {"Settings > Use this size/position", "", true, true},
    {"Settings > Dock Results form", "", true, true},
    {"Settings > Lane line length", "", true, true},
    {"Settings > Handle Mouse wheel events", "", true, true},
    {"Diagnostics", "", true, true},
    {"Diagnostics > File timing analyze", "", true, true},
    {"Extras", "", false, true},
    {"Extras > Display sample data", "", true, true},
    {"Extras > File properties", "", true, true},
    {"Extras > Check_Timing", "", true, true},
    {"Extras > Misbehave (trapped)", "", true, true},
    {"Extras > Misbehave (untrapped)", "", true, true},
    {"Extras > Take max Height", "", true, true},
    {"Debug", "", false, true},
    {"Debug > WheelHook", "", true, true},
    {"Debug > WheelUnhook", "", true, true},
    {"Debug > Induce_crash", "", true, true},
    {"Debug > Activate trace", "", true, true},
    {"Debug > Do trace", "", true, true},
    {"Debug > Test auto lanes", "", true, true},
    {"Debug > Test Auto for frame", "", true, true},
    {"Debug > Auto Detect", "", true, true},
    {"Debug > Setup_auto", "", true, true},
    {"Debug > Computer_model", "", true, true},
    {"Debug > Display Jpeg Bench", "", true, true},
    {"Debug > Display HSL", "", true, true},
    {"Debug > Test_line", "", true, true},
    {"Debug > Goal_HSL", "", true, true},
    {"Debug > Timing_method_analyze", "", true, true},
    {"Debug > Timing Increment analyze", "", true, true},
    {"Debug > Dump_XML_header", "", true, true},
    {"Debug > Sizes", "", true, true},
    {"Debug > Run intro", "", true, true},
    {"Debug > Test tracing", "", true, true},
    {"Debug > Rotated", "", true, true},
    {"Debug > Load new result form", "", true, true},
    {"Debug > Test Direct write", "", true, true},
    {"Debug > Analyze file", "", true, true},
    {"Debug > Taskbar", "", true, true},
    {"Debug > Debug_Stop", "", true, true},
    {"Debug > Display positions", "", true, true},
    {"Debug > Test Copy", "", true, true},
    {"Debug > Export form", "", true, true},
    {"Debug > Test XML", "", true, true},
    {"Debug > Set rotated", "", true, true},
    {"Debug > Set rotated > True", "", true, true},
    {"Debug > Set rotated > False", "", true, true},
    {"Debug > Update event name", "", true, true},
    {"Debug > Play deinterlaced", "", true, true},
    {"Debug > Assert False", "", true, true},
    {"Debug > Show frame", "", true, true},
    {"Debug > Hide large_picture", "", true, true},
    {"Debug > Rename File", "", true, true},
    {"Debug > plarge", "", true, true},
    {"Debug > Display X,Y", "", true, true},
    {"Debug > Step forward", "", true, true},
    {"Debug > Read lanemarks", "", true, true},
    {"Debug > Clear ranks", "", true, true},
    {"Debug > Load ranks", "", true, true},
    {"Debug > Test array", "", true, true},
    {"Debug > Refresh", "", true, true},
    {"Debug > Fullscreen", "", true, true},
    {"Debug > Save JPEG", "", true, true},
    {"Debug > Browse for folder", "", true, true},
    {"Help", "", true, true},
    {"Help > About", "Ctrl+A", true, true},
    {"Specials", "", false, true},
    {"Specials > Rename ini file", "", true, true},
    {"Specials > printer test", "", true, true},
    {"Specials > Set lanenums", "", true, true},
    {"Specials > Save lanes", "", true, true},
    {"Specials > Set Local heat start", "", true, true},
    {"Specials > Set Heat start", "", true, true},
    {"Specials > Set heat ID", "", true, true},
    {"Specials > Set event", "", true, true},
    {"Specials > Calibrate clock", "", true, true},
    {"Specials > Timer test", "", true, true},
    {"Specials > Set event name", "", true, true},
    {"Specials > Delete file", "", true, true},
    {"Specials > Disk performance", "", true, true},
    {"Result", "", false, false},
    {"Result > Set time", "", true, true},
    {"Result > Disqualified", "", true, true},
    {"Result > Did not finish", "", true, true},
    {"Result > Did not start", "", true, true},
    {"Result > Set time + 1/100", "", true, true},
    {"Result > Clear this lane", "", true, true},
};

struct Walked {
    std::string path, shortcut;
    bool visible;
};

void Walk(const QList<QAction*>& actions, const std::string& prefix, std::vector<Walked>& out) {
    for (QAction* action : actions) {
        const std::string path = prefix + (action->isSeparator() ? "-" : action->text().toStdString());
        out.push_back({path, action->shortcut().toString().toStdString(), action->isVisible()});
        if (action->menu()) Walk(action->menu()->actions(), path + " > ", out);
    }
}

class Review_menus : public Review_fixture {
protected:
    void SetUp() override {
        Review_fixture::SetUp();
    }
    void TearDown() override {
        Program_commands::Install({});
        Review_fixture::TearDown();
    }
    void Expect_Tree(bool built) {
        Frm_kanot_2& w = Frm_kanot_2::Instance();
        w.Show();
        QApplication::processEvents();
        std::vector<Walked> walked;
        Walk(w.Menu_bar->actions(), "", walked);
        ASSERT_EQ(walked.size(), std::size(Tree));
        for (size_t i = 0; i < walked.size(); ++i) {
            SCOPED_TRACE(Tree[i].path);
            EXPECT_EQ(walked[i].path, Tree[i].path);
            EXPECT_EQ(walked[i].shortcut, Tree[i].shortcut);
            EXPECT_EQ(walked[i].visible, built ? Tree[i].built : Tree[i].development);
        }
        w.Hide();
    }
    std::string Heat(const std::string& name) {
        Heat_layout layout;
        layout.frames = Regular_Frames(12, layout.start_tick, layout.start_events, 60);
        const std::string path = heats + "/" + name;
        Write_Heat(path, layout);
        return path;
    }
    std::vector<std::string> Prompts() { return Test_dialogs::Instance().Shown_Prompts(); }
};

TEST_F(Review_menus, The_tree_in_the_built_program) {
    Is_Compiled = true;
    Expect_Tree(true);
    Is_Compiled = false;
}

TEST_F(Review_menus, The_tree_in_a_development_run) {
    Is_Compiled = false;
    Expect_Tree(false);
}

TEST_F(Review_menus, Alt_on_Form_turns_the_developer_menus_and_Ctrl_on_Help_shows_Specials) {
    Is_Compiled = true;
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    Is_Compiled = false;
    // Held as the keyboard reports it: a key event that the system delivers.
    auto hold = [&](int key, Qt::KeyboardModifiers modifiers, QEvent::Type type) {
        if (type == QEvent::KeyPress)
            QTest::keyPress(w.Slider_play, static_cast<Qt::Key>(key), modifiers);
        else
            QTest::keyRelease(w.Slider_play, static_cast<Qt::Key>(key), modifiers);
    };
    ASSERT_FALSE(w.menu_Extras.Visible());
    w.menu_form_Click();
    EXPECT_FALSE(w.menu_Extras.Visible());  // without Alt nothing changes
    hold(Qt::Key_Alt, Qt::AltModifier, QEvent::KeyPress);
    ASSERT_TRUE(Non_dependant::Alt_Down());
    w.menu_form_Click();
    EXPECT_TRUE(w.menu_Extras.Visible());
    EXPECT_TRUE(w.menu_debug.Visible());
    // An activation (after any message box) hides the timing method again, and nothing else.
    Is_Compiled = true;
    w.item_timing_calculation.Set_Visible(true);
    QEvent activation(QEvent::WindowActivate);
    QApplication::sendEvent(&w, &activation);
    Is_Compiled = false;
    EXPECT_FALSE(w.item_timing_calculation.Visible());
    EXPECT_TRUE(w.menu_Extras.Visible());
    EXPECT_TRUE(w.menu_debug.Visible());
    w.menu_form_Click();
    EXPECT_FALSE(w.menu_Extras.Visible());
    EXPECT_FALSE(w.menu_debug.Visible());
    EXPECT_FALSE(w.menu_specials.Visible());
    hold(Qt::Key_Alt, Qt::NoModifier, QEvent::KeyRelease);
    hold(Qt::Key_Control, Qt::ControlModifier, QEvent::KeyPress);
    ASSERT_TRUE(Non_dependant::Ctrl_Down());
    w.menu_help_click();
    EXPECT_TRUE(w.menu_specials.Visible());
    hold(Qt::Key_Control, Qt::NoModifier, QEvent::KeyRelease);
    w.menu_help_click();
    EXPECT_TRUE(w.menu_specials.Visible());
}

// The check boxes are set with the options-loading flag up, so that their clicks are told from the operator's.
TEST_F(Review_menus, Options_load_with_the_loading_flag_up) {
    Non_dependant::Write_Ini("Canoe", "ShowLanes", "UnChecked", ini);
    Non_dependant::Write_Ini("Canoe", "FlipLanes", "Checked", ini);
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    w.Chk_Show_lanemarks->setChecked(true);
    w.Chk_Flip_Lanemarks->setChecked(false);
    std::vector<bool> loading;
    for (QCheckBox* box : {w.Chk_Show_lanemarks, w.Chk_Flip_Lanemarks})
        QObject::connect(box, &QCheckBox::toggled, box, [&loading] { loading.push_back(Loading_Options); });
    w.Load_Options_from_ini();
    EXPECT_EQ(loading, (std::vector<bool>{true, true}));
    EXPECT_FALSE(Loading_Options);
    EXPECT_FALSE(w.Chk_Show_lanemarks->isChecked());
    EXPECT_TRUE(w.Chk_Flip_Lanemarks->isChecked());
    for (QCheckBox* box : {w.Chk_Show_lanemarks, w.Chk_Flip_Lanemarks}) QObject::disconnect(box, &QCheckBox::toggled, box, nullptr);
}

// The submenu is offered only with a visible entry: opening "Form" fills it first.
TEST_F(Review_menus, Open_Newest_File_has_its_entries_when_Form_opens) {
    for (const char* name : {"a.kd3", "b.kd3", "c.kd3", "d.kd3", "e.kd3", "f.kd3"}) {
        std::ofstream(heats + "/" + name) << std::string(1048577, 'x');  // the list holds files above 1 MB
        std::filesystem::last_write_time(heats + "/" + name, std::filesystem::file_time_type::clock::now() -
                                                                  std::chrono::minutes(10 - name[0] + 'a'));
    }
    Non_dependant::Write_Ini("Canoe", "last_dir", heats, ini);
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    QMenu* form = w.menu_form.Menu();
    QMetaObject::invokeMethod(form, "aboutToShow");
    std::vector<std::string> shown;
    for (const ui::Menu_item& entry : w.item_Open_Newest)
        if (entry.Visible()) shown.push_back(entry.Caption());
    EXPECT_EQ(shown, (std::vector<std::string>{"f.kd3", "e.kd3", "d.kd3", "c.kd3"}));
    EXPECT_FALSE(w.item_Open_Newest_Root.Menu()->isEmpty());
}

TEST_F(Review_menus, Window_commands) {
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    w.Show();
    QApplication::processEvents();

    // X-Stretch: one check mark, the picture widened by the factor at the same height.
    Display_Width = 300;
    Display_Height = 300;
    w.Item_extension[0].Click();
    const QSize base = w.Picture_large->size();
    for (auto [index, factor] : {std::pair{1, 1.5}, {2, 2.0}, {0, 1.0}}) {
        w.Item_extension[static_cast<size_t>(index)].Click();
        EXPECT_FLOAT_EQ(w.X_Stretch, static_cast<float>(factor));
        EXPECT_EQ(w.Picture_large->width(), static_cast<int>(base.width() * factor));
        EXPECT_EQ(w.Picture_large->height(), base.height());
        for (int i = 0; i < 3; ++i) EXPECT_EQ(w.Item_extension[static_cast<size_t>(i)].Checked(), i == index);
    }

    // "Use this size/position" writes only when it becomes checked.
    w.item_use_size.Click();
    const std::string stored = Non_dependant::Read_Ini("Settings", "lastformpos", ini, "");
    EXPECT_EQ(stored, std::to_string(w.Top()) + "," + std::to_string(w.Left()) + "," + std::to_string(w.Height()));
    w.Move(w.Left() + 300, w.Top());
    w.item_use_size.Click();
    EXPECT_EQ(Non_dependant::Read_Ini("Settings", "lastformpos", ini, ""), stored);

    // "Take max Height": the monitor's top, bottom and height, then the window at its top with its height.
    const QRect monitor = w.screen()->geometry();
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.Menu_items.at("item_take_height").Click();
    EXPECT_EQ(Last(Prompts()), std::to_string(monitor.top()) + "," + std::to_string(monitor.bottom() + 1) + "," +
                                    std::to_string(monitor.height()));

    // "Video Capture" closes the file, hides both windows and shows the console.
    const std::string path = Heat("heat.kd3");
    w.Handle_Open_File(path);
    ASSERT_TRUE(w.Replay_File.File_open());
    int consoles = 0;
    Program_commands::Commands commands;
    commands.Show_capture_console = [&] { ++consoles; };
    Program_commands::Install(commands);
    w.Command_resume_capture->click();
    EXPECT_EQ(consoles, 1);
    EXPECT_FALSE(w.Replay_File.File_open());
    EXPECT_FALSE(w.Visible());
    EXPECT_FALSE(Frm_results::Instance().Visible());
    EXPECT_TRUE(ui::Is_Loaded("Frm_kanot_2"));
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Review_menus, Timing_method_changes_the_shown_time_and_the_ini) {
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    // The first frame 60 ms after the start by its tick, one event (40 ms) by its event count.
    w.Handle_Open_File(Heat("heat.kd3"));
    ASSERT_TRUE(w.Replay_File.File_open());
    w.Set_Slider_Value(5);
    w.Menu_items.at("item_timing_framecount").Click();
    EXPECT_TRUE(w.item_timing_framecount.Checked());
    EXPECT_FALSE(w.item_timing_frametimestamp.Checked());
    EXPECT_EQ(Non_dependant::Read_Ini("Settings", "timing", ini, ""), "framecount");
    const std::string by_count = w.lbl_elapsed_time->text().toStdString();
    w.Menu_items.at("item_timing_frametimestamp").Click();
    EXPECT_FALSE(w.item_timing_framecount.Checked());
    EXPECT_TRUE(w.item_timing_frametimestamp.Checked());
    EXPECT_EQ(Non_dependant::Read_Ini("Settings", "timing", ini, ""), "frametimestamp");
    const std::string by_stamp = w.lbl_elapsed_time->text().toStdString();
    EXPECT_EQ(by_count, " 00:00,12");
    EXPECT_EQ(by_stamp, " 00:00,16");
}

// A click on an option box sets its flag; the release of the mouse redraws with it. A change by key sets
// the flag and shows at the next redraw.
TEST_F(Review_menus, Option_boxes_take_effect_at_the_mouse_release_or_the_next_redraw) {
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    w.Handle_Open_File(Heat("heat.kd3"));
    ASSERT_TRUE(w.Replay_File.File_open());
    // What the redraws lay over the field: the overlay as the last one drew it.
    auto overlay = [] {
        const cDIBSection& o = Overlay_DIB();
        return std::vector<uint8_t>(o.DIBSectionBitsPtr(),
                                    o.DIBSectionBitsPtr() + static_cast<size_t>(o.BytesPerScanLine()) * o.Height());
    };
    auto mouse_click = [](QCheckBox* box) {
        const QPointF at(5, box->height() / 2.0);
        QMouseEvent press(QEvent::MouseButtonPress, at, box->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(box, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, box->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QApplication::sendEvent(box, &release);
    };
    auto key_click = [](QCheckBox* box) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(box, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_Space, Qt::NoModifier, " ");
        QApplication::sendEvent(box, &release);
    };
    struct Row {
        QCheckBox* box;
        bool* flag;
    } rows[] = {{w.Chk_Show_Goalline, &Draw_Goalline}, {w.Chk_Show_lanemarks, &Draw_Lanemarks},
                {w.Chk_Flip_Lanemarks, nullptr}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.box->text().toStdString());
        w.New_Graphics();
        const std::vector<uint8_t> before = overlay();
        const bool was = row.box->isChecked();
        mouse_click(row.box);
        ASSERT_NE(row.box->isChecked(), was);
        if (row.flag) {
            EXPECT_EQ(*row.flag, row.box->isChecked());
        }
        const std::vector<uint8_t> after = overlay();
        EXPECT_NE(after, before);
        // By key: the flag follows at once, the overlay only at the next redraw.
        key_click(row.box);
        ASSERT_EQ(row.box->isChecked(), was);
        if (row.flag) {
            EXPECT_EQ(*row.flag, was);
        }
        EXPECT_EQ(overlay(), after);
        w.New_Graphics();
        EXPECT_EQ(overlay(), before);
    }
    mouse_click(w.Chk_invert_goalline);
    EXPECT_TRUE(Invert_Goalline);
    key_click(w.Chk_invert_goalline);
    EXPECT_FALSE(Invert_Goalline);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// "Update event name" traps its errors in the built program; "Set event" has no trap of its own.
TEST_F(Review_menus, Update_event_name_reports_its_error) {
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    const std::string path = Heat("no_event.kd3");
    {
        // The header without its event name element, renamed in place.
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        std::string head(32016, '\0');
        file.read(head.data(), static_cast<std::streamsize>(head.size()));
        for (size_t at = head.find("event_name>"); at != std::string::npos; at = head.find("event_name>", at))
            head.replace(at, 11, "eventxname>");
        file.seekp(0);
        file.write(head.data(), static_cast<std::streamsize>(head.size()));
    }
    Check_Again(path);
    Is_Compiled = true;
    w.Handle_Open_File(path);
    ASSERT_TRUE(w.Replay_File.File_open());
    reports.clear();
    Test_dialogs::Instance().Answer_Input("Final");
    w.Menu_items.at("item_update_event").Click();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("item_update_event_Click of Form frm_kanot_2: 91", 0), 0u) << reports[0];
    Is_Compiled = false;
    Test_dialogs::Instance().Answer_Input("Final");
    EXPECT_EQ(Error_Of([&] { w.Set_File_Event_name("Event"); }), 91);
    w.Close_File();
}

// A header write that fails (a header without its update date element, which every write stamps) is reported, and
// the change it did not store is not kept in memory either: the window goes on showing what the heat holds.
TEST_F(Review_menus, A_change_whose_header_write_failed_is_not_kept) {
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    const std::string path = Heat("no_update_date.kd3");
    {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        std::string head(32016, '\0');
        file.read(head.data(), static_cast<std::streamsize>(head.size()));
        for (size_t at = head.find("update_date>"); at != std::string::npos; at = head.find("update_date>", at))
            head.replace(at, 12, "updatexdate>");
        file.seekp(0);
        file.write(head.data(), static_cast<std::streamsize>(head.size()));
    }
    Check_Again(path);
    std::ifstream in(path, std::ios::binary);
    const std::vector<char> before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    Is_Compiled = true;
    w.Handle_Open_File(path);
    ASSERT_TRUE(w.Replay_File.File_open());
    reports.clear();
    Test_dialogs::Instance().Answer_Input("HX7");
    w.Menu_items.at("item_set_heat_id").Click();
    Is_Compiled = false;
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("Write_XML_header of Class Module cls_VideoFile_handler: 91", 0), 0u) << reports[0];
    EXPECT_EQ(w.Replay_File.Heat_ID(1), "K1 Final A");
    w.Close_File();
    std::ifstream after(path, std::ios::binary);
    EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(after), std::istreambuf_iterator<char>()), before);
}

// Cancel in "Select Logo file" writes an empty logo, loads it (none) and arranges the column again.
TEST_F(Review_menus, Cancelling_the_logo_choice_switches_it_off_and_arranges_the_column) {
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    QImage logo(120, 60, QImage::Format_RGB32);
    logo.fill(Qt::red);
    const std::string logo_file = folder + "/logo.png";
    ASSERT_TRUE(logo.save(QString::fromStdString(logo_file)));
    Test_dialogs::Instance().Answer_File(logo_file);
    w.Menu_items.at("item_select_logo_file").Click();
    ASSERT_TRUE(w.Picture_logo->isVisibleTo(w.Frame_Controls));
    const int with_logo = w.Frame_Controls->height();
    Test_dialogs::Instance().Answer_File(std::nullopt);
    w.Menu_items.at("item_select_logo_file").Click();
    EXPECT_EQ(Non_dependant::Read_Ini("Canoe", "event_logo", ini, "?"), "?");  // written empty, read as the default
    {
        std::ifstream in(ini);
        const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        EXPECT_NE(text.find("event_logo="), std::string::npos);
        EXPECT_EQ(text.find(logo_file), std::string::npos);
    }
    EXPECT_FALSE(w.Picture_logo->isVisibleTo(w.Frame_Controls));
    EXPECT_EQ(w.Frame_Controls->height(), with_logo - w.Picture_logo->height() - 5);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Review_menus, Heat_data_commands) {
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    Test_dialogs& dialogs = Test_dialogs::Instance();

    // With no file open the header commands say so.
    for (const char* name : {"item_set_heat_id", "item_set_lanenums", "itemLocalheatstart", "item_heat_start",
                             "item_set_event", "item_set_event_name", "item_update_event"}) {
        SCOPED_TRACE(name);
        dialogs.Answer(ui::vbOK);
        w.Menu_items.at(name).Click();
        EXPECT_EQ(Last(Prompts()), "No file open!");
    }

    // The program's event name: Cancel keeps it, an empty answer clears it.
    Event_Name = "Regatta";
    dialogs.Answer_Input("Spring regatta");
    w.Menu_items.at("item_ange_match").Click();
    EXPECT_EQ(Event_Name, "Spring regatta");
    EXPECT_EQ(Non_dependant::Read_Ini("Canoe", "event_name", ini, "?"), "Spring regatta");
    dialogs.Cancel_Input();
    w.Enter_Event_name();
    EXPECT_EQ(Event_Name, "Spring regatta");
    dialogs.Answer_Input("");
    w.Enter_Event_name();
    EXPECT_EQ(Event_Name, "");
    EXPECT_NE(Non_dependant::Read_Ini("Canoe", "event_name", ini, ""), "Spring regatta");

    const std::string path = Heat("heat.kd3");
    w.Handle_Open_File(path);
    ASSERT_TRUE(w.Replay_File.File_open());
    // The header as a fresh store reads it from the file.
    auto reread = [&] {
        auto store = std::make_unique<cls_VideoFile_handler>();
        store->File_name(path);
        store->Open_RGB_File();
        return store;
    };
    struct Event_row {
        const char* item;
        const char* prompt;
    } events[] = {{"item_update_event", "Give event name"}, {"item_set_event", "Event"}, {"item_set_event_name", "Event name?"}};
    for (const Event_row& row : events) {
        SCOPED_TRACE(row.item);
        dialogs.Answer_Input(std::string("Final ") + row.item);
        w.Menu_items.at(row.item).Click();
        EXPECT_EQ(Last(Prompts()), row.prompt);
        EXPECT_EQ(reread()->Event_name(), std::string("Final ") + row.item);
        dialogs.Cancel_Input();
        w.Menu_items.at(row.item).Click();
        EXPECT_EQ(reread()->Event_name(), std::string("Final ") + row.item);
    }
    dialogs.Answer_Input("");
    w.Menu_items.at("item_set_event").Click();
    EXPECT_EQ(reread()->Event_name(), "");

    dialogs.Answer_Input("K2 Heat 3");
    w.Menu_items.at("item_set_heat_id").Click();
    EXPECT_EQ(reread()->Heat_ID(1), "K2 Heat 3");
    dialogs.Cancel_Input();
    w.Menu_items.at("item_set_heat_id").Click();
    EXPECT_EQ(reread()->Heat_ID(1), "K2 Heat 3");

    dialogs.Answer_Input("6");
    w.Menu_items.at("item_set_lanenums").Click();
    EXPECT_EQ(reread()->Lane_count(), 6);
    dialogs.Answer_Input("-1");
    w.Menu_items.at("item_set_lanenums").Click();
    EXPECT_EQ(reread()->Lane_count(), -1);
    for (const char* bad : {"six", "2.5", "-40000", "40000", ""}) {
        SCOPED_TRACE(bad);
        dialogs.Answer_Input(bad);
        dialogs.Answer(ui::vbOK);
        w.Menu_items.at("item_set_lanenums").Click();
        EXPECT_EQ(Last(Prompts()),
                  std::string("\"") + bad + "\" is no number of lanes. Enter a whole number from -32768 to 32767.");
        EXPECT_EQ(reread()->Lane_count(), -1);
    }
    dialogs.Cancel_Input();
    w.Menu_items.at("item_set_lanenums").Click();
    EXPECT_EQ(reread()->Lane_count(), -1);

    w.Menu_items.at("itemLocalheatstart").Click();
    EXPECT_EQ(reread()->Start_local_Mill_Time(1), 38793000);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// A heat opened for reading (its file read-only, or written by a later version of the program): every
// command that would rewrite its header says plainly and once that nothing is stored, never with a fault report,
// and the file keeps every byte.
TEST_F(Review_menus, Heat_data_commands_on_a_heat_opened_for_reading_refuse_plainly) {
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    Test_dialogs& dialogs = Test_dialogs::Instance();
    Is_Compiled = true;
    for (const bool later : {false, true}) {
        SCOPED_TRACE(later ? "written by a later version" : "a read-only file");
        const std::string path = Heat(later ? "later.kd3" : "read-only.kd3");
        Make_Heat_Read_Only(path, later);
        std::ifstream in(path, std::ios::binary);
        const std::vector<char> before{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        if (later) dialogs.Answer(ui::vbOK);  // this version opens it for reading only
        w.Handle_Open_File(path);
        ASSERT_TRUE(w.Replay_File.File_open());
        ASSERT_TRUE(w.Replay_File.Read_only());
        const std::string document = w.Replay_File.XML_Header_string();
        const std::string why = later ? "was written by a later version of the program" : " is read-only.";
        for (const char* item : {"item_set_event", "item_set_event_name", "item_update_event", "item_set_heat_id",
                                 "item_set_lanenums", "itemLocalheatstart", "item_heat_start", "item_rot_true"}) {
            SCOPED_TRACE(item);
            const std::string_view name(item);
            if (name.find("event") != std::string_view::npos || name == "item_set_heat_id") dialogs.Answer_Input("Final");
            if (name == "item_set_lanenums") dialogs.Answer_Input("5");
            // Told once: a second box would find no answer.
            dialogs.Answer(ui::vbOK);
            w.Menu_items.at(item).Click();
            const std::string told = Last(Prompts());
            EXPECT_NE(told.find(why), std::string::npos) << told;
            EXPECT_TRUE(told.ends_with(" Nothing is stored in it.")) << told;
            // Nor is it kept in memory, where a later step would show or store it.
            EXPECT_TRUE(w.Replay_File.XML_Header_string() == document) << "the refused change stays in memory";
        }
        w.item_close_Click();
        std::ifstream after(path, std::ios::binary);
        EXPECT_EQ(std::vector<char>(std::istreambuf_iterator<char>(after), std::istreambuf_iterator<char>()), before);
    }
    Is_Compiled = false;
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Review_menus, Developer_commands) {
    Frm_kanot_2& w = Frm_kanot_2::Instance();
    Test_dialogs& dialogs = Test_dialogs::Instance();

    // Test Copy: no destination folder, then the last heat copied into it.
    Capture_Folders[1] = "";
    dialogs.Answer(ui::vbOK);
    w.Menu_items.at("item_test_copy").Click();
    EXPECT_EQ(Last(Prompts()), "Can't find destination folder for file copy!");
    const std::string copies = Test_folder() + "/copies";
    std::filesystem::create_directories(copies);
    Capture_Folders[1] = copies;
    Last_Captured_File = Heat("last.kd3");
    w.File_Copy();
    EXPECT_EQ(std::filesystem::file_size(copies + "/last.kd3"), std::filesystem::file_size(Last_Captured_File));
    Last_Captured_File = heats + "/gone.kd3";
    dialogs.Answer(ui::vbOK);
    w.File_Copy();
    EXPECT_EQ(Last(Prompts()), "Copy Failed");

    // Rename ini file: every "ini" of the file's name becomes "inx"; the folders stay where they are.
    const std::string saved = Ini_file_path;
    const std::string settings = folder + "/minimal";
    std::filesystem::create_directories(settings);
    Ini_file_path = settings + "/mini.ini";
    std::ofstream(Ini_file_path) << "[Canoe]\r\n";
    w.Menu_items.at("item_rename_ini").Click();
    EXPECT_TRUE(std::filesystem::exists(settings + "/minx.inx"));
    EXPECT_FALSE(std::filesystem::exists(settings + "/mini.ini"));
    Ini_file_path = saved;

    // printer test: its page goes under the test's title; the application's own title comes back after it.
    Application_Title = "Heat 3 Results";
    dialogs.Answer(ui::vbOK);
    w.Menu_items.at("item_printer_test").Click();
    EXPECT_NE(Last(Prompts()).find("Print_test a very long document name shall be tested here "), std::string::npos);
    EXPECT_EQ(Application_Title, App_Title);

    // The frame export's save step: the shown picture, at its size, in a folder made for it. It survives a
    // power cut: the folder made is synced in its own, and the picture's folder once it holds the picture.
    const std::string jpg = folder + "/kanottest/Heat3_0012.jpg";
    std::vector<std::string> synced;
    fs::Set_Folder_Sync_Hook([&](const std::string& synced_folder) {
        synced.push_back(synced_folder + (std::filesystem::exists(jpg) ? ": saved" : ": not yet"));
        return 0;
    });
    w.Save_Jpeg(jpg);
    fs::Set_Folder_Sync_Hook(nullptr);
    EXPECT_EQ(synced, (std::vector<std::string>{folder + ": not yet", folder + "/kanottest: saved"}));
    std::ifstream saved_jpg(jpg, std::ios::binary);
    const std::vector<uint8_t> stream((std::istreambuf_iterator<char>(saved_jpg)), std::istreambuf_iterator<char>());
    jpeg::Stream_info info;
    ASSERT_EQ(jpeg::Read_Header(stream.data(), stream.size(), info), 0);
    EXPECT_EQ(info.width, w.Picture_large->width());
    EXPECT_EQ(info.height, w.Picture_large->height());

    // Check marks that the window reads.
    w.Menu_items.at("item_check_timing").Click();
    EXPECT_TRUE(w.Check_Timing);
    w.Menu_items.at("item_check_timing").Click();
    EXPECT_FALSE(w.Check_Timing);

    w.Menu_items.at("item_hide_large_icture").Click();
    EXPECT_FALSE(w.Picture_large->isVisibleTo(&w));
    w.Menu_items.at("item_hide_large_icture").Click();
    EXPECT_TRUE(w.Picture_large->isVisibleTo(&w));

    w.Menu_items.at("item_display_positions").Click();
    EXPECT_EQ(w.Caption(), "me.top: " + std::to_string(w.Top()) + " me.left: " + std::to_string(w.Left()));

    dialogs.Answer(ui::vbOK);
    w.Menu_items.at("item_computer_model").Click();
    EXPECT_EQ(Last(Prompts()).rfind("Computer model : ", 0), 0u);
    EXPECT_NE(Last(Prompts()).find("\r\nOS_version_WMI : "), std::string::npos);
    EXPECT_NE(Last(Prompts()).find("\r\nGetManufacturer : "), std::string::npos);

    dialogs.Answer(ui::vbOK);
    w.Menu_items.at("item_sizes").Click();
    EXPECT_EQ(vb::Split(Last(Prompts()), "\r\n").size(), 7u);

    // The diagnostic windows: the clock calibration and the frame export open; the timing report needs a file.
    w.Menu_items.at("item_calibrate").Click();
    EXPECT_TRUE(ui::Is_Loaded("Form_calibrate") && Form_calibrate::Instance().isVisible());
    w.Menu_items.at("item_export_form").Click();
    EXPECT_TRUE(ui::Is_Loaded("Frm_export") && Frm_export::Instance().isVisible());
    w.Menu_items.at("item_timing_analyze").Click();
    EXPECT_FALSE(ui::Is_Loaded("Form_KD3_Timing"));

    // Without a heat the header's commands ask the store as they would with one, with no "No file open!"
    // of the window's own: the report's empty comment reaches the error report, and the empty header is
    // dumped; the program goes on.
    const size_t reports_before = reports.size();
    w.Menu_items.at("item_display_jpeg_bench").Click();
    ASSERT_EQ(reports.size(), reports_before + 1);
    EXPECT_EQ(reports.back().rfind("Event loop: 91", 0), 0u) << reports.back();
    // The dump goes beside the program: this program run from a folder of the test's.
    const std::string program_folder = Test_folder() + "/program";
    std::filesystem::create_directory(program_folder);
    const Program_copy program(program_folder);
    EXPECT_EQ(program.Run("Review_menus.DISABLED_The_header_dump_without_a_heat"), 0);
    EXPECT_TRUE(std::filesystem::exists(program_folder + "/xmldump.xml"));
    reports.resize(reports_before);

    // The doors into the error report: none ends the program.
    w.Menu_items.at("item_misbehave").Click();
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("item_misbehave_Click of Form frm_kanot_2: 11", 0), 0u);
    EXPECT_TRUE(reports.size() == 1);
}

// Run by Developer_commands from a program of its own.
TEST_F(Review_menus, DISABLED_The_header_dump_without_a_heat) {
    const std::string program_folder = std::filesystem::read_symlink("/proc/self/exe").parent_path().string();
    Test_dialogs::Instance().Answer(ui::vbOK);
    Frm_kanot_2::Instance().Menu_items.at("item_dump_xml_header").Click();
    EXPECT_EQ(Last(Prompts()), "XML header dumped to: " + program_folder + "/xmldump.xml");
    EXPECT_TRUE(reports.empty()) << reports.front();
}

}  // namespace
