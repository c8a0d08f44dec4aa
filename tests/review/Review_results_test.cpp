// Results given in the review window by keys, presses on the picture and the "Result" menu, kept in the
// heat's file and shown in the results window's rows.
#include "Checked_items.h"
#include "Heat_fixture.h"
#include "Other_program.h"
#include "Review_fixture.h"
#include "Test_dialogs.h"
#include "imaging/cDIBSection.h"
#include "platform/gdi/Gdi_draw.h"
#include "platform/gdi/Gdi_objects.h"
#include "platform/ui/Picture_box.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_text.h"
#include "platform/ui/Screen.h"
#include "results/Frm_results.h"
#include "review/Frm_kanot_2.h"
#include "review/Module_Vantorel_course.h"
#include "review/Module_Vantorel_results.h"
#include "review/Module_Vantorel_results_windows.h"
#include "shell/Module_Vantorel.h"
#include "store/Binary_file.h"
#include "store/Kd3_format.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QKeyEvent>
#include <QPixmap>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QSlider>
#include <QTimer>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace Module_Vantorel;

using Row = std::array<std::string, 4>;

class Review_results : public Review_fixture {
protected:
    void SetUp() override {
        Review_fixture::SetUp();
        Vantorel_Mode = true;
    }
    void TearDown() override {
        Window().Close_File();
        Window().View_Scale = 0;
        Window().X_Stretch = 1;
        Window().Zoom_Mode = false;
        Vantorel_Mode = false;
        Is_Compiled = false;
        Review_fixture::TearDown();
    }

    Frm_kanot_2& Window() { return Frm_kanot_2::Instance(); }
    Frm_results& Results() { return Frm_results::Instance(); }
    std::string Heat(const std::string& name, Heat_layout layout = {}) {
        if (layout.frames.empty()) layout.frames = Regular_Frames(36, layout.start_tick, layout.start_events);
        const std::string path = heats + "/" + name;
        Write_Heat(path, layout);
        return path;
    }
    static std::string Text(QLabel* label) { return label->text().toStdString(); }
    Row Row_At(int r) {
        Frm_results& f = Results();
        return {Text(&f.Lbl_result_rank(r)), Text(&f.Lbl_result_lane(r)), Text(&f.Lbl_result_time(r)),
                Text(&f.Lbl_result_delta_time(r))};
    }
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        for (int r = 0; r < 12; ++r) rows.push_back(Row_At(r));
        return rows;
    }
    std::vector<std::string> Prompts() { return Test_dialogs::Instance().Shown_Prompts(); }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(Window().Slider_play, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(Window().Slider_play, &release);
    }
    // A key held (or let go) as the program's key state sees it.
    void Hold(int key, bool down) {
        QKeyEvent event(down ? QEvent::KeyPress : QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(&Window(), &event);
    }
    void Click(Qt::MouseButton button, QPointF at) {
        QMouseEvent press(QEvent::MouseButtonPress, at, at, button, button, Qt::NoModifier);
        QApplication::sendEvent(Window().Picture_large, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(Window().Picture_large, &release);
    }
    void Show_Field(int32_t field) {
        Window().Set_Slider_Value(field);
        Window().Slider_play_Scroll();
    }
    // Picks a command of the next popup menu by its caption, as the operator does with the keyboard;
    // records the captions the menu offered.
    void Pick_In_Popup(const QString& caption) {
        QTimer::singleShot(0, [this, caption] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu) return;
            popup_captions.clear();
            for (QAction* action : menu->actions()) {
                popup_captions.push_back(action->text().toStdString());
                if (action->text() == caption) menu->setActiveAction(action);
            }
            QKeyEvent enter(QEvent::KeyPress, caption.isEmpty() ? Qt::Key_Escape : Qt::Key_Return, Qt::NoModifier);
            QApplication::sendEvent(menu, &enter);
        });
    }
    int32_t Header_Result(const std::string& path, int16_t lane) {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        return store.Heat_time(1, lane);
    }
    // How many lines of the event log hold `told` (its line breaks as spaces), and each of them `heat` too.
    static int Log_Lines_Telling(std::string told, const std::string& heat) {
        for (size_t at = 0; (at = told.find("\r\n", at)) != std::string::npos;) told.replace(at, 2, " ");
        std::ifstream log(AppData_Folder + "/Vantorel_eventlog.txt");
        int lines = 0;
        for (std::string line; std::getline(log, line);)
            if (line.find(told) != std::string::npos) lines += line.find(heat) != std::string::npos ? 1 : 100;
        return lines;
    }
    std::vector<std::string> popup_captions;
};

TEST_F(Review_results, Digit_keys_give_lanes_the_shown_time_and_the_rows_and_header_follow) {
    Heat_layout twelve;
    twelve.lanes = 12;
    const std::string path = Heat("keys.kd3", twelve);
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    EXPECT_EQ(Rows(), std::vector<Row>(12));
    EXPECT_EQ(Text(Results().Lbl_heat), "K1 Final A");
    EXPECT_EQ(Text(Results().lbl_event_name), "nnn");
    EXPECT_EQ(w.Slider_play->value(), 1);

    Show_Field(51);
    Key(Qt::Key_3);
    EXPECT_EQ(Header_Result(path, 3), 1000);
    EXPECT_EQ(w.Replay_File.Heat_Goalfield(1, 3), 51);
    EXPECT_EQ(Row_At(0), (Row{"1", "3", " 00:01,00", "+0,00"}));
    EXPECT_EQ(w.Timed_Result_Count, 1);
    // The first time of the heat is the delta's zero.
    EXPECT_EQ(w.Delta_Reference_Time, 1000);

    Show_Field(46);
    Key(Qt::Key_1, Qt::KeypadModifier);
    Show_Field(60);
    Key(Qt::Key_F11);
    EXPECT_EQ(Rows()[0], (Row{"1", "1", " 00:00,90", "+0,00"}));
    EXPECT_EQ(Rows()[1], (Row{"2", "3", " 00:01,00", "+0,10"}));
    EXPECT_EQ(Rows()[2], (Row{"3", "11", " 00:01,18", "+0,28"}));
    EXPECT_EQ(Rows()[3], Row{});
    EXPECT_EQ(w.Delta_Reference_Time, 1000);  // only the first time sets it
    EXPECT_EQ(Lane_Collection[0].time(), 900);  // the marks of lanes 1, 2, 3
    EXPECT_EQ(Lane_Collection[1].time(), 0);
    EXPECT_EQ(Lane_Collection[2].time(), 1000);

    // A lane with a result asks first; Cancel keeps it.
    Test_dialogs::Instance().Answer(ui::vbCancel);
    Key(Qt::Key_3);
    EXPECT_EQ(Last(Prompts()), "Override existing result?");
    EXPECT_EQ(Header_Result(path, 3), 1000);

    // Ctrl: the goal field of a place; Alt: of the place a lane holds; none: field 1.
    struct Jump {
        int key;
        Qt::KeyboardModifiers modifiers;
        int32_t field;
    } jumps[] = {{Qt::Key_2, Qt::ControlModifier, 51}, {Qt::Key_1, Qt::AltModifier, 46},
                 {Qt::Key_3, Qt::ControlModifier | Qt::KeypadModifier, 60}, {Qt::Key_0, Qt::ControlModifier, 1},
                 {Qt::Key_2, Qt::AltModifier, 1}};
    for (const Jump& j : jumps) {
        SCOPED_TRACE(j.key);
        Key(j.key, j.modifiers);
        EXPECT_EQ(w.Slider_play->value(), j.field);
        EXPECT_EQ(Text(w.Lbl_frameno), vb::Format(j.field, "0000"));
    }

    // Opened again, the heat shows its rows and stands at the winner's goal field, the delta's zero.
    w.item_close_Click();
    EXPECT_EQ(Rows(), std::vector<Row>(12));
    EXPECT_EQ(Lane_all_Heats_Array[3].Heat_result, 0);
    w.Handle_Open_File(path);
    EXPECT_EQ(Rows()[2], (Row{"3", "11", " 00:01,18", "+0,28"}));
    EXPECT_EQ(w.Slider_play->value(), 46);
    EXPECT_EQ(Text(w.Lbl_delta_time), " 00:00,00");
    // A click on the delta label makes the shown field its zero.
    Show_Field(60);
    EXPECT_EQ(Text(w.Lbl_delta_time), " 00:00,28");
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w.Lbl_delta_time, &release);
    EXPECT_EQ(w.Delta_Reference_Time, 1180);
    EXPECT_EQ(Text(w.Lbl_delta_time), " 00:00,00");

    // The window's own steps of the rebuild: every place without result, then the places read from the
    // header, copied and sorted again.
    w.Lane_all_Heats_Array_Initalize();
    for (int16_t place = 1; place <= 16; ++place) EXPECT_EQ(Lane_Active_Heat_Array[place].Heat_result, No_Result);
    w.Load_All_Heats_Array_from_File(1);
    w.Copy_Active_Heat();
    w.Lane_Active_Heat_Array_Sort();
    EXPECT_EQ(Lane_Active_Heat_Array[1].Lane, 1);
    EXPECT_EQ(Lane_Active_Heat_Array[2].Lane, 3);
    EXPECT_EQ(Lane_Active_Heat_Array[3].Lane, 11);
    EXPECT_EQ(Lane_Active_Heat_Array[3].Heat_result, 1180);
    EXPECT_EQ(Lane_Active_Heat_Array[4].Heat_result, No_Result);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Review_results, Keys_of_lanes_the_course_does_not_have_store_nothing) {
    struct Case {
        const char* what;
        int16_t start_lane;
        int key;
        int16_t lane;
        bool stored;
    } cases[] = {
        {"a digit above the last lane", 1, Qt::Key_5, 5, false},
        {"F10 on three lanes", 1, Qt::Key_F10, 10, false},
        {"F12 on three lanes", 1, Qt::Key_F12, 12, false},
        {"0 on lanes from 1", 1, Qt::Key_0, 0, false},
        {"0 on lanes from 0", 0, Qt::Key_0, 0, true},
        {"3 on lanes 0 to 2", 0, Qt::Key_3, 3, false},
        {"the last lane", 1, Qt::Key_3, 3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Heat_layout layout;
        layout.start_lane = c.start_lane;
        const std::string path = Heat(std::string("course") + std::to_string(&c - cases) + ".kd3", layout);
        Frm_kanot_2& w = Window();
        w.Handle_Open_File(path);
        Show_Field(51);
        Key(c.key);
        EXPECT_EQ(Header_Result(path, c.lane), c.stored ? 1000 : 0);
        EXPECT_EQ(Row_At(0), c.stored ? (Row{"1", std::to_string(c.lane), " 00:01,00", "+0,00"}) : Row{});
        w.Close_File();
    }
    EXPECT_TRUE(Prompts().empty());
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Review_results, Rows_show_times_corrected_codes_and_twelve_places) {
    struct Given {
        int16_t lane;
        int32_t result;
    };
    struct Case {
        const char* what;
        int32_t correction;
        std::vector<Given> results;
        std::vector<Row> rows;  // then empty rows
        int16_t timed;
    } cases[] = {
        {"four times and a DNS",
         0,
         {{2, 65000}, {5, Did_Not_Start}, {1, 66230}, {3, 64000}, {4, 70000}},
         {{"1", "3", " 01:04,00", "+0,00"},
          {"2", "2", " 01:05,00", "+1,00"},
          {"3", "1", " 01:06,23", "+2,23"},
          {"4", "4", " 01:10,00", "+6,00"},
          {"5", "5", "DNS", ""}},
         4},
        {"a start correction moves the times, not the differences",
         500,
         {{1, 65000}, {2, 66230}},
         {{"1", "1", " 01:04,50", "+0,00"}, {"2", "2", " 01:05,73", "+1,23"}},
         2},
        {"ten million ms or more: place and lane only",
         0,
         {{1, 10000000}, {2, Disqualified}},
         {{"1", "1", "", ""}, {"2", "2", "DSQ", ""}},
         0},
    };
    Frm_kanot_2& w = Window();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Heat("rows" + std::to_string(++n) + ".kd3");
        {
            cls_VideoFile_handler store;
            store.File_name(path);
            store.Open_RGB_File();
            int32_t tick = 0;
            for (const Given& g : c.results)
                ASSERT_EQ(Attach_Result(store, g.lane, g.result, false, g.result, 100, ++tick), Attach_Outcome::Stored);
            store.Heat_Start_Correction(1, c.correction);
        }
        w.Handle_Open_File(path);
        std::vector<Row> rows = c.rows;
        rows.resize(12);
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(w.Timed_Result_Count, c.timed);
        EXPECT_EQ(Heat_Correction_Mill, c.correction);
        EXPECT_EQ(Text(Results().Lbl_capture_time), "0");
    }

    // Sixteen results on a course of fifteen marks numbered from 0: twelve rows, every mark its result,
    // and the file keeps all sixteen.
    Heat_layout layout;
    layout.lanes = 15;
    layout.start_lane = 0;
    const std::string path = Heat("sixteen.kd3", layout);
    {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        for (int16_t lane = 0; lane < 16; ++lane) {
            const int32_t result = lane == 13 ? Did_Not_Start : lane == 14 ? Disqualified : 60000 + 100 * lane;
            ASSERT_EQ(Attach_Result(store, lane, result, false, result, 100 + lane, lane), Attach_Outcome::Stored);
        }
    }
    w.Handle_Open_File(path);
    EXPECT_EQ(Row_At(11), (Row{"12", "11", " 01:01,10", "+1,10"}));
    EXPECT_EQ(w.Timed_Result_Count, 12);
    ASSERT_EQ(Lane_Collection.size(), 15u);
    for (const Cls_lane& mark : Lane_Collection) {
        SCOPED_TRACE(mark.Lane_number());
        const int16_t lane = mark.Lane_number();
        EXPECT_EQ(mark.time(), lane == 13 ? Did_Not_Start : lane == 14 ? Disqualified : 60000 + 100 * lane);
    }
    EXPECT_EQ(Lane_To_Place(15), 14);
    EXPECT_EQ(Go_to_Goal_field(14), 115);
    EXPECT_EQ(Header_Result(path, 12), 61200);

    // Sixteen marks numbered from 1: the last one, lane 16, has its row and takes its time.
    layout.lanes = 16;
    layout.start_lane = 1;
    const std::string from_one = Heat("from_one.kd3", layout);
    {
        cls_VideoFile_handler store;
        store.File_name(from_one);
        store.Open_RGB_File();
        ASSERT_EQ(Attach_Result(store, 16, 0, false, 61000, 120, 1), Attach_Outcome::Stored);
    }
    w.Handle_Open_File(from_one);
    EXPECT_EQ(Row_At(0), (Row{"1", "16", " 01:01,00", "+0,00"}));
    ASSERT_EQ(Lane_Collection.size(), 16u);
    EXPECT_EQ(Lane_Collection.back().Lane_number(), 16);
    EXPECT_EQ(Lane_Collection.back().time(), 61000);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Review_results, Presses_on_locked_lanes_give_results_jump_and_stamp) {
    Heat_layout layout;
    layout.locked = true;
    const std::string path = Heat("presses.kd3", layout);
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    w.Picture_large->resize(440, 540);
    // Half size and stretched twice across: lane 2's mark at video (40, 200) is drawn at (40, 100).
    w.View_Scale = 0.5f;
    w.X_Stretch = 2;
    const QPointF lane1(40, 50), lane2(40, 100), lane3(40, 150);

    // F held and a left press: the shown time, then the place stamped on the field.
    Show_Field(51);
    Hold(Qt::Key_F, true);
    Click(Qt::LeftButton, lane2);
    Hold(Qt::Key_F, false);
    EXPECT_EQ(Header_Result(path, 2), 1000);
    EXPECT_EQ(w.Slider_play->value(), 51);
    // A left press on a lane with a time goes to its goal field and stamps its place in white.
    auto white = [&] {
        int count = 0;
        for (int y = 432; y < 513; ++y)
            for (int x = 352; x < 427; ++x) count += gdi::GetPixel(w.Picture_large->hDC(), x, y) == 0xFFFFFFu;
        return count;
    };
    Show_Field(9);
    const int plain = white();
    Click(Qt::LeftButton, lane2);
    EXPECT_EQ(w.Slider_play->value(), 51);
    EXPECT_GT(white(), plain + 100);
    // On a lane without a time nothing moves; nor outside the marks or the picture.
    Show_Field(9);
    for (QPointF at : {lane3, QPointF(80, 200), QPointF(-30, 9000)}) Click(Qt::LeftButton, at);
    EXPECT_EQ(w.Slider_play->value(), 9);

    // The right button opens the "Result" menu on the lane pressed.
    Show_Field(60);
    Pick_In_Popup("Set time + 1/100");
    Click(Qt::RightButton, lane1);
    EXPECT_EQ(popup_captions, (std::vector<std::string>{"Set time", "Disqualified", "Did not finish", "Did not start",
                                                        "Set time + 1/100", "Clear this lane"}));
    EXPECT_EQ(Header_Result(path, 1), 1190);
    popup_captions.clear();
    Pick_In_Popup("");
    Click(Qt::RightButton, QPointF(300, 300));
    QApplication::processEvents();
    EXPECT_TRUE(popup_captions.empty());  // no menu off the marks

    // Every command of the menu on the lane of the press, each asking before it replaces a result.
    struct Command {
        ui::Menu_item Frm_kanot_2::*item;
        int32_t stored;
    } commands[] = {{&Frm_kanot_2::item_set_disq, Disqualified},
                    {&Frm_kanot_2::item_set_did_not_start, Did_Not_Start},
                    {&Frm_kanot_2::item_set_did_not_finish, Did_Not_Finish},
                    {&Frm_kanot_2::item_set_time, 1180},
                    {&Frm_kanot_2::item_clear_lane, No_Result}};
    for (const Command& c : commands) {
        SCOPED_TRACE(c.stored);
        Current_Lane = 1;
        Test_dialogs::Instance().Answer(ui::vbOK);
        (w.*c.item).Click();
        EXPECT_EQ(Last(Prompts()), "Override existing result?");
        EXPECT_EQ(Header_Result(path, 1), c.stored);
    }

    // Escape held: the extra point as the video x and y, single-precision texts.
    Hold(Qt::Key_Escape, true);
    Click(Qt::LeftButton, QPointF(101.5, 51.3));
    Hold(Qt::Key_Escape, false);
    w.Close_File();
    {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        EXPECT_EQ(store.Hdr_spare1(), "101.5,102.6");
    }

    // A point the file does not take is not kept in memory, and no beep says it was stored.
    Binary_file::Set_Fault_Hook([&](Binary_file::Operation op, const std::string& file, int64_t, int64_t) {
        return op == Binary_file::Operation::open_for_writing && file == path ? Binary_file::Fault{0, EACCES}
                                                                             : Binary_file::Fault{};
    });
    w.Handle_Open_File(path);
    Binary_file::Set_Fault_Hook(nullptr);
    ASSERT_TRUE(w.Replay_File.Read_only());
    Is_Compiled = true;
    Test_dialogs::Instance().Answer(ui::vbOK);
    Hold(Qt::Key_Escape, true);
    Click(Qt::LeftButton, QPointF(30, 30));
    Hold(Qt::Key_Escape, false);
    Is_Compiled = false;
    EXPECT_EQ(w.Replay_File.Hdr_spare1(), "101.5,102.6");
    // Refused plainly, not reported as a fault of the program.
    EXPECT_TRUE(reports.empty());
    EXPECT_EQ(Last(Prompts()), "The capture file " + path + " is read-only. Nothing is stored in it.");
    w.Close_File();

    // With the magnifier on, a left press only moves it.
    w.Handle_Open_File(path);
    w.View_Scale = 0.5f;
    w.X_Stretch = 2;
    w.Zoom_Mode = true;
    Hold(Qt::Key_F, true);
    Click(Qt::LeftButton, lane3);
    Hold(Qt::Key_F, false);
    EXPECT_FLOAT_EQ(w.Zoom_X, 40);
    EXPECT_EQ(Header_Result(path, 3), No_Result);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Review_results, Unlocked_lanes_only_start_a_drag) {
    const std::string path = Heat("unlocked.kd3");
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    w.View_Scale = 1;
    Show_Field(51);
    const std::vector<uint8_t> before = File_Bytes(path);
    popup_captions.clear();
    Pick_In_Popup("");  // closes a menu that should not open, and records it
    Click(Qt::RightButton, QPointF(40, 300));
    QApplication::processEvents();
    EXPECT_TRUE(popup_captions.empty());
    Hold(Qt::Key_F, true);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(41, 199), QPointF(41, 199), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(w.Picture_large, &press);
    Hold(Qt::Key_F, false);
    EXPECT_EQ(Drag_Lane, 2);
    EXPECT_EQ(Drag_Start_X, 40);
    EXPECT_EQ(Drag_Start_Y, 200);
    EXPECT_EQ(Mouse_Down_X, 41);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(41, 199), QPointF(41, 199), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(w.Picture_large, &release);
    EXPECT_EQ(Drag_Lane, -1);
    w.Close_File();
    EXPECT_EQ(File_Bytes(path), before);
}

TEST_F(Review_results, Refusals_leave_file_and_rows_as_they_were) {
    Frm_kanot_2& w = Window();
    // No file open: keys and presses do nothing.
    for (auto modifiers : {Qt::NoModifier, Qt::ControlModifier, Qt::AltModifier}) Key(Qt::Key_3, modifiers);
    w.Picture_large_MouseDown(1, 0, 40, 100);
    w.item_set_disq_Click();
    EXPECT_TRUE(Prompts().empty());

    // A read-only heat.
    const std::string path = Heat("readonly.kd3");
    {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        ASSERT_EQ(Attach_Result(store, 2, 0, false, 61000, 100, 1), Attach_Outcome::Stored);
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::vector<uint8_t> before = File_Bytes(path);
    w.Handle_Open_File(path);
    const std::vector<Row> rows = Rows();
    const int winners_field = w.Slider_play->value();
    Show_Field(51);
    Test_dialogs::Instance().Answer(ui::vbOK);
    Key(Qt::Key_3);
    EXPECT_EQ(Last(Prompts()), "File is read-only!");
    EXPECT_EQ(Rows(), rows);
    w.Close_File();
    EXPECT_EQ(File_Bytes(path), before);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);

    // A lane beyond the records: the report, and nothing written.
    w.Handle_Open_File(path);
    Is_Compiled = true;
    Current_Lane = 17;
    w.item_set_time_Click();
    Is_Compiled = false;
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("Attach_Time of Form frm_kanot_2: 9", 0), 0u) << reports[0];
    w.Close_File();
    EXPECT_EQ(File_Bytes(path), before);

    // Writes the heat again with its `nth` record of a lane without result (from 0) made no number.
    const std::string text(before.begin(), before.begin() + 32016);
    const auto Break_Record = [&](int nth) {
        std::vector<uint8_t> bytes = before;
        size_t at = text.find("<heat_time_mill>999999999");
        for (int n = 0; n < nth && at != std::string::npos; ++n) at = text.find("<heat_time_mill>999999999", at + 1);
        EXPECT_NE(at, std::string::npos) << nth;
        if (at != std::string::npos) bytes[at + 16] = 'x';
        {
            std::ofstream out(path, std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
        Check_Again(path);
        return File_Bytes(path);
    };

    // Lane records that are not numbers: told plainly as the heat opens (a damaged file is no fault of the
    // program), that lane without a place, the lanes after it read as ever, and no result written over them.
    // The record of a lane of the course stops every result, which would stand without that lane's.
    const std::vector<uint8_t> broken = Break_Record(1);  // lane 1's
    reports.clear();
    Is_Compiled = true;
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.Handle_Open_File(path);
    const std::string until =
        "the heat takes no new result until that record is repaired and the heat is opened again.";
    EXPECT_EQ(Last(Prompts()), "The heat " + path + " holds a value no capture writes, lane 1's result record "
                                "\"x99999999\": that lane shows no result, and " + until);
    EXPECT_TRUE(w.Replay_File.File_open());
    EXPECT_EQ(Rows(), rows);
    EXPECT_EQ(w.Slider_play->value(), winners_field);
    Show_Field(51);
    Test_dialogs::Instance().Answer(ui::vbOK);
    Key(Qt::Key_3);
    Is_Compiled = false;
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(Last(Prompts()), "The heat " + path + " holds a value no capture writes, lane 1's result record "
                                "\"x99999999\": " + until);
    EXPECT_EQ(Rows(), rows);
    w.Close_File();
    EXPECT_EQ(File_Bytes(path), broken);

    // Lane 3's record broken: lane 2's time keeps its place, and lane 3 shows no row, not a time of 0 ms.
    const std::vector<uint8_t> lane_3 = Break_Record(2);  // lanes 0, 1 and 3 have none
    reports.clear();
    Is_Compiled = true;
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.Handle_Open_File(path);
    Is_Compiled = false;
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_NE(Last(Prompts()).find("lane 3's result record \"x99999999\""), std::string::npos) << Last(Prompts());
    const std::vector<Row> shown = Rows();
    EXPECT_EQ(shown[0][0], "1");
    EXPECT_EQ(shown[0][1], "2");
    EXPECT_EQ(std::vector<Row>(shown.begin() + 1, shown.end()), std::vector<Row>(11));
    w.Close_File();
    EXPECT_EQ(File_Bytes(path), lane_3);

    // A header that lacks lane 1's record: the opening says so, and a lane key or a disqualification from
    // the lane's menu is refused in the same plain words, not with the fault report.
    {
        std::vector<uint8_t> bytes = before;
        std::string header = text.substr(12, text.find('\0', 12) - 12);
        const size_t record = header.find("<lane_record id=\"1\">");
        const std::string end = "</lane_record>";
        header.erase(record, header.find(end, record) + end.size() - record);
        kd3::Header_Bytes header_record;
        kd3::Put_File_Header(header_record, header);
        std::copy(header_record.begin(), header_record.end(), bytes.begin());
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                    static_cast<std::streamsize>(bytes.size()));
        reports.clear();
        Is_Compiled = true;
        Test_dialogs::Instance().Answer(ui::vbOK);
        w.Handle_Open_File(path);
        EXPECT_NE(Last(Prompts()).find("lane 1's result record, which it lacks"), std::string::npos) << Last(Prompts());
        Show_Field(51);
        const std::string refused =
            "The heat " + path + " holds a value no capture writes, lane 1's result record, which it lacks: " + until;
        Test_dialogs::Instance().Answer(ui::vbOK);
        Key(Qt::Key_3);
        EXPECT_EQ(Last(Prompts()), refused);
        Current_Lane = 3;
        Test_dialogs::Instance().Answer(ui::vbOK);
        w.item_set_disq_Click();
        EXPECT_EQ(Last(Prompts()), refused);
        Is_Compiled = false;
        EXPECT_TRUE(reports.empty()) << reports.front();
        w.Close_File();
        EXPECT_EQ(File_Bytes(path), bytes);
    }
}

// A result record no capture writes, or none at all, of a lane the course does not have (lane 15 of three lanes,
// lane 0 of a course from lane 1) has no mark on screen: the opening tells it once, plainly, as kept as it is,
// naming that lane alone (a header without lane 16's record was written before that lane existed, whatever else
// it lacks), and the lanes of the course take their results by key and by the lane's menu with no word more,
// while the record's text stays as it was written.
TEST_F(Review_results, A_damaged_record_of_a_lane_off_the_course_is_told_once_and_the_course_takes_its_results) {
    Frm_kanot_2& w = Window();
    for (const bool missing : {false, true}) {
        for (int16_t damaged : {15, 0}) {
            SCOPED_TRACE(std::to_string(damaged) + (missing ? " missing" : " not a number"));
            const std::string path =
                Heat("off_course_" + std::to_string(damaged) + (missing ? "_missing" : "") + ".kd3");
            std::string text = Text_Of(Record_Of(path));
            const std::string record = Lane_Record_Text(text, damaged);
            if (missing) {
                text.erase(text.find(record), record.size() + 2);  // with its line break
            } else {
                const size_t time = text.find("<heat_time_mill>", text.find(record)) + 16;
                text.replace(time, text.find('<', time) - time, "x");
            }
            Put_Record(path, Rewritten(Record_Of(path), text));
            const std::string kept = Lane_Record_Text(text, damaged);

            Test_dialogs::Instance().Reset();
            Test_dialogs::Instance().Answer(ui::vbOK);
            w.Handle_Open_File(path);
            ASSERT_TRUE(w.Replay_File.File_open());
            const std::string told = "The heat " + path + " holds a value no capture writes, lane " +
                                     std::to_string(damaged) + "'s result record" +
                                     (missing ? ", which it lacks" : " \"x\"") +
                                     ": that lane is not on the course, so the record is kept as it is and the lanes of "
                                     "the course take their results.";
            EXPECT_EQ(Prompts(), std::vector<std::string>{told});
            Show_Field(51);
            Key(Qt::Key_3);
            Show_Field(46);
            Key(Qt::Key_1);
            Current_Lane = 2;
            w.item_set_disq_Click();
            EXPECT_EQ(Prompts().size(), 1u);
            EXPECT_EQ(Row_At(0), (Row{"1", "1", " 00:00,90", "+0,00"}));
            EXPECT_EQ(Row_At(1), (Row{"2", "3", " 00:01,00", "+0,10"}));
            EXPECT_EQ(Row_At(2), (Row{"3", "2", "DSQ", ""}));
            EXPECT_EQ(Lane_Collection[0].time(), 900);
            w.Close_File();
            EXPECT_EQ(Header_Result(path, 3), 1000);
            EXPECT_EQ(Header_Result(path, 2), Disqualified);
            const std::string stored = Text_Of(Record_Of(path));
            EXPECT_EQ(Lane_Record_Text(stored, damaged), kept);
            EXPECT_EQ(Lane_Record_Text(stored, 16), "");  // a header that never had one does not get one
        }
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// The operator's keys go to the review window: after a heat opens (which shows the docked results
// window) and after a press on a place in the results window.
TEST_F(Review_results, The_review_window_keeps_the_keys_after_an_open_and_a_press_on_a_place) {
    const std::string path = Heat("focus.kd3");
    Frm_kanot_2& w = Window();
    w.Show();
    QApplication::processEvents();
    w.Handle_Open_File(path);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &w);
    EXPECT_EQ(QApplication::focusWidget(), w.Slider_play);

    Show_Field(51);
    Key(Qt::Key_2);
    Results().activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), &Results());
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&Results().Lbl_result_rank(0), &press);
    QApplication::processEvents();
    EXPECT_EQ(QApplication::activeWindow(), &w);
    EXPECT_EQ(QApplication::focusWidget(), w.Slider_play);
    Results().Hide();
    w.Hide();
}

// A heat deleted or moved away while it is open takes no more results, no start correction and no
// clearing: the header would go where nobody finds it, and the rows would show what is nowhere. The
// operator is told so plainly, before any question about the change.
TEST_F(Review_results, A_heat_deleted_or_moved_while_open_refuses_every_change_before_any_question) {
    const struct {
        const char* what;
        std::function<void(const std::string&)> away;
    } ways[] = {
        {"deleted", [](const std::string& path) { std::filesystem::remove(path); }},
        {"moved", [](const std::string& path) { std::filesystem::rename(path, path + ".moved"); }},
        {"replaced", [](const std::string& path) {
             std::filesystem::rename(path, path + ".old");
             std::filesystem::copy_file(path + ".old", path);
         }},
    };
    // Each change would ask a question first where the heat stayed in place.
    const struct {
        const char* what;
        std::function<void()> change;
    } changes[] = {
        {"a result over the lane's result", [this] { Key(Qt::Key_3); }},
        {"a start correction",
         [this] {
             Results().Cmd_time_MouseDown(0);
             Results().Cmd_time_MouseUp();
         }},
        {"clear all results", [this] { Results().item_clear_all_results_Click(); }},
    };
    Frm_kanot_2& w = Window();
    int heat = 0;
    for (const auto& way : ways) {
        for (const auto& change : changes) {
            SCOPED_TRACE(std::string(way.what) + ", " + change.what);
            const std::string path = Heat("heat" + std::to_string(++heat) + ".kd3");
            {
                cls_VideoFile_handler store;
                store.File_name(path);
                store.Open_RGB_File();
                ASSERT_EQ(Attach_Result(store, 3, 0, false, 1000, 51, 1), Attach_Outcome::Stored);
            }
            w.Handle_Open_File(path);
            Show_Field(46);
            Results().Lbl_hms_correction_Click(2);
            const std::vector<Row> rows = Rows();
            ASSERT_EQ(rows[0], (Row{"1", "3", " 00:01,00", "+0,00"}));
            way.away(path);
            reports.clear();
            Is_Compiled = true;
            Test_dialogs::Instance().Answer(ui::vbOK);
            change.change();
            Is_Compiled = false;
            EXPECT_TRUE(reports.empty()) << reports.front();
            const auto& shown = Test_dialogs::Instance().Shown_Dialogs();
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].prompt,
                      "The capture file " + path + " was deleted or moved while it was open; nothing is stored in it");
            EXPECT_EQ(shown[0].buttons, ui::vbOKOnly);
            EXPECT_EQ(Rows(), rows);
            if (std::string(way.what) != "deleted") {
                EXPECT_EQ(Header_Result(std::string(way.what) == "moved" ? path + ".moved" : path, 3), 1000);
            }
            EXPECT_EQ(w.Replay_File.Heat_Start_Correction(1), 0);
            w.Close_File();
            Test_dialogs::Instance().Reset();
        }
    }
}

// A result of an hour and more shows whole in its row, in a smaller type where it needs one.
TEST_F(Review_results, Times_of_an_hour_and_more_fit_their_row) {
    const std::string path = Heat("hour.kd3");
    {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        ASSERT_EQ(Attach_Result(store, 1, 0, false, 3600000, 51, 1), Attach_Outcome::Stored);
        ASSERT_EQ(Attach_Result(store, 2, 0, false, 9999990, 52, 2), Attach_Outcome::Stored);
    }
    Window().Handle_Open_File(path);
    EXPECT_EQ(Row_At(1), (Row{"2", "2", " 2:46:39,99", "+1:46:39,99"}));
    for (int r = 0; r < 2; ++r)
        for (QLabel* label : {&Results().Lbl_result_time(r), &Results().Lbl_result_delta_time(r)}) {
            const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
            EXPECT_LE(needed, label->contentsRect().width()) << label->text().toStdString();
        }
    // The column headings stand over their columns.
    std::map<std::string, QLabel*> headings;
    for (QLabel* heading : Results().lbl_result_header->findChildren<QLabel*>()) headings[Text(heading)] = heading;
    const auto right = [](QWidget* w) { return w->mapToGlobal(QPoint(w->width(), 0)).x(); };
    ASSERT_EQ(headings.size(), 3u);
    EXPECT_EQ(right(headings["Lane"]), right(&Results().Lbl_result_lane(0)));
    EXPECT_EQ(right(headings["Time"]), right(&Results().Lbl_result_time(0)));
    EXPECT_EQ(right(headings["Delta"]), right(&Results().Lbl_result_delta_time(0)));
}

// Twelve places: the two-digit places and lanes show whole in their narrow boxes.
TEST_F(Review_results, Places_and_lanes_of_two_digits_fit_their_boxes) {
    const std::string path = Heat("twelve.kd3");
    {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        for (int16_t lane = 0; lane < 12; ++lane)
            ASSERT_EQ(Attach_Result(store, lane, 0, false, 1000 + 10 * lane, 51, lane + 1), Attach_Outcome::Stored);
    }
    Window().Handle_Open_File(path);
    EXPECT_EQ(Row_At(11)[0], "12");
    EXPECT_EQ(Row_At(11)[1], "11");
    for (int r = 0; r < 12; ++r)
        for (QLabel* label : {&Results().Lbl_result_rank(r), &Results().Lbl_result_lane(r)}) {
            const QFontMetrics metrics(label->font());
            // A framed label sets its text in by half an "x".
            const int room = label->contentsRect().width() - metrics.horizontalAdvance(QLatin1Char('x')) / 2;
            EXPECT_LE(metrics.horizontalAdvance(label->text()), room) << label->text().toStdString();
        }
}

// The event name stands whole at the top of the results window, left of the "Printer" frame and above
// "Heat ID:", a long one in more lines and a smaller type; a short one keeps the row's type on one line.
TEST_F(Review_results, An_event_name_stands_whole_beside_the_printer_frame) {
    Window().Handle_Open_File(Heat("event.kd3"));
    Frm_results& r = Results();
    QLabel* label = r.lbl_event_name;
    const QRect printer(r.Frm_printer->mapTo(&r, QPoint(0, 0)), r.Frm_printer->size());
    const QRect heat_caption(r.LBL_XID->mapTo(&r, QPoint(0, 0)), r.LBL_XID->size());
    const QRect at(label->mapTo(&r, QPoint(0, 0)), label->size());
    EXPECT_FALSE(at.intersects(printer));
    EXPECT_FALSE(at.intersects(heat_caption));
    struct Case {
        QString name;
        bool one_line_at_row_type;
    } cases[] = {{"Vallentuna Sprint Regatta 2026 - International Canoe Sprint Championships", false},
                 {"Sprint", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        Window().Replay_File.Event_name(c.name.toStdString());
        Window().Set_Captions();
        EXPECT_EQ(label->text(), c.name);
        EXPECT_EQ(label->toolTip(), c.name);
        const QFontMetrics metrics(label->font());
        const QSize needed =
            metrics.boundingRect(QRect(0, 0, label->contentsRect().width(), 1 << 20), Qt::TextWordWrap, c.name).size();
        EXPECT_LE(needed.width(), label->contentsRect().width());
        EXPECT_LE(needed.height(), label->contentsRect().height());
        EXPECT_EQ(label->font().pointSize() == 12 && needed.height() == metrics.height(), c.one_line_at_row_type);
    }
}

// The box around the white pixels of a rectangle of a picture (right and bottom: the last inked column
// and row); empty when there are none.
struct Ink {
    int left = 0, top = 0, right = -1, bottom = -1;
    int width() const { return right - left + 1; }
    int height() const { return bottom - top + 1; }
};

Ink Ink_Box(gdi::Device_context* dc, const gdi::Rect& area) {
    Ink ink{area.right, area.bottom, area.left - 1, area.top - 1};
    for (int y = area.top; y < area.bottom; ++y)
        for (int x = area.left; x < area.right; ++x)
            if (gdi::GetPixel(dc, x, y) == 0xFFFFFFu) {
                ink.left = std::min(ink.left, x);
                ink.top = std::min(ink.top, y);
                ink.right = std::max(ink.right, x);
                ink.bottom = std::max(ink.bottom, y);
            }
    return ink;
}

// The ink of a number written whole in white Arial, 200 pixels high, on a black picture large enough for it.
Ink Whole_Number_Ink(const std::string& number) {
    cDIBSection picture;
    EXPECT_TRUE(picture.Create(800, 400));
    picture.Fill_with_RGB(0);
    gdi::Device_context* dc = picture.hDC();
    gdi::Font* font = gdi::CreateFontA(-200, 0, 0, 0, 400, false, false, false, 1, 0, 0, 2, 0, "Arial");
    gdi::Gdi_object* previous = gdi::SelectObject(dc, font);
    gdi::SetTextColor(dc, 0xFFFFFF);
    gdi::SetBkMode(dc, gdi::TRANSPARENT);
    gdi::DrawTextA(dc, number, {0, 0, 800, 400}, gdi::DT_CENTER | gdi::DT_TOP | gdi::DT_SINGLELINE);
    gdi::SelectObject(dc, previous);
    gdi::DeleteObject(font);
    return Ink_Box(dc, {0, 0, 800, 400});
}

// The place stamped in the lower right corner stays inside it and shows whole, on a wide picture and on a
// narrow one.
TEST_F(Review_results, The_place_stamp_stays_inside_wide_and_narrow_pictures) {
    const struct {
        int width, height;
        const char* place;
    } pictures[] = {{1080, 440, "1"}, {440, 1080, "16"}, {440, 400, "12"}};
    Frm_kanot_2& w = Window();
    for (const auto& p : pictures) {
        SCOPED_TRACE(p.place);
        w.Picture_large->resize(p.width, p.height);
        w.Picture_large->Cls();
        w.Print_Place_string(p.place);
        gdi::Device_context* dc = w.Picture_large->hDC();
        int inside = 0, below = 0, beside = 0;
        for (int y = static_cast<int>(0.8 * p.height); y < p.height; ++y)
            for (int x = static_cast<int>(0.75 * p.width); x < p.width; ++x) {
                if (gdi::GetPixel(dc, x, y) != 0xFFFFFFu) continue;
                if (y >= static_cast<int>(0.95 * p.height) + 1) ++below;
                else if (x >= static_cast<int>(0.97 * p.width) + 1) ++beside;
                else ++inside;
            }
        EXPECT_GT(inside, 50);
        EXPECT_EQ(below, 0);
        EXPECT_EQ(beside, 0);
        // The whole number shows: no stroke is cut at the corner's lower edge (digits leave the font's
        // descent blank below them), and its ink has the proportions of the number drawn whole.
        const Ink ink = Ink_Box(dc, {static_cast<int>(std::lround(0.8 * p.width)), static_cast<int>(std::lround(0.8 * p.height)),
                                     static_cast<int>(std::lround(0.97 * p.width)), static_cast<int>(std::lround(0.95 * p.height))});
        ASSERT_GT(ink.width(), 0);
        EXPECT_LT(ink.bottom, static_cast<int>(std::lround(0.95 * p.height)) - 1);
        const Ink whole = Whole_Number_Ink(p.place);
        const double proportion = static_cast<double>(ink.width()) / ink.height();
        const double whole_proportion = static_cast<double>(whole.width()) / whole.height();
        EXPECT_NEAR(proportion, whole_proportion, 0.1 * whole_proportion);
    }
}

TEST_F(Review_results, Clear_all_results_empties_rows_marks_and_header) {
    const std::string path = Heat("clear.kd3");
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    Show_Field(51);
    Key(Qt::Key_1);
    Key(Qt::Key_2);
    EXPECT_EQ(Row_At(1)[1], "2");
    Clear_All_Results();
    EXPECT_EQ(Rows(), std::vector<Row>(12));
    for (const Cls_lane& mark : Lane_Collection) EXPECT_EQ(mark.time(), 0);
    EXPECT_EQ(Header_Result(path, 1), 0);
    EXPECT_EQ(w.Replay_File.Heat_Clicktime(1, 2), 0);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// "Clear all results" on a heat another program stored a result in since it was opened here, before the
// question or while it is open: refused plainly, saying that nothing is cleared; the other's result stays.
TEST_F(Review_results, Clear_all_refused_after_another_program_stored_says_nothing_is_cleared) {
    Frm_kanot_2& w = Window();
    // The other program stores before the question, while it is open, or as the clearing write asks for
    // the header's lock (after every check outside it).
    enum class When { before, during_question, at_write };
    for (When when : {When::before, When::during_question, When::at_write}) {
        SCOPED_TRACE(static_cast<int>(when));
        const std::string path = Heat("clear" + std::to_string(static_cast<int>(when)) + ".kd3");
        w.Handle_Open_File(path);
        Show_Field(51);
        Key(Qt::Key_1);
        const std::vector<Row> rows = Rows();
        const auto other_stores = [&] { ASSERT_TRUE(Other_Program_Stores(path, 2, 62000, 60)); };
        bool stored = false;
        if (when == When::during_question) {
            Test_dialogs::Instance().Answer_After(ui::vbOK, other_stores);
        } else {
            if (when == When::before) other_stores();
            Test_dialogs::Instance().Answer(ui::vbOK);
        }
        if (when == When::at_write)
            Binary_file::Set_Fault_Hook([&](Binary_file::Operation op, const std::string& file, int64_t, int64_t) {
                if (op == Binary_file::Operation::lock && file == path && !std::exchange(stored, true)) other_stores();
                return Binary_file::Fault{};
            });
        Test_dialogs::Instance().Answer(ui::vbOK);
        reports.clear();
        Is_Compiled = true;
        Results().item_clear_all_results_Click();
        Is_Compiled = false;
        Binary_file::Set_Fault_Hook(nullptr);
        EXPECT_EQ(stored, when == When::at_write);
        EXPECT_TRUE(reports.empty()) << reports.front();
        EXPECT_EQ(Last(Prompts()), "Another program changed the heat " + path +
                                        " since it was opened here; nothing is cleared. Open the heat again to see "
                                        "what is stored.");
        EXPECT_EQ(Rows(), rows);
        EXPECT_EQ(Header_Result(path, 1), w.Replay_File.Heat_time(1, 1));
        EXPECT_EQ(Header_Result(path, 2), 62000);
        w.Close_File();
        Test_dialogs::Instance().Reset();
    }
}

// Another program, of another account, holds the heat's header record as a store of its own does while it
// rewrites it. A result given meanwhile waits for it: where it lets go within the wait, the result is stored and
// is this window's own store, so the next result is stored too; where it holds the heat beyond the wait, the
// result is refused as held, and the next one, once it has let go, is stored. Nobody else wrote the heat, so
// nothing is told or logged as another program's change.
TEST_F(Review_results, A_result_that_waited_for_another_program_is_this_windows_own_and_a_held_heat_is_told_held) {
    Frm_kanot_2& w = Window();
    const std::chrono::milliseconds bound = Binary_file::Longest_Lock_Wait();
    for (const bool lets_go : {true, false}) {
        SCOPED_TRACE(lets_go ? "lets go during the wait" : "holds the heat beyond the wait");
        const std::string path = Heat(lets_go ? "lets_go.kd3" : "holds.kd3");
        w.Handle_Open_File(path);
        Show_Field(51);
        Key(Qt::Key_2);  // each result after this one asks to override it
        ASSERT_EQ(Header_Result(path, 2), 1000);
        Signal_pipe held, release;
        const pid_t other = Other_Program_Holds(path, held, release);
        ASSERT_TRUE(held.Take());
        bool waited = false;
        Binary_file::Set_Fault_Hook([&](Binary_file::Operation op, const std::string& file, int64_t, int64_t) {
            if (op == Binary_file::Operation::lock_wait && file == path && !std::exchange(waited, true) && lets_go)
                release.Give();
            return Binary_file::Fault{};
        });
        // A short wait, which the holder outlasts: it lets go once the test has seen the refusal.
        if (!lets_go) Binary_file::Set_Lock_Wait(std::chrono::milliseconds(100));
        const std::vector<Row> rows = Rows();
        Show_Field(46);
        Test_dialogs::Instance().Answer(ui::vbOK);
        if (!lets_go) Test_dialogs::Instance().Answer(ui::vbOK);
        Key(Qt::Key_2);
        Binary_file::Set_Fault_Hook(nullptr);
        Binary_file::Set_Lock_Wait(bound);
        EXPECT_TRUE(waited);
        const std::string held_told = "The heat " + path + " is held by another program, which did not give it up "
                                      "within a few seconds; nothing is stored in it. Try again once that program is "
                                      "done with the heat.";
        if (lets_go) {
            EXPECT_EQ(Header_Result(path, 2), 900);
        } else {
            EXPECT_EQ(Last(Prompts()), held_told);
            EXPECT_EQ(Rows(), rows);
            release.Give();
        }
        EXPECT_EQ(Exit_Status(other), 0);
        if (!lets_go) EXPECT_EQ(Header_Result(path, 2), 1000);
        Show_Field(41);
        Test_dialogs::Instance().Answer(ui::vbOK);
        Key(Qt::Key_2);
        EXPECT_EQ(Header_Result(path, 2), 800);
        EXPECT_EQ(Row_At(0), (Row{"1", "2", " 00:00,80", "+0,00"}));
        std::vector<std::string> told(lets_go ? 2 : 3, "Override existing result?");
        if (!lets_go) told[1] = held_told;
        EXPECT_EQ(Prompts(), told);
        EXPECT_EQ(Log_Lines_Telling("Another program changed the heat", path), 0);
        EXPECT_EQ(Log_Lines_Telling(held_told, path), lets_go ? 0 : 1);
        w.Close_File();
        Test_dialogs::Instance().Reset();
    }
    EXPECT_TRUE(reports.empty()) << reports.front();
}

// Each change an official makes in the review and results windows, refused because another program holds the heat
// beyond the wait, is told once and stored by no later step. The other program lets go while the refusal is shown,
// so a command that wrote again after it would store its change then; the official then gives a result without
// opening the heat again: it stores only itself, its time counted from the heat's own start, and the file, the
// store's memory and what the windows show keep what the heat held before the refused change.
TEST_F(Review_results, A_change_refused_for_a_held_heat_is_stored_by_no_later_step) {
    Frm_kanot_2& w = Window();
    Test_dialogs& dialogs = Test_dialogs::Instance();
    const std::chrono::milliseconds bound = Binary_file::Longest_Lock_Wait();
    const auto number = [](int32_t value) { return std::to_string(value); };
    const struct {
        const char* what;
        const char* input;  // the answer of its input box; nullptr where it has none
        bool question;      // it asks first, answered OK
        std::function<void()> change;
        std::function<std::string(cls_VideoFile_handler&)> value;  // what it changes, as a store holds it
    } rows[] = {
        {"Set heat ID", "HX7", false, [&] { w.Menu_items.at("item_set_heat_id").Click(); },
         [](cls_VideoFile_handler& f) { return f.Heat_ID(1); }},
        {"Set event name", "EVX", false, [&] { w.Menu_items.at("item_set_event_name").Click(); },
         [](cls_VideoFile_handler& f) { return f.Event_name(); }},
        {"Set event", "EVY", false, [&] { w.Menu_items.at("item_set_event").Click(); },
         [](cls_VideoFile_handler& f) { return f.Event_name(); }},
        {"Update event name", "EVZ", false, [&] { w.Menu_items.at("item_update_event").Click(); },
         [](cls_VideoFile_handler& f) { return f.Event_name(); }},
        {"Set Local heat start", nullptr, false, [&] { w.Menu_items.at("itemLocalheatstart").Click(); },
         [&](cls_VideoFile_handler& f) { return number(f.Start_local_Mill_Time(1)); }},
        {"Set Heat start", nullptr, false, [&] { w.Menu_items.at("item_heat_start").Click(); },
         [&](cls_VideoFile_handler& f) { return number(f.Start_PC_Mill_time(1)); }},
        {"Set lanenums", "5", false, [&] { w.Menu_items.at("item_set_lanenums").Click(); },
         [&](cls_VideoFile_handler& f) { return number(f.Lane_count()); }},
        {"Set rotated", nullptr, false, [&] { w.Menu_items.at("item_rot_true").Click(); },
         [](cls_VideoFile_handler& f) { return std::string(f.Stream_rotated(1) ? "rotated" : "not rotated"); }},
        {"the extra point (Escape held and a press on the picture)", nullptr, false,
         [&] {
             Hold(Qt::Key_Escape, true);
             Click(Qt::LeftButton, QPointF(30, 30));
             Hold(Qt::Key_Escape, false);
         },
         [](cls_VideoFile_handler& f) { return f.Hdr_spare1(); }},
        {"a result", nullptr, false,
         [&] {
             Show_Field(51);
             Key(Qt::Key_3);
         },
         [&](cls_VideoFile_handler& f) { return number(f.Heat_time(1, 3)); }},
        {"Clear all", nullptr, true, [&] { Results().item_clear_all_results_Click(); },
         [&](cls_VideoFile_handler& f) { return number(f.Heat_time(1, 1)); }},
        {"the start correction", nullptr, false,
         [&] {
             Results().Lbl_hms_correction_Click(2);
             Results().Cmd_time_MouseDown(0);
             Results().Cmd_time_MouseUp();
         },
         [&](cls_VideoFile_handler& f) { return number(f.Heat_Start_Correction(1)); }},
    };
    int heat = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string path = Heat("held_change" + std::to_string(++heat) + ".kd3");
        const auto stored = [&] {
            cls_VideoFile_handler store;
            store.File_name(path);
            store.Open_RGB_File();
            return row.value(store);
        };
        w.Handle_Open_File(path);
        ASSERT_TRUE(w.Replay_File.File_open());
        Show_Field(46);
        Key(Qt::Key_1);
        ASSERT_EQ(Header_Result(path, 1), 900);
        const std::string before = stored();
        ASSERT_EQ(row.value(w.Replay_File), before);

        Signal_pipe held, release;
        pid_t other = Other_Program_Holds(path, held, release);
        ASSERT_TRUE(held.Take());
        Binary_file::Set_Lock_Wait(std::chrono::milliseconds(100));
        dialogs.Reset();
        if (row.input) dialogs.Answer_Input(row.input);
        if (row.question) dialogs.Answer(ui::vbOK);
        // Read by the official while the other program lets go.
        dialogs.Answer_After(ui::vbOK, [&] {
            release.Give();
            EXPECT_EQ(Exit_Status(std::exchange(other, 0)), 0);
        });
        Is_Compiled = true;
        reports.clear();
        row.change();
        Is_Compiled = false;
        Binary_file::Set_Lock_Wait(bound);
        if (other) {
            release.Give();
            EXPECT_EQ(Exit_Status(other), 0);
        }
        EXPECT_TRUE(reports.empty()) << reports.front();
        std::vector<std::string> told;
        for (const Test_dialogs::Shown& shown : dialogs.Shown_Dialogs())
            if (shown.kind == Test_dialogs::Kind::message && shown.prompt.find(" is held by another program") != std::string::npos)
                told.push_back(shown.prompt);
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind("The heat " + path + " is held by another program", 0), 0u) << told[0];
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(row.value(w.Replay_File), before);

        // A result given next stores itself alone.
        Show_Field(60);
        Key(Qt::Key_2);
        EXPECT_EQ(stored(), before);
        EXPECT_EQ(row.value(w.Replay_File), before);
        EXPECT_EQ(Header_Result(path, 1), 900);
        EXPECT_EQ(Header_Result(path, 2), 1180);
        EXPECT_EQ(Header_Result(path, 3), w.Replay_File.Heat_time(1, 3));
        EXPECT_EQ(Row_At(0), (Row{"1", "1", " 00:00,90", "+0,00"}));
        EXPECT_EQ(Row_At(1), (Row{"2", "2", " 00:01,18", "+0,28"}));
        EXPECT_EQ(Row_At(2), Row{});
        EXPECT_EQ(Text(Results().Lbl_heat), "K1 Final A");
        EXPECT_EQ(Lane_Collection.size(), 3u);
        EXPECT_EQ(Lane_Collection[0].time(), 900);
        EXPECT_EQ(Lane_Collection[1].time(), 1180);
        EXPECT_EQ(Heat_Correction_Mill, 0);
        w.Close_File();
        dialogs.Reset();
    }
}

// A heat opened for reading, written by a later version of the program (its file writable) or a read-only file: a
// result, Clear all, the start correction and the extra point are each refused once, before anything is changed, in
// words true of the heat: the later version named, or the file's being read-only in the program's own words. The
// file keeps every byte.
TEST_F(Review_results, Changes_to_a_heat_opened_for_reading_are_refused_once_for_their_true_reason) {
    Frm_kanot_2& w = Window();
    Test_dialogs& dialogs = Test_dialogs::Instance();
    const struct {
        const char* what;
        std::function<void()> change;
        const char* read_only;  // told for a read-only file ("" for the store's own words)
        const char* undone;     // ends what is told for a later version's heat
    } rows[] = {
        {"a result",
         [&] {
             Show_Field(51);
             Key(Qt::Key_3);
         },
         "File is read-only!", " Nothing is stored in it."},
        {"Clear all", [&] { Results().item_clear_all_results_Click(); }, "Can\u00B4t alter this file, it is Read only!",
         " Nothing is cleared."},
        {"the start correction",
         [&] {
             Results().Lbl_hms_correction_Click(2);
             Results().Cmd_time_MouseDown(0);
             Results().Cmd_time_MouseUp();
         },
         "Can\u00B4t alter this file, it is Read only!", " Nothing is stored in it."},
        {"the extra point",
         [&] {
             Hold(Qt::Key_Escape, true);
             Click(Qt::LeftButton, QPointF(30, 30));
             Hold(Qt::Key_Escape, false);
         },
         "", " Nothing is stored in it."},
    };
    for (const bool later : {true, false}) {
        SCOPED_TRACE(later ? "written by a later version" : "a read-only file");
        const std::string path = Heat(later ? "later.kd3" : "read-only.kd3");
        Make_Heat_Read_Only(path, later);
        const auto bytes = [&] {
            std::ifstream in(path, std::ios::binary);
            return std::string(std::istreambuf_iterator<char>(in), {});
        };
        const std::string before = bytes();
        if (later) dialogs.Answer(ui::vbOK);  // this version opens it for reading only
        w.Handle_Open_File(path);
        ASSERT_TRUE(w.Replay_File.Read_only());
        const std::string document = w.Replay_File.XML_Header_string();
        Is_Compiled = true;
        for (const auto& row : rows) {
            SCOPED_TRACE(row.what);
            dialogs.Reset();
            reports.clear();
            dialogs.Answer(ui::vbOK);  // a second box would find no answer
            row.change();
            EXPECT_TRUE(reports.empty()) << reports.front();
            ASSERT_EQ(Prompts().size(), 1u);
            const std::string told = Prompts()[0];
            if (later) {
                EXPECT_EQ(told.rfind("The heat " + path + " was written by a later version of the program", 0), 0u) << told;
                EXPECT_TRUE(told.ends_with(row.undone)) << told;
            } else {
                EXPECT_EQ(told, *row.read_only ? std::string(row.read_only)
                                               : "The capture file " + path + " is read-only. Nothing is stored in it.");
            }
            EXPECT_TRUE(w.Replay_File.XML_Header_string() == document) << "the refused change stays in memory";
        }
        Is_Compiled = false;
        w.Close_File();
        dialogs.Reset();
        EXPECT_EQ(bytes(), before);
    }
}

// Every refusal an official sees in the review window, and every opening of a damaged heat, is kept in the event
// log as one line that names the heat: told once, logged once.
TEST_F(Review_results, Every_refusal_an_official_sees_is_one_line_of_the_event_log) {
    Frm_kanot_2& w = Window();
    const std::chrono::milliseconds bound = Binary_file::Longest_Lock_Wait();
    // The header text of the heat at `path` with `from`'s first text after it changed to `to`, proving itself.
    const auto Edit = [](const std::string& path, const std::string& from, const std::string& to) {
        std::string text = Text_Of(Record_Of(path));
        const size_t at = text.find(from) + from.size();
        text.replace(at, text.find('<', at) - at, to);
        Put_Record(path, Rewritten(Record_Of(path), text));
    };
    cls_VideoFile_handler second_window;
    std::optional<Signal_pipe> held, release;
    pid_t holder = 0;
    const struct {
        const char* what;
        std::function<void(const std::string&)> before_opening, change;
        std::vector<std::string> told;  // a part of each message
        bool by_key = true;             // the change ends in a result given by key; else it answers its dialogs
    } cases[] = {
        {"a read-only heat", [](const std::string& path) { chmod(path.c_str(), 0444); }, {}, {"File is read-only!"}},
        {"a heat moved away while open", {},
         [](const std::string& path) { std::filesystem::rename(path, path + ".moved"); },
         {"was deleted or moved while it was open"}},
        {"another program stored in the heat since it was opened here", {},
         [](const std::string& path) { EXPECT_TRUE(Other_Program_Stores(path, 2, 62000, 60)); },
         {"Another program changed the heat"}},
        {"another program stores as the write asks for the header's lock", {},
         [](const std::string& path) {
             Binary_file::Set_Fault_Hook(
                 [path, stored = false](Binary_file::Operation op, const std::string& file, int64_t, int64_t) mutable {
                     if (op == Binary_file::Operation::lock && file == path && !std::exchange(stored, true))
                         EXPECT_TRUE(Other_Program_Stores(path, 2, 62000, 60));
                     return Binary_file::Fault{};
                 });
         },
         {"Another program changed the heat"}},
        {"another program holds the heat beyond the wait", {},
         [&](const std::string& path) {
             held.emplace();
             release.emplace();
             holder = Other_Program_Holds(path, *held, *release);
             EXPECT_TRUE(held->Take());
             Binary_file::Set_Lock_Wait(std::chrono::milliseconds(100));
         },
         {"is held by another program"}},
        {"another window of this program stored in the heat since it was opened here", {},
         [&](const std::string& path) {
             second_window.File_name(path);
             second_window.Open_RGB_File();
             EXPECT_EQ(Attach_Result(second_window, 2, 0, false, 62000, 60, 5), Attach_Outcome::Stored);
         },
         {"was written by another window"}},
        {"a heat ID given after another window of this program stored in the heat", {},
         [&](const std::string& path) {
             second_window.File_name(path);
             second_window.Open_RGB_File();
             EXPECT_EQ(Attach_Result(second_window, 2, 0, false, 62000, 60, 5), Attach_Outcome::Stored);
             Test_dialogs::Instance().Answer_Input("K2 Final B");
             Test_dialogs::Instance().Answer(ui::vbOK);
             w.item_set_heat_id_Click();
         },
         {"was written by another window"}, false},
        {"a damaged result record of a lane of the course",
         [&](const std::string& path) { Edit(path, "<lane_record id=\"1\">\r\n<heat_time_mill>", "x"); }, {},
         {"lane 1's result record \"x\": that lane shows no result", "lane 1's result record \"x\": the heat takes"}},
        {"an opening of a heat whose start no capture writes",
         [&](const std::string& path) { Edit(path, "<start_local_mill>", "x"); }, {}, {"its start \"x\""}},
        {"an opening of a heat whose header fails its check",
         [](const std::string& path) {
             kd3::Header_Bytes record = Record_Of(path);
             record[100] ^= 1;
             Put_Record(path, record);
         },
         {}, {"fails its check"}},
    };
    int heat = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = Heat("refused" + std::to_string(++heat) + ".kd3");
        if (c.before_opening) c.before_opening(path);
        for (size_t n = 0; c.by_key && n < c.told.size(); ++n) Test_dialogs::Instance().Answer(ui::vbOK);
        reports.clear();
        Is_Compiled = true;
        w.Handle_Open_File(path);
        if (w.Replay_File.File_open()) {
            Show_Field(51);
            if (c.change) c.change(path);
            if (c.by_key) Key(Qt::Key_3);
        }
        Is_Compiled = false;
        Binary_file::Set_Fault_Hook(nullptr);
        Binary_file::Set_Lock_Wait(bound);
        if (release) release->Give();
        if (holder) EXPECT_EQ(Exit_Status(std::exchange(holder, 0)), 0);
        held.reset();
        release.reset();
        EXPECT_TRUE(reports.empty()) << reports.front();
        std::vector<std::string> prompts;
        for (const Test_dialogs::Shown& shown : Test_dialogs::Instance().Shown_Dialogs())
            if (shown.kind == Test_dialogs::Kind::message) prompts.push_back(shown.prompt);
        ASSERT_EQ(prompts.size(), c.told.size());
        for (size_t n = 0; n < prompts.size(); ++n) {
            EXPECT_NE(prompts[n].find(c.told[n]), std::string::npos) << prompts[n];
            EXPECT_EQ(Log_Lines_Telling(prompts[n], path), 1) << prompts[n];
        }
        w.Close_File();
        second_window.Close_File();
        Test_dialogs::Instance().Reset();
    }
}

TEST_F(Review_results, The_results_window_starts_at_the_right_edge_and_placed_rows_show_the_frame_cursor) {
    Frm_kanot_2& w = Window();
    w.Move(1500, 600);
    if (ui::Is_Loaded("Frm_results")) Results().Unload();
    Frm_results& f = Results();
    EXPECT_EQ(f.Left(), w.Left() + w.Width());
    EXPECT_EQ(f.Top(), 0);
    EXPECT_FALSE(f.Text_temp->isVisibleTo(&f));

    w.Handle_Open_File(Heat("hover.kd3"));
    ASSERT_TRUE(w.Replay_File.File_open());
    Show_Field(41);
    w.Attach_Time(2, 0, false);
    w.Attach_Time(1, Disqualified, false);
    ASSERT_EQ(Row_At(0)[1], "2");
    ASSERT_EQ(Row_At(1)[2], "DSQ");
    const QImage frame = QPixmap(":/cursor/FRAME").toImage();
    ASSERT_FALSE(frame.isNull());
    f.Lbl_result_rank_MouseMove(0);
    EXPECT_EQ(f.Lbl_result_rank(0).cursor().shape(), Qt::BitmapCursor);
    EXPECT_EQ(f.Lbl_result_rank(0).cursor().pixmap().toImage(), frame);
    // A code has no goal field to go to: the screen's pointer override goes back to the default pointer.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    f.Lbl_result_rank_MouseMove(1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(f.Lbl_result_rank(1).cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(reports.empty()) << reports.front();
}

}  // namespace
