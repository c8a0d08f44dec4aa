// The live preview's course set-up: marks and goal-line ends dragged at video points with their edge,
// lock and button rules, the ini strings written by saving, the lane count kept in range, and the
// console's timing correction.
#include "Test_dialogs.h"
#include "capture/Form_capture_multi_file.h"
#include "capture/Frm_fullscreen.h"
#include "review/Module_Vantorel_course.h"
#include "review/Module_Vantorel_overlay.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/Program_commands.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/VbError.h"

#include <QCoreApplication>
#include <QAction>
#include <QEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QWheelEvent>
#include <QLabel>
#include <QSpinBox>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>
#include <gtest/gtest.h>

using namespace Module_Vantorel;

namespace {

class Live_preview : public testing::Test {
protected:
    void SetUp() override {
        AppData_Folder = Test_folder();
        Ini_file_path = Test_folder() + "/Vantorel_HDMI.ini";
        Write_Ini_Text("[Canoe]\nLane_num=6\nGoalline=200,020,200,220\n");
        Display_Width = 400;
        Display_Height = 240;
        Screen_Scale_Height = 1000;
        Run_Mode = 1;
        Draw_Lanemarks = true;
        Drag_Lane = -1;  // as the review window's load leaves it

        Program_commands::Commands commands;
        commands.Review_Lanes_Locked = [this] { return locked_; };
        Program_commands::Install(commands);
        Test_dialogs::Instance().Reset();
    }
    void TearDown() override {
        ui::Destroy_All_Forms();
        Program_commands::Install({});
        Test_dialogs::Instance().Expect_All_Answers_Used();
    }
    static void Write_Ini_Text(const std::string& text) { std::ofstream(Ini_file_path) << text; }
    static std::string Canoe(const char* key) { return Non_dependant::Read_Ini("Canoe", key, Ini_file_path, "<none>"); }
    static void Release(QWidget* target) {
        const QPointF at(2, 2);
        QMouseEvent release(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                            Qt::NoModifier);
        QCoreApplication::sendEvent(target, &release);
    }
    static std::string Sixteen_Lanes() {
        std::string lanes;
        for (int i = 0; i < 16; ++i) lanes += "00300030";
        return "Lanes=" + lanes + "\n";
    }
    static void Drag(Frm_fullscreen& p, int16_t button, float x0, float y0, float x1, float y1) {
        p.Picture_MouseDown(button, x0, y0);
        p.Picture_MouseMove(button, x1, y1);
        p.Picture_MouseUp();
    }
    bool locked_ = false;
};

TEST_F(Live_preview, LaneMarksDragByTheGrabbedPointAndStopBeforeTheEdges) {
    Frm_fullscreen& p = Frm_fullscreen::Instance();
    ASSERT_EQ(p.Course().lanes.size(), 16u);
    p.Course().lanes[0].Lane_pos_X(100);
    p.Course().lanes[0].Lane_pos_Y(100);
    p.Course().lanes[1].Lane_pos_X(105);  // overlaps the first mark
    p.Course().lanes[1].Lane_pos_Y(105);
    struct Case {
        const char* name;
        float to_x, to_y;
        int32_t x, y;
    };
    const Case cases[] = {
        {"moved by the pointer's offset", 150, 80, 148, 78},
        {"left edge: x 0 is refused", -50, 80, 148, 78},
        {"last pixel before the right edge", 401.4F, 60, 399, 58},
        {"right edge: x = width is refused", 402, 60, 399, 58},
        {"bottom edge refused", 401, 400, 399, 58},
    };
    // The grab at (102, 102) is 2 pixels off the first mark's centre; it wins over the second mark.
    float from_x = 102, from_y = 102;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.Picture_MouseDown(1, from_x, from_y);
        // The press holds the lane in the mouse state the review window's picture shares.
        EXPECT_EQ(Module_Vantorel::Drag_Lane, p.Course().lanes[0].Lane_number());
        p.Picture_MouseMove(1, c.to_x, c.to_y);
        p.Picture_MouseUp();
        EXPECT_EQ(Module_Vantorel::Drag_Lane, -1);
        EXPECT_EQ(p.Course().lanes[0].X(), c.x);
        EXPECT_EQ(p.Course().lanes[0].Y(), c.y);
        EXPECT_EQ(p.Course().lanes[1].X(), 105);
        from_x = static_cast<float>(p.Course().lanes[0].X() + 2);
        from_y = static_cast<float>(p.Course().lanes[0].Y() + 2);
    }
    EXPECT_TRUE(p.Course_Moved());
}

TEST_F(Live_preview, LockedHiddenAndRightButtonRules) {
    Frm_fullscreen& p = Frm_fullscreen::Instance();
    p.Course().lanes[0].Lane_pos_X(60);
    p.Course().lanes[0].Lane_pos_Y(60);
    p.Course().lanes[15].Lane_pos_X(300);  // beyond the lane count: not drawn but still dragged
    p.Course().lanes[15].Lane_pos_Y(150);

    locked_ = true;
    Drag(p, 1, 60, 60, 80, 90);
    EXPECT_EQ(p.Course().lanes[0].X(), 60) << "locked lanes do not move";
    locked_ = false;

    Drag(p, 2, 60, 60, 80, 90);
    EXPECT_EQ(p.Course().lanes[0].X(), 60) << "the right button moves no mark";
    EXPECT_TRUE(p.Course_Moved()) << "but counts as a move";

    p.Course().show_lanes = false;
    Drag(p, 1, 300, 150, 310, 160);
    EXPECT_EQ(p.Course().lanes[15].X(), 310);
    EXPECT_EQ(p.Course().lanes[15].Y(), 160);

    // Goal line: any button drags an end; hidden or outside run mode 1 it stays.
    Drag(p, 2, 201, 21, 250, 30);
    EXPECT_EQ(p.Course().goal.x1, 249);
    EXPECT_EQ(p.Course().goal.y1, 29);
    EXPECT_EQ(Press_Goalline.x1, 200) << "the line as it stood at the press";
    EXPECT_EQ(Press_Goalline.y1, 20);
    Drag(p, 1, 200, 220, 200, 300);
    EXPECT_EQ(p.Course().goal.y2, 220) << "an end beyond the bottom edge is refused";
    Drag(p, 1, 200, 220, 190, 200);
    EXPECT_EQ(p.Course().goal.x2, 190);
    EXPECT_EQ(p.Course().goal.y2, 200);
    p.Course().show_goalline = false;
    Drag(p, 1, 190, 200, 100, 100);
    EXPECT_EQ(p.Course().goal.x2, 190);
    p.Course().show_goalline = true;
    Run_Mode = 0;
    Drag(p, 1, 190, 200, 100, 100);
    EXPECT_EQ(p.Course().goal.x2, 190);
}

TEST_F(Live_preview, SavingWritesTheIniStrings) {
    Frm_fullscreen& p = Frm_fullscreen::Instance();
    p.Course().goal = {5, 100, 1056, 100};
    p.Reset_lane_Positions();
    p.Save_All();
    EXPECT_EQ(Canoe("Goalline"), "005,100,1056,100");
    const std::string lanes = Canoe("Lanes");
    ASSERT_EQ(lanes.size(), 128u);
    EXPECT_EQ(lanes.substr(0, 16), "0030003000500050");
    EXPECT_EQ(lanes.substr(120), "03300330");
    EXPECT_EQ(Canoe("ShowLanes"), "True");
    EXPECT_EQ(Canoe("FlipLanes"), "False");
    EXPECT_FALSE(p.Course_Moved());

    p.Option_first_lane_Click(true);
    EXPECT_EQ(Canoe("Lane_Zero"), "True");
    EXPECT_EQ(p.Course().lanes[0].Lane_number(), 0);
    EXPECT_EQ(p.Course().lanes[15].Lane_number(), 15);
    p.Option_first_lane_Click(false);
    EXPECT_EQ(p.Course().lanes[15].Lane_number(), 16);

    p.UpDown_Lanes->setValue(16);
    Release(p.UpDown_Lanes);
    EXPECT_EQ(p.Course().lane_count, 15);
    EXPECT_EQ(Canoe("Lane_num"), "15");
}

// A stored lane count the control cannot show becomes 2; one it can show stays. The load writes the count
// back in both cases, as a release of the control does, and logs nothing of it.
TEST_F(Live_preview, OutOfRangeLaneCountBecomesTwoAndIsWrittenBack) {
    struct Case {
        const char* stored;
        int16_t shown;
        const char* written;
    };
    for (const Case& c : {Case{"16", 2, "2"}, Case{"15", 15, "15"}, Case{"1", 2, "2"}, Case{"40", 2, "2"},
                          Case{"07", 7, "7"}}) {
        SCOPED_TRACE(c.stored);
        std::string lanes;
        for (int i = 0; i < 16; ++i) lanes += "00300030";
        Write_Ini_Text(std::string("[Canoe]\nLanes=") + lanes + "\nLane_num=" + c.stored + "\n");
        Frm_fullscreen& p = Frm_fullscreen::Instance();
        EXPECT_EQ(p.Course().lane_count, c.shown);
        EXPECT_EQ(p.UpDown_Lanes->value(), c.shown);
        EXPECT_EQ(Canoe("Lane_num"), c.written);
        EXPECT_EQ(p.Lbl_num_lanes->text().toStdString(), std::to_string(c.shown));
        std::ifstream log(AppData_Folder + "/Vantorel_eventlog.txt");
        const std::string logged((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(logged.find("Lane_num"), std::string::npos) << logged;
        ui::Destroy_All_Forms();
    }
}

TEST_F(Live_preview, UnsavedEditsSurviveActivationAndAreOfferedAtClose) {
    Frm_fullscreen& p = Frm_fullscreen::Instance();
    p.Show();
    p.Course().lanes[0].Lane_pos_X(60);
    p.Course().lanes[0].Lane_pos_Y(60);
    Drag(p, 1, 60, 60, 70, 70);
    QEvent activate(QEvent::WindowActivate);
    QCoreApplication::sendEvent(&p, &activate);
    ASSERT_TRUE(p.Course_Moved());
    Test_dialogs::Instance().Answer(ui::vbOK);
    p.Command_close_Click();
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(),
              std::vector<std::string>{"Lanes or goal line has been moved. Save your changes?"});
    EXPECT_EQ(Canoe("Lanes").substr(0, 8), "00700070");
    EXPECT_EQ(Run_Mode, 0);
}

// The answer converts as a Long does (blanks, a fraction rounded halves to even); Cancel's empty answer
// and any other text that is no number raise the conversion error, reported where the trap is armed,
// and nothing is stored.
TEST_F(Live_preview, TimingCorrectionConvertsTheAnswerAndAnEmptyOneIsAnError) {
    Write_Ini_Text("[Canoe]\nsave_folder1=" + Test_folder() + "\nevent_name=Cup\n");
    Form_capture_multi_file& console = Form_capture_multi_file::Instance();
    struct Case {
        const char* answer;  // nullptr: Cancel
        bool armed;
        std::optional<int32_t> stored;
    };
    std::vector<std::string> reports;
    vb::Set_Error_Reporter([&](const std::string&, int32_t number, int32_t, const std::string& location,
                               const std::string&) {
        reports.push_back(std::to_string(number) + " " + location);
    });
    const std::string where = "item_timing_correction_Click of Form Form_capture_multi_file";
    for (const Case& c : {Case{"-15", true, -15}, Case{" 12 ", true, 12}, Case{"12.5", true, 12}, Case{"13.5", true, 14},
                          Case{nullptr, true, {}}, Case{"", true, {}}, Case{"12ms", true, {}}, Case{nullptr, false, {}}}) {
        SCOPED_TRACE(c.answer ? c.answer : "Cancel");
        Timing_Correction = 40;
        Non_dependant::Write_Ini("Settings", "timingcorrection", "40", Ini_file_path);
        Is_Compiled = c.armed;
        reports.clear();
        if (c.answer)
            Test_dialogs::Instance().Answer_Input(c.answer);
        else
            Test_dialogs::Instance().Cancel_Input();
        bool raised = false;
        try {
            console.item_timing_correction_Click();
        } catch (const VbError& e) {
            raised = true;
            EXPECT_EQ(e.Number(), vb::Err_Type_Mismatch);
        }
        const bool stored = c.stored.has_value();
        EXPECT_EQ(Timing_Correction, c.stored.value_or(40));
        EXPECT_EQ(Non_dependant::Read_Ini("Settings", "timingcorrection", Ini_file_path, ""),
                  std::to_string(c.stored.value_or(40)));
        EXPECT_EQ(raised, !stored && !c.armed);
        EXPECT_EQ(reports, stored || !c.armed ? std::vector<std::string>{}
                                              : std::vector<std::string>{"13 " + where});
    }
    vb::Set_Error_Reporter(nullptr);
}

// The capture stops and waits before the review window is asked to open the last finished heat, which
// it does itself (Open_last_File refuses one under 1 MB with "Empty file!").
TEST_F(Live_preview, ViewLastFinishedStopsTheCaptureBeforeTheReviewOpensTheHeat) {
    Write_Ini_Text("[Canoe]\nsave_folder1=" + Test_folder() + "\nevent_name=Cup\n");
    std::vector<std::string> calls;
    Program_commands::Commands commands;
    commands.Stop_All_Captures = [&] { calls.push_back("stop"); };
    commands.View_last_File = [&] { calls.push_back("view last"); };
    Program_commands::Install(commands);
    Form_capture_multi_file& console = Form_capture_multi_file::Instance();
    console.Show();
    for (const std::string last : {"/races/CupHeat1.kd3", ""}) {
        calls.clear();
        Last_Captured_File = last;
        console.View_Last_Finished();
        EXPECT_EQ(calls, (std::vector<std::string>{"stop", "view last"}));
    }
    Last_Captured_File.clear();
}

TEST_F(Live_preview, TheHiddenGiveEventNameItemAsksTheReviewWindow) {
    int asked = 0;
    Program_commands::Commands commands;
    commands.Enter_Event_name = [&] { ++asked; };
    Program_commands::Install(commands);
    Frm_fullscreen& p = Frm_fullscreen::Instance();
    QAction* item = nullptr;
    for (QAction* a : p.findChildren<QAction*>())
        if (a->text() == "Give event name") item = a;
    ASSERT_NE(item, nullptr);
    QMenu* settings = qobject_cast<QMenu*>(item->parent());
    ASSERT_NE(settings, nullptr);
    EXPECT_FALSE(settings->menuAction()->isVisible());
    item->trigger();
    EXPECT_EQ(asked, 1);
}

}  // namespace

// "Save options" stores options, goal line and lanes; the lane count is stored by its own control alone.
TEST_F(Live_preview, SaveOptionsLeavesTheLaneCountToItsControl) {
    Write_Ini_Text("[Canoe]\n" + Sixteen_Lanes() + "Lane_num=6\nGoalline=200,020,200,220\n");
    Frm_fullscreen& p = Frm_fullscreen::Instance();
    ASSERT_EQ(p.Course().lane_count, 6);
    p.Course().lane_count = 9;
    p.Save_All();
    EXPECT_EQ(Canoe("Lane_num"), "6");
    EXPECT_EQ(Canoe("Goalline"), "200,020,200,220");
}

// The lane count is taken when the mouse lets go of the up-down control, and written then, also unchanged;
// the wheel does not turn it and keys do not reach it.
TEST_F(Live_preview, TheLaneCountIsTakenAtTheMouseRelease) {
    Write_Ini_Text("[Canoe]\n" + Sixteen_Lanes() + "Lane_num=6\n");
    Frm_fullscreen& p = Frm_fullscreen::Instance();
    ASSERT_EQ(p.Course().lane_count, 6);
    p.UpDown_Lanes->stepUp();
    EXPECT_EQ(p.Course().lane_count, 6);
    Non_dependant::Write_Ini("Canoe", "Lane_num", "x", Ini_file_path);
    Release(p.UpDown_Lanes);
    EXPECT_EQ(p.Course().lane_count, 7);
    EXPECT_EQ(Canoe("Lane_num"), "7");
    EXPECT_EQ(p.Lbl_num_lanes->text(), "7");
    Non_dependant::Write_Ini("Canoe", "Lane_num", "x", Ini_file_path);
    Release(p.UpDown_Lanes);
    EXPECT_EQ(Canoe("Lane_num"), "7");
    const QPointF at(2, 2);
    QWheelEvent wheel(at, p.UpDown_Lanes->mapToGlobal(at), {}, {0, 120}, Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                      false);
    QCoreApplication::sendEvent(p.UpDown_Lanes, &wheel);
    EXPECT_EQ(p.UpDown_Lanes->value(), 7);
    EXPECT_EQ(p.UpDown_Lanes->focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(p.item_zoom->shortcut(), QKeySequence("Ctrl+Z"));
}

// A goal line is shown as stored, also one outside the picture ("Reset Goal line" brings it back).
TEST_F(Live_preview, TheGoalLineIsTakenAsStored) {
    Write_Ini_Text("[Canoe]\nGoalline=100,100,505,100\n");
    Frm_fullscreen& p = Frm_fullscreen::Instance();
    EXPECT_EQ(p.Course().goal.x2, 505);
    EXPECT_EQ(p.Course().goal.y1, 100);
}

// The resets of the course are asked under the title "Vantorel Exit", Cancel the default.
TEST_F(Live_preview, TheResetsAreAskedUnderTheExitTitle) {
    Frm_fullscreen& p = Frm_fullscreen::Instance();
    for (const char* item : {"Reset lane positions", "Reset Goal line"}) {
        SCOPED_TRACE(item);
        Test_dialogs::Instance().Reset();
        Test_dialogs::Instance().Answer(ui::vbCancel);
        for (QAction* action : p.menu_form->actions())
            if (action->text() == item) action->trigger();
        ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
        EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].title, "Vantorel Exit");
    }
}
