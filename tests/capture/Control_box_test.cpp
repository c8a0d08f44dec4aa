// The control box drives the console's heats through the simulated board, on a fake clock: the quiet
// periods after the load and after an attach, arming and the remote contact, the start button, the
// capture switch, the lamp and the validation panel.
#include "Heat_console_fixture.h"
#include "Holding_program.h"
#include "Trapped_reports.h"
#include "Waiting_program.h"

#include "platform/controlbox/Interface_kit.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Error_trap.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>

#include <filesystem>
#include <fstream>
#include <memory>

namespace {

using State = Form_capture_multi_file::Slot_state;
using controlbox::Simulated_board;

class Control_box : public Heat_console {
protected:
    // A running console whose box counts on the fake clock from `load_tick_` on, with heat A initiated.
    Form_capture_multi_file& Console_With_Box() {
        Form_capture_multi_file& console = Running_Console();
        console.Text_Heat_ID[0]->setText("1");
        console.Command_newFile_Click(0);
        EXPECT_TRUE(Done(console));
        console.Box_Tick = [this] { return now_; };
        now_ = load_tick_;
        console.Open_Control_Box();  // opened again, as the load does, now on the fake clock
        return console;
    }
    // The console with the box attached past its quiet period, and heat A started.
    Form_capture_multi_file& Console_With_Heat_A_Started() {
        Form_capture_multi_file& console = Console_With_Box();
        Simulated_board::Instance().Attach();
        At(6000);
        Start_When_Ready(console, 0);
        EXPECT_TRUE(Done(console));
        return console;
    }
    void At(int32_t after_load) { now_ = sys::Tick_Add(load_tick_, after_load); }
    std::string Notice(Form_capture_multi_file& console) { return console.Label_box_message->text().toStdString(); }

    const int32_t load_tick_ = 2147480000;  // the tick wraps inside the sequence
    int32_t now_ = 0;
};

// Answers as the script does, after `during` has run while the message is shown.
class Dialogs_with_hook final : public ui::Dialog_service {
public:
    std::function<void(const std::string&)> during;
    int32_t Message_Box(const std::string& prompt, int32_t buttons, const std::string& title) override {
        if (during) during(prompt);
        return Test_dialogs::Instance().Message_Box(prompt, buttons, title);
    }
    std::optional<std::string> Input_Box(const std::string& p, const std::string& t, const std::string& d) override {
        return Test_dialogs::Instance().Input_Box(p, t, d);
    }
    std::optional<std::string> Open_File(const ui::File_Request& r) override { return Test_dialogs::Instance().Open_File(r); }
    std::optional<std::string> Browse_Folder(const std::string& t, const std::string& s) override {
        return Test_dialogs::Instance().Browse_Folder(t, s);
    }
};

}  // namespace

TEST_F(Control_box, A_sequence_of_inputs_drives_heats_through_the_box) {
    Form_capture_multi_file& console = Console_With_Box();
    Simulated_board& board = Simulated_board::Instance();
    enum Act { attach, detach, input, new_heat_b, new_heat_c, start_c_by_button };
    struct Row {
        int32_t t;
        Act act;
        int32_t index;
        bool on;
        State a, b;
        bool segment, lamp;
        const char* notice;  // what the notice line shows, "" for none
    } rows[] = {
        {0, attach, 0, false, State::Initiated, State::Empty, false, false, ""},
        // Inside the quiet period the start button and the capture switch are dropped: nothing acts on
        // them later either, so no start is dated at the period's end.
        {1000, input, 2, true, State::Initiated, State::Empty, false, false, ""},
        {4999, input, 5, true, State::Initiated, State::Empty, false, false, ""},
        {5000, input, 3, true, State::Initiated, State::Empty, false, false, ""},
        {5010, input, 2, false, State::Initiated, State::Empty, false, false, ""},
        {5020, input, 5, false, State::Initiated, State::Empty, false, false, ""},
        {5050, input, 5, true, State::Initiated, State::Empty, false, false, "Heat not started!"},
        {5060, input, 5, false, State::Initiated, State::Empty, false, false, "Heat not started!"},
        // Armed with the contact off: the contact closing starts heat A and lights the lamp; the start
        // went through, so the refusal before no longer shows.
        {5100, input, 1, true, State::Initiated, State::Empty, false, false, "Heat not started!"},
        {5200, input, 0, true, State::Started, State::Empty, false, true, ""},
        {5300, input, 0, false, State::Started, State::Empty, false, false, ""},
        {5400, input, 0, true, State::Started, State::Empty, false, true, "Heat A already started! (m1)"},
        {5500, input, 0, false, State::Started, State::Empty, false, false, "Heat A already started! (m1)"},
        {5600, input, 1, false, State::Started, State::Empty, false, false, "Heat A already started! (m1)"},
        // Heat B selected; disarmed, the contact only drives the lamp; armed while closed, opening starts.
        {5700, new_heat_b, 0, false, State::Started, State::Initiated, false, false, "Heat A already started! (m1)"},
        {5800, input, 0, true, State::Started, State::Initiated, false, true, "Heat A already started! (m1)"},
        {5900, input, 1, true, State::Started, State::Initiated, false, true, "Heat A already started! (m1)"},
        {6000, input, 0, false, State::Started, State::Started, false, false, ""},
        // The capture switch: one segment of heat B.
        {6100, input, 5, true, State::Started, State::Started, true, false, ""},
        {6200, input, 5, false, State::Started, State::Started, false, false, ""},
        // Detached and attached again: a new quiet period.
        {7000, detach, 0, false, State::Started, State::Started, false, false, ""},
        {8000, attach, 0, false, State::Started, State::Started, false, false, ""},
        {12999, input, 5, true, State::Started, State::Started, false, false, ""},
        {13000, input, 5, false, State::Started, State::Started, false, false, ""},
        {13001, input, 5, true, State::Started, State::Started, true, false, ""},
        {13002, input, 5, false, State::Started, State::Started, false, false, ""},
        {13003, input, 2, true, State::Started, State::Started, false, false, "Heat B already started! (m1)"},
        {13004, input, 2, false, State::Started, State::Started, false, false, "Heat B already started! (m1)"},
        // Capture refused for a heat not started, then heat C started and captured: the notice goes.
        {13005, new_heat_c, 0, false, State::Started, State::Started, false, false, "Heat B already started! (m1)"},
        {13006, input, 5, true, State::Started, State::Started, false, false, "Heat not started!"},
        {13007, input, 5, false, State::Started, State::Started, false, false, "Heat not started!"},
        {13008, start_c_by_button, 0, false, State::Started, State::Started, false, false, ""},
        {13009, input, 5, true, State::Started, State::Started, true, false, ""},
        {13010, input, 5, false, State::Started, State::Started, false, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.t) + " ms, act " + std::to_string(row.act) + ", input " + std::to_string(row.index));
        At(row.t);
        // The start button, the remote contact and Start may start a heat: a start takes a frame of its moment.
        if (row.act == start_c_by_button || (row.act == input && (row.index == 0 || row.index == 2))) {
            ASSERT_TRUE(Ready_For_A_Start(console));
        }
        switch (row.act) {
        case attach: board.Attach(); break;
        case detach: board.Detach(); break;
        case input: board.Set_Input(row.index, row.on); break;
        case new_heat_b:
            console.Text_Heat_ID[1]->setText("2");
            console.Command_newFile_Click(1);
            console.Set_Active_heat(1);
            break;
        case new_heat_c:
            console.Text_Heat_ID[2]->setText("3");
            console.Command_newFile_Click(2);
            console.Set_Active_heat(2);
            break;
        case start_c_by_button: console.Handle_Start_Event(2); break;
        }
        ASSERT_TRUE(Done(console));
        EXPECT_EQ(console.State(0), row.a);
        EXPECT_EQ(console.State(1), row.b);
        EXPECT_EQ(console.Recorder().Segment_Open(), row.segment);
        // Capture shows pressed while the box's segment records, as while the button holds one.
        EXPECT_EQ(console.Command_Capture->isChecked(), row.segment);
        if (row.segment) {
            EXPECT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 3; }));
        }
        EXPECT_EQ(board.Output(0), row.lamp);
        EXPECT_NE(Notice(console).find(row.notice), std::string::npos) << Notice(console);
        EXPECT_EQ(console.Label_box_message->isVisibleTo(&console), *row.notice != '\0') << Notice(console);
        EXPECT_EQ(console.p_Phidget_Attached(), row.act != detach);
        EXPECT_EQ(Phidget_Serial, row.act == detach ? "" : std::to_string(Simulated_board::Simulated_Serial));
    }
    EXPECT_GE(Read(console.File_path(2)).frames, 3);
    // Two segments of heat B reached its file; no operation of the box showed a dialog.
    EXPECT_EQ(Read(console.File_path(1)).segments, 2);
    EXPECT_GE(Read(console.File_path(1)).frames, 6);
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
}

// A refusal of the box shows whole on the notice row, however long and in as many lines as it has; the row
// goes when a start goes through.
TEST_F(Control_box, A_refusal_shows_whole_on_the_notice_row) {
    Form_capture_multi_file& console = Console_With_Box();
    Large_Type(console);
    Simulated_board& board = Simulated_board::Instance();
    board.Attach();
    At(6000);
    struct Row {
        const char* what;
        std::function<void()> before;
        const char* notice;
    } rows[] = {
        {"no frames arrive", [&] { console.Stop_Capture(); }, "Heat A was not started: no frames arrive from the camera."},
        {"a format of 30 frames a second",
         [&] {
             Non_dependant::Write_Ini("capturesettings", "videoproperty", "5", Ini_file_path);  // 640*480/30
             Test_dialogs::Instance().Answer(ui::vbOK);  // the format heat A would be refused at
             console.Set_Source_and_Property();
             ASSERT_TRUE(Wait_For([&] { return Camera_Ready(console); }));
         },
         "Heat A: not started: the camera delivers 640*480/30"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.before();
        board.Set_Input(2, true);
        board.Set_Input(2, false);
        ASSERT_TRUE(Done(console));
        EXPECT_EQ(console.State(0), State::Initiated);
        EXPECT_NE(Notice(console).find(row.notice), std::string::npos) << Notice(console);
        EXPECT_TRUE(Shows_Whole(console, *console.Label_box_message));
    }
    const int design_height = 10005 / ui::Twips_Per_Pixel_Y();
    EXPECT_GT(console.Label_box_message->parentWidget()->height(), design_height);
    // Back at 25 frames a second: the start goes through, and the window is as it was laid out.
    Non_dependant::Write_Ini("capturesettings", "videoproperty", "6", Ini_file_path);
    console.Set_Source_and_Property();
    ASSERT_TRUE(Ready_For_A_Start(console));
    board.Set_Input(2, true);
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(console.State(0), State::Started);
    EXPECT_FALSE(console.Label_box_message->isVisibleTo(&console));
    EXPECT_EQ(console.Label_box_message->parentWidget()->height(), design_height);
}

// A refusal of a box operation is kept in the event log once, as the box's, in the words the operation keeps
// it in: the notice row adds no second line of its own.
TEST_F(Control_box, A_refusal_of_the_box_is_kept_in_the_event_log_once) {
    Form_capture_multi_file& console = Console_With_Box();  // heat A made, not started
    Simulated_board& board = Simulated_board::Instance();
    board.Attach();
    At(6000);
    const std::string path = console.File_path(0);
    struct Row {
        const char* what;
        std::function<void()> before;
        int32_t input;  // pressed and let go: 2 the start button, 5 the capture switch
        std::string logged;
    } rows[] = {
        {"a capture of a heat not started", [] {}, 5, " Control box: Heat not started!"},
        {"a start of a heat whose file is gone", [&] { std::filesystem::rename(path, path + ".away"); }, 2,
         " Control box: Heat A was not started: can't find file " + path},
        {"a capture of a heat whose file is read-only",
         [&] {
             std::filesystem::rename(path + ".away", path);
             ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
             ASSERT_TRUE(Done(console));
             ASSERT_EQ(console.State(0), State::Started);
             std::filesystem::permissions(path, std::filesystem::perms::owner_read);
         },
         5, " Control box: Heat A: The capture file " + path + " is read-only; nothing is recorded."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ASSERT_NO_FATAL_FAILURE(row.before());
        if (row.input == 2) {
            ASSERT_TRUE(Ready_For_A_Start(console));
        }
        const size_t before = Event_Log_Lines().size();
        board.Set_Input(row.input, true);
        board.Set_Input(row.input, false);
        ASSERT_TRUE(Done(console));
        const std::vector<std::string> lines = Event_Log_Lines();
        const auto added = lines.begin() + static_cast<ptrdiff_t>(std::min(before, lines.size()));
        EXPECT_EQ(std::vector<std::string>(added, lines.end()), std::vector<std::string>{row.logged});
        EXPECT_FALSE(console.Recorder().Segment_Open());
        EXPECT_FALSE(Notice(console).empty());
    }
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
}

// While a heat operation asks the operator, changes of the box wait and follow it in order.
TEST_F(Control_box, Changes_during_an_operators_message_are_applied_after_it) {
    Form_capture_multi_file& console = Console_With_Heat_A_Started();
    Simulated_board& board = Simulated_board::Instance();
    ASSERT_EQ(console.State(0), State::Started);
    Dialogs_with_hook hook;
    std::vector<State> seen_during;
    hook.during = [&](const std::string&) {
        board.Set_Input(2, true);  // start button pressed and released while the abort question is shown
        board.Set_Input(2, false);
        board.Set_Input(5, true);
        seen_during.push_back(console.State(0));
        // The capture switch records from its signal, the question open or not.
        seen_during.push_back(console.Recorder().Segment_Open() ? State::Empty : State::Finished);
        // The start that waited takes a frame of the moment it is handled.
        EXPECT_TRUE(Ready_For_A_Start(console));
    };
    ui::Set_Dialog_Service(&hook);
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Abort(0);
    ui::Set_Dialog_Service(&Test_dialogs::Instance());
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(seen_during, (std::vector<State>{State::Started, State::Empty}));
    // Aborted by the operator, then started again by the press that waited, then the capture switch.
    EXPECT_EQ(console.State(0), State::Started);
    EXPECT_TRUE(console.Recorder().Segment_Open());
    board.Set_Input(5, false);
    EXPECT_FALSE(console.Recorder().Segment_Open());
    ASSERT_TRUE(Done(console));
    EXPECT_GT(Read(console.File_path(0)).start_local, 0);
}

// A start signal that waited behind an operator's question starts its heat at the moment it came, by the
// start button and by the armed remote contact alike.
TEST_F(Control_box, A_start_that_waited_for_an_operators_question_keeps_the_moment_of_its_signal) {
    struct Row {
        const char* signal;
        std::vector<std::pair<int32_t, bool>> before, inputs;
    } rows[] = {
        {"start button", {}, {{2, true}, {2, false}}},
        {"remote contact", {{1, true}}, {{0, true}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.signal);
        Form_capture_multi_file& console = Console_With_Heat_A_Started();
        Simulated_board& board = Simulated_board::Instance();
        console.Text_Heat_ID[1]->setText("2");
        ASSERT_NO_FATAL_FAILURE(New_File(console, 1));
        console.Set_Active_Heat_start(1);
        for (const auto& [index, on] : row.before) board.Set_Input(index, on);
        ASSERT_EQ(console.State(1), State::Initiated);
        int32_t local_before = 0, local_after = 0;
        int32_t events_before = 0, events_after = 0;
        Dialogs_with_hook hook;
        hook.during = [&](const std::string&) {
            // The signal comes while the question about heat A is open; the operator answers later.
            local_before = Non_dependant::Get_Local_Mill_Time();
            const int64_t seen = console.Recorder().Frames_Seen();
            events_before = console.Recorder().Take_Start_Values().events;
            for (const auto& [index, on] : row.inputs) board.Set_Input(index, on);
            events_after = console.Recorder().Take_Start_Values().events;
            local_after = Non_dependant::Get_Local_Mill_Time();
            EXPECT_TRUE(Wait_For([&] { return console.Recorder().Frames_Seen() >= seen + 5; }));
        };
        ui::Set_Dialog_Service(&hook);
        Test_dialogs::Instance().Answer(ui::vbCancel);
        console.Handle_Abort(0);
        ui::Set_Dialog_Service(&Test_dialogs::Instance());
        ASSERT_TRUE(Done(console));
        ASSERT_EQ(console.State(1), State::Started);
        const Read_back b = Read(console.File_path(1));
        EXPECT_GE(b.start_local, local_before);
        EXPECT_LE(b.start_local, local_after);
        EXPECT_GE(b.start_events, events_before);
        EXPECT_LE(b.start_events, events_after);
        // The next row starts from a fresh console, with no started heat to restore.
        ui::Destroy_All_Forms();
        board.Reset();
        Use_Folder(Test_folder());
    }
}

TEST_F(Control_box, The_validation_panel_shows_every_input_and_touches_no_heat) {
    Form_capture_multi_file& console = Console_With_Box();
    Simulated_board& board = Simulated_board::Instance();
    auto colour = [](QWidget* w) { return w->property("vbColour").toInt(); };
    constexpr int32_t red = 255, green = 65280, face = static_cast<int32_t>(0x8000000F);
    console.item_test_control_box->trigger();
    ASSERT_TRUE(console.Frame_Control_box->isVisibleTo(&console));
    EXPECT_EQ(console.Label_attached->text(), "Box not attached");
    for (QWidget* shape : console.Shape_Button) EXPECT_EQ(colour(shape), face);  // input 3 too
    board.Attach();
    EXPECT_EQ(console.Label_attached->text(), "Box attached");
    EXPECT_EQ(console.Label_serial->text(), "Serial: 21600");
    At(5000);
    struct Row {
        int32_t index;
        bool on;
        QWidget* shape;
        int32_t expected;
    } rows[] = {
        {2, true, console.Shape_Button[0], red},   {2, false, console.Shape_Button[0], green},
        {3, true, console.Shape_Button[1], red},   {4, true, console.Shape_Button[1], red},
        {3, false, console.Shape_Button[1], green}, {4, false, console.Shape_Button[1], green},
        {0, true, console.Label_remote, red},
        {0, false, console.Label_remote, green},
    };
    for (const Row& row : rows) {
        board.Set_Input(row.index, row.on);
        EXPECT_EQ(colour(row.shape), row.expected) << row.index << row.on;
    }
    board.Set_Input(5, true);
    EXPECT_TRUE(console.Shape_on[1]->isVisibleTo(&console));
    EXPECT_FALSE(console.Shape_off[1]->isVisibleTo(&console));
    EXPECT_FALSE(console.Recorder().Segment_Open());
    EXPECT_EQ(console.State(0), State::Initiated);
    // The lamp picture held down lights the lamp; let go, the lamp follows input 0 again.
    console.Picture_LED_Press(true);
    EXPECT_TRUE(board.Output(0));
    EXPECT_TRUE(console.LED_Lit());
    console.Picture_LED_Press(false);
    EXPECT_FALSE(board.Output(0));
    board.Detach();
    EXPECT_EQ(console.Label_attached->text(), "Box not attached");
    EXPECT_EQ(console.Label_serial->text(), "");
    EXPECT_EQ(colour(console.Label_remote), face);
    for (QWidget* shape : console.Shape_Button) EXPECT_EQ(colour(shape), face);
    console.item_test_control_box->trigger();
    EXPECT_FALSE(console.Frame_Control_box->isVisibleTo(&console));
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
}

TEST_F(Control_box, Once_the_program_exits_no_event_of_the_box_has_an_effect) {
    Form_capture_multi_file& console = Console_With_Box();
    Simulated_board& board = Simulated_board::Instance();
    board.Attach();
    At(6000);
    Is_Exiting = true;
    board.Set_Input(1, true);
    board.Set_Input(0, true);
    board.Set_Input(5, true);
    board.Detach();
    Is_Exiting = false;
    EXPECT_EQ(console.State(0), State::Initiated);
    EXPECT_FALSE(console.Recorder().Segment_Open());
    EXPECT_TRUE(console.p_Phidget_Attached());
}

// The panel is looked at before the kit's attached flag is taken over: a change while the panel is shown
// leaves a detached state alone; and a change reporting the state already handled is handled again.
TEST_F(Control_box, The_panel_comes_before_the_attached_flag_and_a_repeated_state_is_handled_again) {
    Form_capture_multi_file& console = Console_With_Box();
    Simulated_board::Instance().Attach();
    At(6000);
    console.obj_phidget_OnDetach();  // the event came, the kit still reports itself attached
    ASSERT_FALSE(console.p_Phidget_Attached());
    console.item_test_control_box->trigger();
    console.obj_phidget_OnInputChange(3, true, sys::Moment_Now());
    EXPECT_FALSE(console.p_Phidget_Attached());
    console.item_test_control_box->trigger();
    console.obj_phidget_OnInputChange(3, true, sys::Moment_Now());
    EXPECT_TRUE(console.p_Phidget_Attached());
    console.obj_phidget_OnInputChange(2, true, sys::Moment_Now());
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), State::Started);
    console.obj_phidget_OnInputChange(2, true, sys::Moment_Now());
    EXPECT_NE(Notice(console).find("Heat A already started! (m1)"), std::string::npos) << Notice(console);
}

// Another program stores a result and a comment in a started heat, then the operator aborts it: the start
// is cleared on the header as the file holds it, so what the other program stored stays, the question is
// the only box, and the next Start is recorded; whether the slot's store was closed after a segment, or a
// segment held by the box's capture switch was recording through the abort.
TEST_F(Control_box, An_abort_keeps_what_another_program_stored_in_the_heat) {
    struct Row {
        const char* name;
        bool segment_held;
        int16_t lane;
        int32_t result;
    };
    const Row rows[] = {{"after a segment", false, 2, 61230}, {"during a segment held by the capture switch", true, 1, 45678}};
    const std::string comment = "stored by the other program";
    // The other programs start before the camera does and are given the heat's name when it is their turn.
    std::vector<std::unique_ptr<Waiting_program>> others;
    for (const Row& row : rows)
        others.push_back(std::make_unique<Waiting_program>(Waiting_program::Stores_Result{row.lane, row.result, comment}));
    Trapped_reports reports;
    Form_capture_multi_file& console = Console_With_Box();
    Simulated_board& board = Simulated_board::Instance();
    board.Attach();
    At(6000);
    for (size_t n = 0; n < std::size(rows); ++n) {
        const Row& row = rows[n];
        SCOPED_TRACE(row.name);
        const auto slot = static_cast<int16_t>(n);
        Test_dialogs::Instance().Reset();
        reports.list.clear();
        if (slot > 0) {
            console.Text_Heat_ID[n]->setText(QString::number(slot + 1));
            ASSERT_NO_FATAL_FAILURE(New_File(console, slot));
        }
        ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, slot));
        ASSERT_TRUE(Done(console));
        ASSERT_EQ(console.State(slot), State::Started);
        const std::string path = console.File_path(slot);
        console.Set_Active_heat(slot);
        board.Set_Input(5, true);
        ASSERT_TRUE(console.Recorder().Segment_Open());
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 3; }));
        if (!row.segment_held) board.Set_Input(5, false);
        ASSERT_TRUE(Done(console));
        ASSERT_TRUE(others[n]->Run_At(path));

        Test_dialogs::Instance().Answer(ui::vbOK);
        console.Handle_Abort(slot);
        ASSERT_TRUE(Done(console));
        EXPECT_EQ(console.State(slot), State::Aborted);
        EXPECT_EQ(console.Label_start_time[n]->text(), "Aborted");
        if (row.segment_held) {
            const int32_t at_abort = console.Recorder().Frames_Written();
            ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= at_abort + 3; }));
            board.Set_Input(5, false);
            ASSERT_TRUE(Done(console));
        }
        ASSERT_FALSE(console.Recorder().Segment_Open());
        const std::vector<std::string> shown = Test_dialogs::Instance().Shown_Prompts();
        ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
        EXPECT_EQ(shown[0].rfind("Aborting heat ", 0), 0u) << shown[0];
        EXPECT_TRUE(reports.list.empty()) << reports.list.front();
        const Read_back aborted = Read(path);
        EXPECT_EQ(aborted.start_local, 0);
        EXPECT_EQ(aborted.start_tick, 0);
        EXPECT_EQ(aborted.segments, 1);
        EXPECT_EQ(aborted.file_size, uint64_t(kd3::Header_Length) + uint64_t(aborted.frames) * uint64_t(58 + aborted.buffer));
        {
            cls_VideoFile_handler reader;
            reader.File_name(path);
            reader.Open_RGB_File();
            EXPECT_EQ(reader.Heat_time(1, row.lane), row.result);
            EXPECT_EQ(reader.Header().File_comment1(), comment);
        }

        // Started again into the same file, the result still there.
        ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, slot));
        ASSERT_TRUE(Done(console));
        EXPECT_EQ(console.State(slot), State::Started);
        EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
        EXPECT_TRUE(Notice(console).empty()) << Notice(console);
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        EXPECT_GT(reader.Start_local_Mill_Time(1), 0);
        EXPECT_EQ(reader.Heat_time(1, row.lane), row.result);
        EXPECT_EQ(reader.Header().File_comment1(), comment);
    }
}

// The capture switch closes while another program reads the heat (its file opens only once the longest wait for
// that program is over), and while an Abort question is open: the segment takes every frame that came after the
// switch closed, each once, in order.
TEST_F(Control_box, A_segment_takes_every_frame_from_its_signal_whatever_its_turn_waits_for) {
    Holding_program reader(Holding_program::Kind::reader);  // forked before the camera runs
    Form_capture_multi_file& console = Console_With_Heat_A_Started();
    ASSERT_EQ(console.State(0), State::Started);
    Simulated_board& board = Simulated_board::Instance();
    const std::string path = console.File_path(0);
    int32_t before = 0, after = 0;  // the camera's count just before the switch closed, and once it had
    const auto close_the_switch = [&] {
        before = console.Recorder().Take_Start_Values().events;
        board.Set_Input(5, true);
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Segment_Open(); }));
        after = console.Recorder().Take_Start_Values().events;
    };
    struct Row {
        const char* what;
        std::function<void()> signal;
    };
    const Row rows[] = {
        {"another program reads the heat",
         [&] {
             ASSERT_TRUE(reader.Hold(path));
             ASSERT_NO_FATAL_FAILURE(close_the_switch());
             ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() > 0; }));
             reader.Let_Go();
         }},
        {"an abort question is open",
         [&] {
             Dialogs_with_hook hook;
             hook.during = [&](const std::string&) {
                 ASSERT_NO_FATAL_FAILURE(close_the_switch());
                 const int64_t seen = console.Recorder().Frames_Seen();
                 ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Seen() >= seen + 25; }));
             };
             ui::Set_Dialog_Service(&hook);
             Test_dialogs::Instance().Answer(ui::vbCancel);
             console.Handle_Abort(0);
             ui::Set_Dialog_Service(&Test_dialogs::Instance());
         }},
    };
    console.Set_Active_heat(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const int32_t recorded_before = Read(path).frames;
        ASSERT_NO_FATAL_FAILURE(row.signal());
        const int32_t written = console.Recorder().Frames_Written();
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= written + 5; }));
        board.Set_Input(5, false);
        ASSERT_TRUE(Done(console));
        EXPECT_EQ(console.State(0), State::Started);
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        ASSERT_GT(store.Num_Frames(), recorded_before);
        // The heat was started in this run of the camera: its counts are the camera's.
        store.Read_RGB_sample(recorded_before + 1, false);
        const int32_t first = store.Capture_HDMI_events();
        EXPECT_GT(first, before);
        EXPECT_LE(first, after + 1);
        store.Read_RGB_sample(store.Num_Frames(), false);
        EXPECT_EQ(store.Capture_HDMI_events() - first, store.Num_Frames() - recorded_before - 1);
        EXPECT_EQ(console.Recorder().Last_Segment(0).frames_written, store.Num_Frames() - recorded_before);
        store.Close_File();
    }
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), std::vector<std::string>{"Aborting heat 1 , are you sure?"});
}
