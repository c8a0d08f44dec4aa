// The capture console's window: the slot chosen by presses, the finish of a slot, the file-size text,
// the running arm, and the place and commands it comes up with.
#include "Checked_items.h"
#include "Heat_console_fixture.h"
#include "Trapped_reports.h"
#include "capture/Frm_fullscreen.h"
#include "platform/gdi/Device_context.h"
#include "platform/gdi/Gdi_draw.h"
#include "platform/ui/Picture_box.h"
#include "platform/ui/Screen.h"
#include "review/Module_Vantorel_overlay.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLayout>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QTime>

#include <algorithm>
#include <set>

namespace {

void Mouse(QWidget* target, QEvent::Type type, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    const QPointF at(2, 2);
    QMouseEvent event(type, at, target->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(target, &event);
}

// The colours drawn in a picture box.
std::set<gdi::COLORREF> Colours(ui::Picture_box& box) {
    std::set<gdi::COLORREF> seen;
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x) seen.insert(gdi::GetPixel(box.hDC(), x, y));
    return seen;
}

}  // namespace

TEST_F(Heat_console, Presses_on_a_slot_choose_it_and_a_ctrl_click_on_its_start_mark_moves_the_start_alone) {
    Form_capture_multi_file& c = Form_capture_multi_file::Instance();
    c.Show();
    enum Kind { press, click };
    struct Row {
        const char* what;
        QWidget* target;
        Kind kind;
        Qt::KeyboardModifiers modifiers;
        int16_t capture, start;  // the slots chosen afterwards
    };
    const Row rows[] = {
        {"heat ID box", c.Text_Heat_ID[1], press, Qt::NoModifier, 1, 1},
        {"a caption inside the frame", c.Lbl_file_size[2], press, Qt::NoModifier, 2, 2},
        {"elapsed time", c.Label_heat_time[0], press, Qt::NoModifier, 0, 0},
        {"the frame", c.Frame_capture[1], press, Qt::NoModifier, 1, 1},
        {"file name", c.Label_filename[2], click, Qt::NoModifier, 2, 2},
        {"capture mark", c.Label_active_capture[0], click, Qt::NoModifier, 0, 0},
        {"start mark with Ctrl", c.Label_active_start[2], click, Qt::ControlModifier, 0, 2},
        {"start mark without Ctrl", c.Label_active_start[1], click, Qt::NoModifier, 0, 2},
        {"the marks' frame", c.Frame_active[1], click, Qt::NoModifier, 0, 2},
        {"file name pressed only", c.Label_filename[1], press, Qt::NoModifier, 0, 2},
        {"Finish pressed", c.Command_Finish[1], press, Qt::NoModifier, 0, 2},
        {"New file pressed", c.Command_newFile[1], press, Qt::NoModifier, 1, 1},
    };
    for (const Row& r : rows) {
        Mouse(r.target, QEvent::MouseButtonPress, r.modifiers);
        if (r.kind == click) Mouse(r.target, QEvent::MouseButtonRelease, r.modifiers);
        EXPECT_EQ(c.Capture_Heat(), r.capture) << r.what;
        EXPECT_EQ(c.Start_Heat(), r.start) << r.what;
    }
    EXPECT_EQ(c.Label_active_start[1]->styleSheet(), "background-color: rgb(255, 0, 0)");
    EXPECT_EQ(c.Label_active_start[2]->styleSheet(), "");
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
}

// The file size in the operator's decimal separator; Clear_Heat finishes a slot and notes a file above
// 1 MB as the last captured one.
TEST_F(Heat_console, File_size_text_and_the_finish_of_a_slot) {
    Form_capture_multi_file& c = Form_capture_multi_file::Instance();
    c.Text_Heat_ID[1]->setText("12");
    c.Command_newFile_Click(1);
    ASSERT_TRUE(Done(c));
    ASSERT_EQ(c.State(1), Form_capture_multi_file::Slot_state::Initiated);
    const std::string path = c.File_path(1);
    const QLocale before;
    struct Row {
        QLocale locale;
        uint64_t bytes;
        const char* shown;
    };
    const Row rows[] = {{QLocale(QLocale::Swedish, QLocale::Sweden), 11744052, "0/11,2MB"},
                        {QLocale(QLocale::English, QLocale::UnitedStates), 11744052, "0/11.2MB"},
                        {QLocale(QLocale::Swedish, QLocale::Sweden), 4194304, "0/4MB"},
                        {QLocale(QLocale::English, QLocale::UnitedStates), 1048577 * 1200ULL, "0/1200MB"}};
    for (const Row& r : rows) {
        QLocale::setDefault(r.locale);
        std::filesystem::resize_file(path, r.bytes);
        c.Update_File_Size(1);
        EXPECT_EQ(c.Label_file_size[1]->text().toStdString(), r.shown);
    }
    QLocale::setDefault(before);
    EXPECT_EQ(c.Label_file_size[0]->text(), "0 MB");

    std::filesystem::resize_file(path, 1048577);
    Last_Captured_File.clear();
    c.Clear_Heat(1);
    EXPECT_EQ(c.State(1), Form_capture_multi_file::Slot_state::Finished);
    EXPECT_EQ(c.Label_filename[1]->text().toStdString(), path + " finished");
    EXPECT_EQ(Non_dependant::Read_Ini("active_heats", "Heat1", Ini_file_path, ""), path + " finished");
    EXPECT_EQ(Last_Captured_File, path);
    c.Clear_Heat(1);  // the caption is not extended twice
    EXPECT_EQ(c.Label_filename[1]->text().toStdString(), path + " finished");
    c.Clear_Heat(2);  // an empty slot keeps an empty caption
    EXPECT_EQ(c.State(2), Form_capture_multi_file::Slot_state::Empty);
    EXPECT_EQ(c.Label_filename[2]->text(), "");
}

TEST_F(Heat_console, The_running_arm_is_red_while_a_segment_is_open_and_blue_otherwise) {
    Form_capture_multi_file& c = Running_Console();
    ui::Picture_box& arm = *c.Picture_HDMI_arm;
    const gdi::COLORREF red = 255, blue = 0xFF0000;
    c.HDMI_event();
    EXPECT_TRUE(Colours(arm).count(blue));
    EXPECT_FALSE(Colours(arm).count(red));
    New_Started_Heat(c, 0, "4");
    c.Handle_Capture_Start(0);
    c.HDMI_event();
    EXPECT_TRUE(Colours(arm).count(red));
    EXPECT_FALSE(Colours(arm).count(blue));
    c.Handle_Capture_End();
    ASSERT_TRUE(Done(c));
    // Not drawn while the review window is shown.
    review_shown_ = true;
    arm.Cls();
    c.HDMI_event();
    EXPECT_EQ(Colours(arm), std::set<gdi::COLORREF>{0xFFFFFF});
}

// At its load the console takes its stored left and top, has no Close command, and shows the debug menu
// and the circle in a development run; at its unload it stores its place with no size.
TEST_F(Heat_console, The_console_comes_back_where_it_was_left_and_has_no_close_command) {
    const bool compiled = Is_Compiled;
    for (bool development : {false, true}) {
        Is_Compiled = !development;
        Non_dependant::Write_Ini("windowpos", "Form_capture_multi_file", "1500,900,0,0", Ini_file_path);
        Draw_Goalline = false;
        Form_capture_multi_file& c = Form_capture_multi_file::Instance();
        c.Show();
        EXPECT_EQ(c.Left(), 1500);
        EXPECT_EQ(c.Top(), 900);
        EXPECT_TRUE(Draw_Goalline);
        // The window manager is told the frame's buttons one by one, Close not among them: without the
        // customize hint it would draw them all, Close too.
        const Qt::WindowFlags flags = c.windowFlags();
        EXPECT_FALSE(flags.testFlag(Qt::WindowCloseButtonHint));
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        for (Qt::WindowType kept : {Qt::WindowTitleHint, Qt::WindowSystemMenuHint, Qt::WindowMinimizeButtonHint})
            EXPECT_TRUE(flags.testFlag(kept)) << kept;
        EXPECT_EQ(c.menu_debug->menuAction()->isVisible(), development);
        EXPECT_EQ(c.Shape_circle->isVisible(), development);
        c.Move(3000, 1200);
        EXPECT_TRUE(c.Unload());
        EXPECT_EQ(Non_dependant::Read_Ini("windowpos", "Form_capture_multi_file", Ini_file_path, ""), "3000,1200,0,0");
    }
    Is_Compiled = compiled;
}

// The window's controls at their places in its client area: the three heats are full-width rows, the
// event name below the capture folder, the control box's panel with its switches and lamp.
TEST_F(Heat_console, Controls_stand_at_their_places_and_the_heats_are_stacked_rows) {
    Form_capture_multi_file& c = Form_capture_multi_file::Instance();
    const int tx = ui::Twips_Per_Pixel_X(), ty = ui::Twips_Per_Pixel_Y();
    auto frame_of = [](QWidget* w) { return w->parentWidget(); };
    struct Row {
        const char* name;
        QWidget* control;
        int32_t left, top, width, height;
    } rows[] = {
        {"Capture folder", frame_of(c.Lbl_capture_folder), 120, 0, 8655, 735},
        {"Lbl_capture_folder", c.Lbl_capture_folder, 120, 240, 8295, 375},
        {"Frame_camera_monitor", c.Frame_camera_monitor, 8880, 120, 1935, 1575},
        {"Picture_HDMI_arm", c.Picture_HDMI_arm, 360, 360, 1215, 1095},
        {"Command_Capture", c.Command_Capture, 11040, 120, 1575, 495},
        {"Frame_event_name", c.Frame_event_name, 120, 840, 5775, 855},
        {"Text_Event_name", c.Text_Event_name, 120, 240, 5415, 420},
        {"Frame_PC_time", c.Frame_PC_time, 7200, 960, 1455, 735},
        {"Label_PC_Time", c.Label_PC_Time, 200, 240, 1100, 420},
        {"Heat A", c.Frame_capture[0], 120, 2040, 12495, 1935},
        {"Heat B", c.Frame_capture[1], 120, 4200, 12495, 1935},
        {"Heat C", c.Frame_capture[2], 120, 6360, 12495, 1935},
        {"Frame_Control_box", c.Frame_Control_box, 2880, 8640, 7335, 1095},
        {"Label_remote", c.Label_remote, 120, 240, 855, 255},
        {"Picture_LED", c.Picture_LED, 240, 600, 255, 255},
        {"Frame_toggle(0)", c.Frame_toggle[0], 1440, 240, 375, 735},
        {"Frame_toggle(1)", c.Frame_toggle[1], 4560, 240, 375, 735},
        {"Shape_Button(0)", c.Shape_Button[0], 2880, 360, 375, 375},
        {"Label_cb_version", c.Label_cb_version, 2040, 800, 2295, 255},
        {"Label_attached", c.Label_attached, 5160, 360, 1935, 255},
        {"Label_serial", c.Label_serial, 5160, 600, 1935, 255},
    };
    for (const Row& r : rows)
        EXPECT_EQ(r.control->geometry(), QRect(r.left / tx, r.top / ty, r.width / tx, r.height / ty)) << r.name;
    EXPECT_EQ(frame_of(c.Lbl_capture_folder)->parentWidget(), c.Frame_event_name->parentWidget());
    EXPECT_EQ(c.Frame_capture[0]->parentWidget()->size(), QSize(12825 / tx, 10005 / ty));
}

// The PC clock shows every time of day whole in its label: no hour or minute digit is cut at its edges.
TEST_F(Heat_console, The_clock_shows_every_time_of_day_whole_in_its_label) {
    Form_capture_multi_file& c = Form_capture_multi_file::Instance();
    c.Label_PC_Time->ensurePolished();
    const QFontMetrics metrics(c.Label_PC_Time->font());
    const QRect room = c.Label_PC_Time->contentsRect();
    int widest = 0;
    for (int hour = 0; hour < 24; ++hour)
        for (int minute = 0; minute < 60; ++minute)
            widest = std::max(widest, metrics.horizontalAdvance(QTime(hour, minute).toString("HH:mm")));
    EXPECT_LE(widest, room.width());
    EXPECT_LE(metrics.height(), room.height());
    EXPECT_FALSE(c.Label_PC_Time->wordWrap());
}

// While the program exits, the load sets the developer menu and the circle and stops there: no folder,
// no event name, no slot captions or sizes, no selection, no overlay switches, no timer and no box.
TEST_F(Heat_console, A_load_while_the_program_exits_sets_the_developer_menu_and_nothing_else) {
    const bool compiled = Is_Compiled;
    Non_dependant::Write_Ini("Canoe", "save_folder1", Test_folder(), Ini_file_path);
    Draw_Lanemarks = false;
    Draw_Goalline = false;
    Is_Compiled = false;
    Is_Exiting = true;
    Form_capture_multi_file& c = Form_capture_multi_file::Instance();
    Is_Exiting = false;
    Is_Compiled = compiled;
    EXPECT_TRUE(c.menu_debug->menuAction()->isVisible());
    EXPECT_TRUE(c.Shape_circle->isVisibleTo(&c));
    EXPECT_EQ(c.Lbl_capture_folder->text(), "");
    EXPECT_EQ(c.Text_Event_name->text(), "");
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(c.Frame_capture[i]->title(), "Heat A");
        EXPECT_EQ(c.Label_file_size[i]->text(), "999/11,2 mb");
        EXPECT_FALSE(c.Label_active_start[i]->styleSheet().contains("255, 0, 0")) << i;
    }
    EXPECT_FALSE(Draw_Lanemarks);
    EXPECT_FALSE(Draw_Goalline);
    EXPECT_FALSE(c.Timer1->isActive());
    EXPECT_EQ(c.obj_phidget(), nullptr);
    ui::Destroy_All_Forms();
    // The same load in an ordinary run fills them all.
    Form_capture_multi_file& again = Form_capture_multi_file::Instance();
    EXPECT_EQ(again.Lbl_capture_folder->text().toStdString(), Test_folder());
    EXPECT_EQ(again.Frame_capture[2]->title(), "Heat C");
    EXPECT_EQ(again.Label_file_size[2]->text(), "0 MB");
    EXPECT_TRUE(Draw_Lanemarks && Draw_Goalline);
    EXPECT_TRUE(again.Timer1->isActive());
    EXPECT_NE(again.obj_phidget(), nullptr);
}

// A notice under the heats (a full disk, frames held back) never moves or shrinks Capture: a press where
// it always was still records.
TEST_F(Heat_console, Capture_keeps_its_place_and_size_whatever_notice_shows) {
    Form_capture_multi_file& c = Running_Console();
    QCoreApplication::processEvents();
    const QRect alone = c.Command_Capture->geometry();
    const QPoint on_window = c.Command_Capture->mapTo(&c, QPoint(0, 0));
    EXPECT_EQ(alone.size(), QSize(1575 / ui::Twips_Per_Pixel_X(), 495 / ui::Twips_Per_Pixel_Y()));
    for (const char* notice : {"Heat A: the disk takes no more frames: 1234 frames not recorded. Free space, then "
                               "press Capture again.",
                               "Recording paused while the review window is shown: 12 frames not recorded", ""}) {
        c.Label_paused->setText(notice);
        c.Label_paused->setVisible(*notice != '\0');
        QCoreApplication::processEvents();
        c.layout()->activate();
        EXPECT_EQ(c.Command_Capture->geometry().size(), alone.size()) << notice;
        EXPECT_EQ(c.Command_Capture->mapTo(&c, QPoint(0, 0)), on_window) << notice;
    }
}

// The frame-rate label is hidden until a rate above 0 comes, blue up to 27 and red above; a rate of 0 or
// below keeps what it showed.
TEST_F(Heat_console, The_running_rate_shows_from_its_first_rate_above_zero_and_keeps_it_at_zero) {
    Form_capture_multi_file& c = Form_capture_multi_file::Instance();
    c.Show();
    const QString blue = "color: rgb(0, 0, 255)", red = "color: rgb(255, 0, 0)";
    struct Row {
        int16_t fps;
        bool visible;
        const char* text;
        QString colour;
    } rows[] = {
        {0, false, "50 f/s", ""}, {-3, false, "50 f/s", ""}, {25, true, "25 f/s", blue}, {28, true, "28 f/s", red},
        {27, true, "27 f/s", blue}, {0, true, "27 f/s", blue},  {-1, true, "27 f/s", blue},
    };
    for (const Row& row : rows) {
        c.Show_Running_Fps(row.fps);
        EXPECT_EQ(c.Label_running_FPS->isVisibleTo(&c), row.visible) << row.fps;
        EXPECT_EQ(c.Label_running_FPS->text(), row.text) << row.fps;
        if (row.visible) {
            EXPECT_EQ(c.Label_running_FPS->styleSheet(), row.colour) << row.fps;
        }
    }
}

// Every item of the console's menus is the member of its name, in its menu, with its caption and key.
TEST_F(Heat_console, Each_menu_item_is_its_own_member_with_its_caption_and_key) {
    Form_capture_multi_file& c = Form_capture_multi_file::Instance();
    const auto menu_of = [](QAction* item) { return qobject_cast<QMenu*>(item->parent()); };
    struct Row {
        QAction* item;
        const char* menu;
        const char* caption;
        const char* key;
        bool checkable;
    } rows[] = {
        {c.item_preview, "Form", "Video preview", "Ctrl+V", true},
        {c.item_test_control_box, "Form", "Test Control Box", "Ctrl+B", true},
        {c.item_view_last, "Form", "View last Finished heat", "Ctrl+L", false},
        {c.item_select_video, "Form", "Select Video Source", "", false},
        {c.item_exit, "Form", "Exit", "Ctrl+X", false},
        {c.item_allow_preview, "Settings", "Allow preview while capturing", "", true},
        {c.item_HDMI_performance, "Diagnostics", "HDMI Performance", "Ctrl+H", true},
        {c.item_stop_camera, "Specials", "Pause camera", "", false},
        {c.item_timing_correction, "Specials", "Timing correction", "", false},
        {c.item_about, "Help", "About", "", false},
        {c.item_measured_fps, "Debug", "Measured FPS", "", false},
        {c.Item_pausecam, "Debug", "Pause camera", "Ctrl+P", true},
        {c.item_direct_compress, "Debug", "Direct Compress", "Ctrl+D", true},
        {c.item_direct_write_compressed, "Debug", "Direct write compressed", "", false},
        {c.item_direct_compress_results, "Debug", "Direct compress results", "", false},
        {c.item_debug_form, "Debug", "Debug_form", "", true},
        {c.item_my_size, "Debug", "Show my size", "", false},
        {c.item_playpop, "Debug", "Playpop", "", false},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.item, nullptr) << row.caption;
        ASSERT_NE(menu_of(row.item), nullptr) << row.caption;
        EXPECT_EQ(menu_of(row.item)->title(), row.menu) << row.caption;
        EXPECT_EQ(row.item->text(), row.caption);
        EXPECT_EQ(row.item->shortcut(), QKeySequence(row.key)) << row.caption;
        EXPECT_EQ(row.item->isCheckable(), row.checkable) << row.caption;
        EXPECT_FALSE(row.item->isChecked()) << row.caption;
    }
    // "Direct write compressed" does nothing; "Measured FPS" shows the number alone.
    c.item_direct_write_compressed->trigger();
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    Test_dialogs::Instance().Answer(ui::vbOK);
    c.item_measured_fps->trigger();
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), std::vector<std::string>{"0"});
}

// The unload lets go of the camera and of the capture file stores: a store used after it is error 91,
// never freed memory.
TEST_F(Heat_console, The_unload_releases_the_camera_and_the_stores) {
    Form_capture_multi_file& console = Running_Console();
    const int32_t devices = cls_Capture_HDMI::Cls_Capture_Counter;
    console.Unload();
    EXPECT_EQ(cls_Capture_HDMI::Cls_Capture_Counter, devices - 1);
    try {
        console.Recorder().Store(0);
        ADD_FAILURE() << "a released store was used";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), vb::Err_Object_Not_Set);
    }
}

// A segment still open when the console unloads (the program exits while Capture is held) is ended first:
// the heat's header counts it, its frames and its last capture time.
TEST_F(Heat_console, An_unload_during_a_segment_ends_it_and_stores_its_last_capture_time) {
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "6");
    const std::string path = console.File_path(0);
    console.Handle_Capture_Start(0);
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 4; }));
    console.Unload();
    const Read_back r = Read(path);
    EXPECT_EQ(r.segments, 1);
    EXPECT_GE(r.frames, 4);
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    EXPECT_NE(store.Last_Capture_time(), "");
    store.Close_File();
}

// Unless previews are allowed while capturing, New file hides the live preview before anything else
// (also when it is refused) and Start hides it once the slot is known not started (also when the start is
// refused later); a start refused as already started leaves it shown.
TEST_F(Heat_console, New_file_and_start_hide_the_live_preview_first) {
    Form_capture_multi_file& console = Running_Console();
    auto preview_shown = [&] {
        console.item_preview->trigger();
        ASSERT_TRUE(console.item_preview->isChecked());
        ASSERT_TRUE(Frm_fullscreen::Instance().Visible());
    };
    preview_shown();
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Command_newFile_Click(0);  // no heat ID
    EXPECT_EQ(Last(Test_dialogs::Instance().Shown_Prompts()), "No Heat ID given!");
    EXPECT_FALSE(Frm_fullscreen::Instance().Visible());
    EXPECT_FALSE(console.item_preview->isChecked());

    console.Text_Heat_ID[0]->setText("4");
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Initiated);
    preview_shown();
    std::filesystem::rename(console.File_path(0), console.File_path(0) + ".away");
    Test_dialogs::Instance().Answer(ui::vbOK);
    ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(Last(Test_dialogs::Instance().Shown_Prompts()),
              "Heat A was not started. Can't find file " + console.File_path(0) + "!");
    EXPECT_FALSE(Frm_fullscreen::Instance().Visible());
    // The sound and the JPEG limit come before the file is looked for; the slot is not started, so once
    // the file is back the next Start starts it instead of refusing it as started.
    EXPECT_GT(console.obj_Capture_HDMI()->JPG_Compression_Threshold(), 0);
    EXPECT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Initiated);
    std::filesystem::rename(console.File_path(0) + ".away", console.File_path(0));
    ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Started);

    preview_shown();
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Start_Event(0);
    EXPECT_EQ(Last(Test_dialogs::Instance().Shown_Prompts()), "Heat A already started! (m1)");
    EXPECT_TRUE(Frm_fullscreen::Instance().Visible());
    console.item_allow_preview->setChecked(true);
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Command_newFile_Click(1);  // no heat ID
    EXPECT_TRUE(Frm_fullscreen::Instance().Visible());
}

// The live preview is painted on every second frame handled while it is shown; frames handled while it is
// hidden do not count.
TEST_F(Heat_console, The_preview_paints_every_second_frame_it_is_shown_for) {
    Display_Width = 120;
    Display_Height = 200;
    Form_capture_multi_file& console = Running_Console();
    Frm_fullscreen& preview = Frm_fullscreen::Instance();
    ASSERT_FALSE(preview.Visible());
    // Each painted frame runs the window messages, where the running camera's next frame would be
    // handled within it: the camera stops, so only the frames handed over here are counted.
    console.Item_pausecam->trigger();
    QCoreApplication::processEvents();
    for (int i = 0; i < 3; ++i) console.HDMI_event();
    console.do_Preview();
    constexpr gdi::COLORREF marker = 0x123456;
    auto painted = [&] {
        gdi::SetPixel(preview.Picture_preview->hDC(), 1, 1, marker);
        EXPECT_EQ(gdi::GetPixel(preview.Picture_preview->hDC(), 1, 1), marker);
        console.HDMI_event();
        return gdi::GetPixel(preview.Picture_preview->hDC(), 1, 1) != marker;
    };
    EXPECT_FALSE(painted());
    EXPECT_TRUE(painted());
    EXPECT_FALSE(painted());
    EXPECT_TRUE(painted());
}

// A started heat whose file has gone is not recorded into nothing: the capture start says so in one plain
// message, never the program-fault report, keeps it in the event log and opens no segment.
TEST_F(Heat_console, A_capture_start_on_a_file_that_is_gone_is_refused_and_opens_no_segment) {
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "5");
    const std::string path = console.File_path(0);
    std::filesystem::rename(path, path + ".away");
    {
        const Trapped_reports reports;
        Test_dialogs::Instance().Answer(ui::vbOK);
        console.Handle_Capture_Start(0);
        EXPECT_TRUE(reports.list.empty()) << reports.list.front();
    }
    const std::string told = "The capture file of Heat A cannot be opened for recording. Can't find file " + path + "!";
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), std::vector<std::string>{told});
    std::ifstream log(AppData_Folder + "/Vantorel_eventlog.txt");
    const std::string logged((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(logged.find(" " + told), std::string::npos) << logged;
    EXPECT_FALSE(console.Recorder().Segment_Open());
    EXPECT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Started);
    std::filesystem::rename(path + ".away", path);
}
