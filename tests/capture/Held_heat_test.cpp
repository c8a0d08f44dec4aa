// The console while another program holds one of its heats (a review on a second computer, a program that
// stopped while it stored in the heat), for as long as it likes: the recording of every heat goes on, the window
// stays in use and says at once that the heat waits, and what cannot wait any longer is told once, in words true
// of it. A segment's frames are never told lost when they are on disk, and the header's counts follow.
#include "Checked_items.h"
#include "Heat_console_fixture.h"
#include "Holding_program.h"
#include "Trapped_reports.h"
#include "header/Cls_XML_header.h"
#include "platform/vb/Code_page.h"
#include "store/Binary_file.h"

#include <QApplication>
#include <QGroupBox>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using State = Form_capture_multi_file::Slot_state;
using controlbox::Simulated_board;

// A camera that cannot hold its pictures back: one not taken within 5 frame periods (200 ms, so that a machine
// busy with other work loses none) is gone, as a camera's are once the pipeline's queue is full. Any wait on
// another program is seconds long.
capturelib::Video_source Leaky_Camera() {
    return Described("Leaky camera",
                     "videotestsrc is-live=true ! queue leaky=downstream max-size-buffers=5 max-size-bytes=0 "
                     "max-size-time=0",
                     {Raw("BGR", 320, 240, 25)});
}

// The leaky camera, the console's saved source while it lives.
class Leaky_camera_chosen {
public:
    Leaky_camera_chosen() {
        Non_dependant::Write_Ini("capturesettings", "friendlyname", "Leaky camera", Ini_file_path);
        Non_dependant::Write_Ini("capturesettings", "videoproperty", "0", Ini_file_path);
        m_saved_Video_prop_num = "0";
    }

private:
    Simulated_sources camera_{{Leaky_Camera()}};
};

// For its scope every sync of a file is as slow as on a disk far slower than the camera (a network share): it ends
// only once the capture worker has taken two more frames, so the worker must never wait for one. A sync the worker
// waits for would never end that way: it ends after 20 s, which a worker taking frames never lets it reach, and
// is counted as held up.
class Slow_syncs {
public:
    explicit Slow_syncs(Heat_recorder& recorder) {
        Binary_file::Set_Fault_Hook([this, &recorder](Binary_file::Operation op, const std::string&, int64_t, int64_t) {
            if (op != Binary_file::Operation::sync) return Binary_file::Fault{};
            ++syncs;
            const int64_t seen = recorder.Frames_Seen();
            const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(20);
            while (recorder.Frames_Seen() < seen + 2) {
                if (std::chrono::steady_clock::now() > bound) {
                    ++held_up;
                    break;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            return Binary_file::Fault{};
        });
    }
    ~Slow_syncs() { Binary_file::Set_Fault_Hook(nullptr); }
    Slow_syncs(const Slow_syncs&) = delete;
    Slow_syncs& operator=(const Slow_syncs&) = delete;

    std::atomic<int> syncs{0}, held_up{0};
};

// The counts the heat's header holds as it is stored (an opening counts the frames again).
struct Stored_counts {
    int32_t frames = 0, segments = 0;
    std::string last_capture_time;
};
Stored_counts Stored(const std::string& path) {
    kd3::Header_Bytes record{};
    std::ifstream(path, std::ios::binary)
        .read(reinterpret_cast<char*>(record.data()), static_cast<std::streamsize>(record.size()));
    const std::string text = kd3::Get_File_Header(record).XML_Text;
    Cls_XML_header header;
    if (!header.XML_string(vb::Ansi_To_Utf8({reinterpret_cast<const uint8_t*>(text.data()), text.size()}))) return {};
    return {header.Frames_no(), header.Segments_no(), header.Last_Capture_time()};
}

// The heat's header changed by hand (its event name's first letter), so that its record fails its check.
void Change_By_Hand(const std::string& path) {
    std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
    std::string record(static_cast<size_t>(kd3::Header_Length), '\0');
    file.read(record.data(), static_cast<std::streamsize>(record.size()));
    const size_t at = record.find("<event_name>Cup") + std::string("<event_name>").size();
    ASSERT_NE(at, std::string::npos);
    file.seekp(static_cast<std::streamoff>(at));
    file.put('D');
}

// For its scope, another program is waited for `bound` at most: an hour, as long as the test holds it however busy
// the machine; or a moment, where only the refusal matters.
class Lock_wait_bound {
public:
    explicit Lock_wait_bound(std::chrono::milliseconds bound) { Binary_file::Set_Lock_Wait(bound); }
    ~Lock_wait_bound() { Binary_file::Set_Lock_Wait(before_); }
    Lock_wait_bound(const Lock_wait_bound&) = delete;
    Lock_wait_bound& operator=(const Lock_wait_bound&) = delete;

private:
    const std::chrono::milliseconds before_ = Binary_file::Longest_Lock_Wait();
};
constexpr std::chrono::hours For_good{1};

// The lines of `lines` after the first `before`.
std::vector<std::string> Since(const std::vector<std::string>& lines, size_t before) {
    return {lines.begin() + static_cast<ptrdiff_t>(std::min(before, lines.size())), lines.end()};
}

}  // namespace

// Heat A records while another program holds heats B and C, from a camera that cannot hold a picture back. B's
// Start by the button and by the box, and C's Abort, each wait for the other program at most the longest wait; the
// window says at once that the heat waits, with a busy cursor; each is then told once, on the notice row for the
// box's, and logged once. Then B's Start and C's Abort wait for as long as the other program holds the heats: heat
// A records 250 frames (10 s) meanwhile, and every frame the capture worker took is in its file, in order, each once.
// Once the other program lets go, B starts and C is aborted.
TEST_F(Heat_console, A_heat_keeps_every_frame_while_another_program_holds_other_heats) {
    // Forked before the camera runs.
    Holding_program holds_b, holds_c;
    const Leaky_camera_chosen camera;
    Form_capture_multi_file& console = Running_Console();
    int32_t now = 0;
    console.Box_Tick = [&] { return now; };
    console.Open_Control_Box();
    Simulated_board::Instance().Attach();
    now = 6000;
    New_Started_Heat(console, 0, "1");
    New_Started_Heat(console, 2, "3");
    console.Text_Heat_ID[1]->setText("2");
    ASSERT_NO_FATAL_FAILURE(New_File(console, 1));
    ASSERT_EQ(console.State(1), State::Initiated);
    const std::string a = console.File_path(0), b = console.File_path(1), c = console.File_path(2);
    console.Set_Active_heat(0);
    console.Handle_Capture_Start(0);
    ASSERT_TRUE(console.Recorder().Segment_Open());
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 3; }));
    ASSERT_TRUE(holds_b.Hold(b));
    ASSERT_TRUE(holds_c.Hold(c));
    const size_t logged_before = Event_Log_Lines().size();
    const auto waits = [&](size_t slot) { return console.Label_waiting[slot]->isVisibleTo(&console); };
    const std::string held = " is held by another program, which did not give it up within a few seconds; ";
    const std::string again = ". Try again once that program is done with the heat.";

    // B's Start by the button waits, and the window says so as it begins to.
    ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 1));
    ASSERT_TRUE(Wait_For([&] { return waits(1); }));
    EXPECT_EQ(console.Label_waiting[1]->text(), "Waiting for another program, which holds the heat");
    ASSERT_NE(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
    Test_dialogs::Instance().Answer(ui::vbOK);
    ASSERT_TRUE(Wait_For([&] { return !waits(1); }));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    const std::string b_refused = "Heat B was not started: The heat " + b + held + "the start is not recorded" + again;
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), std::vector<std::string>{b_refused});
    EXPECT_EQ(console.State(1), State::Initiated);
    EXPECT_EQ(console.Label_start_time[1]->text(), "Not started");
    EXPECT_EQ(console.Label_heat_time[1]->text(), "");

    // By the box: on the notice row.
    console.Set_Active_Heat_start(1);
    ASSERT_TRUE(Ready_For_A_Start(console));
    Simulated_board::Instance().Set_Input(2, true);
    Simulated_board::Instance().Set_Input(2, false);
    ASSERT_TRUE(Wait_For([&] { return waits(1); }));
    ASSERT_TRUE(Wait_For([&] { return !waits(1); }));
    EXPECT_NE(console.Label_box_message->text().toStdString().find("Control box: " + b_refused), std::string::npos)
        << console.Label_box_message->text().toStdString();
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);

    // C's Abort, asked first.
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Abort(2);
    ASSERT_TRUE(Wait_For([&] { return waits(2); }));
    Test_dialogs::Instance().Answer(ui::vbOK);
    ASSERT_TRUE(Wait_For([&] { return !waits(2); }));
    const std::string c_refused =
        "Heat C is not aborted, it stays started. The heat " + c + held + "the start is not cleared" + again;
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().back(), c_refused);
    EXPECT_EQ(console.State(2), State::Started);
    EXPECT_EQ(Since(Event_Log_Lines(), logged_before),
              (std::vector<std::string>{" " + b_refused, " Control box: " + b_refused, " " + c_refused}));

    // B's Start and C's Abort wait for as long as the other program holds the heats: 10 s of heat A's frames.
    {
        const Lock_wait_bound waited(For_good);
        ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 1));
        Test_dialogs::Instance().Answer(ui::vbOK);
        console.Handle_Abort(2);
        const int32_t held_from = console.Recorder().Frames_Written();
        const QString written = console.Label_num_written->text();
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= held_from + 250; }));
        EXPECT_TRUE(waits(1));
        EXPECT_TRUE(waits(2));
        // The window goes on showing heat A's frames.
        EXPECT_TRUE(Wait_For([&] { return console.Label_num_written->text() != written; }));
        holds_b.Let_Go();
        holds_c.Let_Go();
        ASSERT_TRUE(Done(console));
        EXPECT_FALSE(waits(1));
        EXPECT_FALSE(waits(2));
    }
    EXPECT_EQ(console.State(1), State::Started);
    EXPECT_EQ(console.State(2), State::Aborted);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 4u);  // the two refusals and the two questions
    console.Handle_Capture_End();
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(console.Recorder().Not_Recorded(), 0);
    const Read_back r = Read(a);
    EXPECT_EQ(r.frames, console.Recorder().Last_Segment(0).frames_written);
    EXPECT_EQ(r.gaps, 0);
}

// A segment that ends while its heat's header cannot take its counts: its frames are on disk, and said to be,
// never told lost nor the disk blamed. Held by another program beyond the longest wait, the header takes the
// counts once the program lets go; changed by hand inside the segment, it is told so; refused by the disk, the
// next segment's end writes them with its own. Each is told once and logged once.
TEST_F(Heat_console, A_segment_whose_header_cannot_take_its_counts_keeps_its_frames_and_its_counts_follow) {
    Holding_program holds;
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "1");
    const std::string path = console.File_path(0);
    const auto waits = [&] { return console.Label_waiting[0]->isVisibleTo(&console); };
    const auto recorded = [](int32_t frames) {
        return "Heat A: the segment's " + std::to_string(frames) + " frames are recorded";
    };
    const std::string not_written = ", but the header's frame and segment counts are not written: ";
    struct Row {
        const char* what;
        std::function<void()> during;  // while the segment records
        std::function<std::string(int32_t frames)> told;
        // Once told: what makes the header take the counts, and the segments it counts then.
        std::function<void()> after;
        int32_t segments;
    };
    const Row rows[] = {
        {"another program holds the heat", [&] { ASSERT_TRUE(holds.Hold(path)); },
         [&](int32_t frames) {
             return recorded(frames) + ". Another program holds the heat and did not give it up within a few "
                                       "seconds: the header's frame and segment counts are written once it lets go of "
                                       "the heat.\r\n" + path;
         },
         [&] {
             EXPECT_EQ(Stored(path).segments, 0);
             holds.Let_Go();
             EXPECT_TRUE(Wait_For([&] { return Stored(path).segments == 1; }));
         },
         1},
        {"the disk refuses the header",
         [&] {
             Binary_file::Set_Fault_Hook([&](Binary_file::Operation op, const std::string& file, int64_t at, int64_t) {
                 const bool header = op == Binary_file::Operation::write && file == path && at == 0;
                 return header ? Binary_file::Fault{0, ENOSPC} : Binary_file::Fault{};
             });
         },
         [&](int32_t frames) {
             return recorded(frames) + not_written + VbError::Standard_Text(vb::Err_Disk_Full) + ": " + path +
                    " (No space left on device)";
         },
         [&] {
             Binary_file::Set_Fault_Hook(nullptr);
             EXPECT_EQ(Stored(path).segments, 1);
             // The next segment's end writes its own counts and those its heat's header missed.
             Segment(console, 3);
         },
         3},
    };
    console.Set_Active_heat(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Test_dialogs::Instance().Reset();
        console.Handle_Capture_Start(0);
        ASSERT_TRUE(console.Recorder().Segment_Open());
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 5; }));
        ASSERT_NO_FATAL_FAILURE(row.during());
        const size_t logged_before = Event_Log_Lines().size();
        Test_dialogs::Instance().Answer(ui::vbOK);
        console.Handle_Capture_End();
        ASSERT_TRUE(Done(console));
        EXPECT_FALSE(waits());
        const int32_t frames = console.Recorder().Frames_Written();
        const std::vector<std::string> shown = Test_dialogs::Instance().Shown_Prompts();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], row.told(frames));
        for (const char* wrong : {"could not be written", "not recorded", "Free space", "press Capture", ".."})
            EXPECT_EQ(shown[0].find(wrong), std::string::npos) << wrong;
        const std::vector<std::string> logged = Since(Event_Log_Lines(), logged_before);
        const auto told_here = [&](const std::string& line) {
            return line.find(recorded(frames)) != std::string::npos;
        };
        EXPECT_EQ(std::count_if(logged.begin(), logged.end(), told_here), 1) << testing::PrintToString(logged);
        EXPECT_TRUE(console.Label_paused->isHidden());
        ASSERT_NO_FATAL_FAILURE(row.after());
        const Stored_counts counts = Stored(path);
        EXPECT_EQ(counts.segments, row.segments);
        EXPECT_EQ(counts.frames, Read(path).frames);
        EXPECT_FALSE(counts.last_capture_time.empty());
    }

    // A header changed by hand inside a segment is told so, and left as it is.
    console.Handle_Capture_Start(0);
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 5; }));
    Change_By_Hand(path);
    const Stored_counts before = Stored(path);
    Test_dialogs::Instance().Reset();
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Capture_End();
    ASSERT_TRUE(Done(console));
    const std::string fails_check =
        "The header of the heat " + path + " fails its check: a write of it was cut short, or the file was changed by "
        "hand, and no header journal beside it puts it back. Only a copy of the heat file made before that write "
        "holds its header. The segment's counts are not written onto it.";
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(),
              std::vector<std::string>{recorded(console.Recorder().Frames_Written()) + not_written + fails_check});
    EXPECT_EQ(Stored(path).segments, before.segments);
    EXPECT_EQ(Stored(path).frames, before.frames);
}

// A capture segment onto a heat another program holds beyond the longest wait says why, in one notice and one
// line of the event log, by the button as by the box; no segment opens, and the recording of the other heats
// goes on meanwhile.
TEST_F(Heat_console, A_segment_refused_for_another_program_says_why_once) {
    Holding_program by_button, by_box;
    Form_capture_multi_file& console = Running_Console();
    int32_t now = 0;
    console.Box_Tick = [&] { return now; };
    console.Open_Control_Box();
    Simulated_board::Instance().Attach();
    now = 6000;
    New_Started_Heat(console, 0, "1");
    const std::string path = console.File_path(0);
    const std::string told = "The heat " + path +
                             " is held by another program, which did not give it up within a few seconds; nothing is "
                             "recorded. Try again once that program is done with the heat.";
    struct Row {
        const char* what;
        Holding_program& holds;
        std::function<void()> capture;
        std::string logged;
    } rows[] = {
        {"by the button", by_button, [&] { console.Handle_Capture_Start(0); }, " Heat A: " + told},
        {"by the box", by_box, [&] { Simulated_board::Instance().Set_Input(5, true); },
         " Control box: Heat A: " + told},
    };
    for (Row& row : rows) {
        SCOPED_TRACE(row.what);
        Test_dialogs::Instance().Reset();
        ASSERT_TRUE(row.holds.Hold(path));
        const size_t logged_before = Event_Log_Lines().size();
        const bool box = row.logged.find("Control box") != std::string::npos;
        if (!box) Test_dialogs::Instance().Answer(ui::vbOK);
        row.capture();
        ASSERT_TRUE(Wait_For([&] { return console.Label_waiting[0]->isVisibleTo(&console); }));
        ASSERT_TRUE(Done(console));
        EXPECT_FALSE(console.Label_waiting[0]->isVisibleTo(&console));
        EXPECT_FALSE(console.Recorder().Segment_Open());
        EXPECT_EQ(Since(Event_Log_Lines(), logged_before), std::vector<std::string>{row.logged});
        if (box) {
            EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
            EXPECT_NE(console.Label_box_message->text().toStdString().find(told), std::string::npos);
            Simulated_board::Instance().Set_Input(5, false);
        } else {
            EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), std::vector<std::string>{"Heat A: " + told});
        }
        row.holds.Let_Go();
    }
    // Once the other program has let go, the segment records.
    Segment(console, 3);
    EXPECT_GE(Read(path).frames, 3);
}

// An Abort of the heat that records, while another program holds it: the heat's own frames go on being recorded
// while the abort waits, and the abort goes through once the other program lets go; the segment's end then writes
// the heat's counts.
TEST_F(Heat_console, An_abort_of_a_recording_heat_another_program_holds_stops_none_of_its_frames) {
    Holding_program holds;
    const Lock_wait_bound waited(For_good);
    Form_capture_multi_file& console = Running_Console();
    ASSERT_NO_FATAL_FAILURE(Recording_Heat(console, "1"));
    const std::string path = console.File_path(0);
    ASSERT_TRUE(holds.Hold(path));
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Abort(0);
    ASSERT_TRUE(Wait_For([&] { return console.Label_waiting[0]->isVisibleTo(&console); }));
    const int32_t asked_at = console.Recorder().Frames_Written();
    EXPECT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= asked_at + 25; }));
    EXPECT_TRUE(console.Label_waiting[0]->isVisibleTo(&console));
    EXPECT_EQ(console.State(0), State::Started);
    holds.Let_Go();
    ASSERT_TRUE(Wait_For([&] { return console.State(0) == State::Aborted; }));
    EXPECT_TRUE(console.Recorder().Segment_Open());
    EXPECT_EQ(console.Label_start_time[0]->text(), "Aborted");
    console.Handle_Capture_End();
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);  // the question alone
    const Read_back r = Read(path);
    EXPECT_EQ(r.start_local, 0);
    EXPECT_EQ(r.segments, 1);
    EXPECT_GE(r.frames, asked_at + 25);
    EXPECT_EQ(Stored(path).frames, r.frames);
}

// A start of the heat that records (aborted, started again) refused because another program holds the heat: told
// once, and stored by no later write. The segment's end writes its counts onto the header without the start the
// operator was told is not recorded.
TEST_F(Heat_console, A_start_refused_while_its_heat_records_is_not_stored_by_the_segments_end) {
    Holding_program holds;
    Form_capture_multi_file& console = Running_Console();
    ASSERT_NO_FATAL_FAILURE(Recording_Heat(console, "1"));
    const std::string path = console.File_path(0);
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Abort(0);
    ASSERT_TRUE(Wait_For([&] { return console.State(0) == State::Aborted; }));
    ASSERT_EQ(Read(path).start_local, 0);
    ASSERT_TRUE(holds.Hold(path));
    {
        const Lock_wait_bound briefly(std::chrono::milliseconds(200));
        Test_dialogs::Instance().Answer(ui::vbOK);
        ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
        ASSERT_TRUE(Done(console));
    }
    holds.Let_Go();
    EXPECT_EQ(console.State(0), State::Aborted);
    const std::vector<std::string> prompts = Test_dialogs::Instance().Shown_Prompts();
    EXPECT_EQ(std::count_if(prompts.begin(), prompts.end(),
                            [](const std::string& p) { return p.find(" was not started: ") != std::string::npos; }),
              1);
    ASSERT_TRUE(console.Recorder().Segment_Open());
    const int32_t written = console.Recorder().Frames_Written();
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= written + 3; }));
    console.Handle_Capture_End();
    ASSERT_TRUE(Done(console));
    const Read_back r = Read(path);
    EXPECT_EQ(r.start_local, 0);
    EXPECT_EQ(r.start_tick, 0);
    EXPECT_EQ(r.segments, 1);
    EXPECT_EQ(r.frames, console.Recorder().Last_Segment(0).frames_written);
    EXPECT_EQ(Stored(path).frames, r.frames);
}

// The heat that records is aborted and started again while its header's writes wait for a disk far slower than the
// camera: the capture worker waits for none of its syncs, and every frame it takes is in the heat's file, in order,
// each once. The start and the abort are in the header.
TEST_F(Heat_console, The_recording_heat_keeps_every_frame_while_its_own_abort_and_start_wait_for_a_slow_disk) {
    const Leaky_camera_chosen camera;
    Form_capture_multi_file& console = Running_Console();
    ASSERT_NO_FATAL_FAILURE(Recording_Heat(console, "1"));
    const std::string path = console.File_path(0);
    int32_t start_local = 0;
    {
        Slow_syncs slow(console.Recorder());
        Test_dialogs::Instance().Answer(ui::vbOK);
        console.Handle_Abort(0);
        ASSERT_TRUE(Wait_For([&] { return console.State(0) == State::Aborted; }));
        EXPECT_EQ(Read(path).start_local, 0);
        ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
        ASSERT_TRUE(Done(console));
        ASSERT_EQ(console.State(0), State::Started);
        EXPECT_GT(slow.syncs, 0);
        EXPECT_EQ(slow.held_up, 0) << "the capture worker waited for a sync of its heat's header";
        start_local = Read(path).start_local;
        EXPECT_GT(start_local, 0);
    }
    const int32_t written = console.Recorder().Frames_Written();
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= written + 3; }));
    console.Handle_Capture_End();
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(console.Recorder().Not_Recorded(), 0);
    const Read_back r = Read(path);
    EXPECT_EQ(r.frames, console.Recorder().Last_Segment(0).frames_written);
    EXPECT_EQ(r.gaps, 0);
    EXPECT_EQ(r.segments, 1);
    EXPECT_EQ(r.start_local, start_local);
}

// A segment of heat 1 ends while another program holds the heat: its counts are owed to heat 1, and heat 1's header
// takes them once that program lets go, whatever the slot does meanwhile: records another heat, whose own counts are
// owed too, or goes with the console, to be written at its next opening, the heat finished or restored. None is
// dropped.
TEST_F(Heat_console, Counts_a_heat_owes_reach_its_header_whatever_its_slot_does_meanwhile) {
    std::array<Holding_program, 5> holders;
    const Lock_wait_bound briefly(std::chrono::milliseconds(200));
    size_t next_holder = 0;
    const auto hold = [&](const std::string& path) {
        Holding_program& holder = holders.at(next_holder++);
        EXPECT_TRUE(holder.Hold(path));
        return &holder;
    };
    // A segment of the slot's heat that ends while another program holds the heat; that program.
    const auto segment_held = [&](Form_capture_multi_file& console, int16_t slot) {
        console.Set_Active_heat(slot);
        console.Handle_Capture_Start(slot);
        EXPECT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 5; }));
        Holding_program* holder = hold(console.File_path(slot));
        Test_dialogs::Instance().Answer(ui::vbOK);
        console.Handle_Capture_End();
        EXPECT_TRUE(Done(console));
        return holder;
    };
    const auto new_started_heat_2 = [&](Form_capture_multi_file& console) {
        console.Command_Finish_Click(0);
        New_Started_Heat(console, 0, "2");
    };
    struct Row {
        const char* what;
        // While the other program holds heat 1; then it lets go, and `after` runs, the console as it is then.
        std::function<void(Form_capture_multi_file& console)> meanwhile;
        std::function<Form_capture_multi_file&(Form_capture_multi_file& console)> after;
        std::string second;  // a second heat that owes counts, "" for none
    };
    std::string heat_2;
    Holding_program* holds_2 = nullptr;
    const Row rows[] = {
        {"the slot records another heat as the program lets go",
         [&](Form_capture_multi_file& console) {
             new_started_heat_2(console);
             console.Handle_Capture_Start(0);
             EXPECT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 3; }));
         },
         [&](Form_capture_multi_file& console) -> Form_capture_multi_file& { return console; }, ""},
        {"the slot's next heat owes counts too",
         [&](Form_capture_multi_file& console) {
             new_started_heat_2(console);
             heat_2 = console.File_path(0);
             holds_2 = segment_held(console, 0);
         },
         [&](Form_capture_multi_file& console) -> Form_capture_multi_file& {
             holds_2->Let_Go();
             return console;
         },
         "heat 2"},
        {"the heat is finished and the console goes",
         [&](Form_capture_multi_file& console) {
             console.Command_Finish_Click(0);
             ui::Destroy_All_Forms();
         },
         [&](Form_capture_multi_file&) -> Form_capture_multi_file& { return Running_Console(); }, ""},
        {"the console goes with the heat started, and restores it",
         [&](Form_capture_multi_file&) { ui::Destroy_All_Forms(); },
         [&](Form_capture_multi_file&) -> Form_capture_multi_file& {
             Test_dialogs::Instance().Answer(ui::vbOK);  // the restore offer
             Form_capture_multi_file& console = Running_Console();
             EXPECT_EQ(console.State(0), State::Restored);
             return console;
         },
         ""},
    };
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Use_Folder(Test_folder() + "/row-" + std::to_string(++n));
        Test_dialogs::Instance().Reset();
        Form_capture_multi_file* console = &Running_Console();
        New_Started_Heat(*console, 0, "1");
        const std::string heat_1 = console->File_path(0);
        Holding_program* holds_1 = segment_held(*console, 0);
        ASSERT_EQ(Stored(heat_1).segments, 0);
        ASSERT_NO_FATAL_FAILURE(row.meanwhile(*console));
        holds_1->Let_Go();
        console = &row.after(*console);
        std::vector<std::string> owing = {heat_1};
        if (!row.second.empty()) owing.push_back(heat_2);
        for (const std::string& heat : owing) {
            EXPECT_TRUE(Wait_For([&] { return Stored(heat).segments == 1; })) << heat;
            EXPECT_EQ(Stored(heat).frames, Read(heat).frames) << heat;
        }
        if (console->Recorder().Segment_Open()) console->Handle_Capture_End();
        ASSERT_TRUE(Done(*console));
        const std::vector<std::string> logged = Event_Log_Lines();
        EXPECT_EQ(std::count_if(logged.begin(), logged.end(),
                                [](const std::string& line) { return line.find("dropped") != std::string::npos; }),
                  0);
        ui::Destroy_All_Forms();
    }
}

// A segment's end waits for another program that holds its heat; Finish, New file and Start of its slot, pressed
// meanwhile, wait their turn, then run in the order pressed. A Finish pressed while they run (it comes as New
// file's end lets the window's events in) waits for those pressed before it: the new heat is started, then
// finished.
TEST_F(Heat_console, Operations_run_in_the_order_pressed_one_pressed_while_they_run_included) {
    Holding_program holds;
    const Lock_wait_bound waited(For_good);
    Form_capture_multi_file& console = Running_Console();
    ASSERT_NO_FATAL_FAILURE(Recording_Heat(console, "1"));
    const std::string heat_1 = console.File_path(0);
    const auto waits = [&] { return console.Label_waiting[0]->isVisibleTo(&console); };
    ASSERT_TRUE(holds.Hold(heat_1));
    console.Handle_Capture_End();
    ASSERT_TRUE(Wait_For([&] { return waits(); }));

    console.Command_Finish[0]->click();
    console.Text_Heat_ID[0]->setText("2");
    console.Command_newFile[0]->click();
    console.Command_start[0]->click();
    EXPECT_EQ(console.State(0), State::Started);  // heat 1 still: all three wait their turn
    // New file asks for the benchmark report as its turn comes: a Finish is pressed right then.
    bool pressed = false;
    bench_report_ = [&] {
        if (!std::exchange(pressed, true))
            QMetaObject::invokeMethod(console.Command_Finish[0], [&] { console.Command_Finish[0]->click(); },
                                      Qt::QueuedConnection);
        return std::string("bench report");
    };
    ASSERT_TRUE(Ready_For_A_Start(console));
    holds.Let_Go();
    ASSERT_TRUE(Wait_For([&] { return !waits() && console.State(0) == State::Finished && console.File_path(0) != heat_1; }));
    const std::string heat_2 = console.File_path(0);
    EXPECT_GT(Read(heat_2).start_local, 0);  // started before it was finished
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty()) << Test_dialogs::Instance().Shown_Prompts().front();
    EXPECT_EQ(Stored(heat_1).segments, 1);
}

// A Start, an Abort or a capture segment refused because another program holds the heat, whether it keeps every
// other program out or only reads the heat, names the heat's slot and says what was not done, told and logged in
// the same words. While an operation waits, the waiting line and the file name are shown whole; a notice that the
// heat owes counts shows whole on the box's row and goes once they are written.
TEST_F(Heat_console, Refusals_for_another_program_name_the_heat_and_what_was_not_done_and_notices_go_when_untrue) {
    using Kind = Holding_program::Kind;
    std::array<Holding_program, 5> holders{Holding_program(Kind::exclusive), Holding_program(Kind::reader),
                                           Holding_program(Kind::exclusive), Holding_program(Kind::reader),
                                           Holding_program(Kind::exclusive)};
    // A program of another kind, which the waiting line names.
    Holding_program waited_for(Kind::process), owed_to;
    Form_capture_multi_file& console = Running_Console();
    int32_t now = 0;
    console.Box_Tick = [&] { return now; };
    console.Open_Control_Box();
    Simulated_board::Instance().Attach();
    now = 6000;
    const std::string held = " is held by another program, which did not give it up within a few seconds; ";
    const std::string again = ". Try again once that program is done with the heat.";
    enum class Operation { start, abort, segment };
    struct Row {
        const char* what;
        Operation operation;
        Holding_program& holder;
        std::function<std::string(const std::string& path)> told;
    };
    const Row rows[] = {
        {"a start, the heat kept from every other program", Operation::start, holders[0],
         [&](const std::string& path) { return "Heat A was not started: The heat " + path + held + "the start is not recorded" + again; }},
        {"a start, the heat read by another program", Operation::start, holders[1],
         [&](const std::string& path) { return "Heat A was not started: The heat " + path + held + "the start is not recorded" + again; }},
        {"an abort, the heat kept from every other program", Operation::abort, holders[2],
         [&](const std::string& path) {
             return "Heat A is not aborted, it stays started. The heat " + path + held + "the start is not cleared" + again;
         }},
        {"an abort, the heat read by another program", Operation::abort, holders[3],
         [&](const std::string& path) {
             return "Heat A is not aborted, it stays started. The heat " + path + held + "the start is not cleared" + again;
         }},
        {"a segment, the heat kept from every other program", Operation::segment, holders[4],
         [&](const std::string& path) { return "Heat A: The heat " + path + held + "nothing is recorded" + again; }},
    };
    {
        const Lock_wait_bound briefly(std::chrono::milliseconds(200));
        int id = 0;
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            if (row.operation == Operation::start) {
                console.Text_Heat_ID[0]->setText(QString::number(++id));
                ASSERT_NO_FATAL_FAILURE(New_File(console, 0));
            } else {
                New_Started_Heat(console, 0, std::to_string(++id));
            }
            const std::string path = console.File_path(0);
            ASSERT_TRUE(row.holder.Hold(path));
            Test_dialogs::Instance().Reset();
            const size_t logged_before = Event_Log_Lines().size();
            if (row.operation == Operation::abort) Test_dialogs::Instance().Answer(ui::vbOK);
            Test_dialogs::Instance().Answer(ui::vbOK);
            switch (row.operation) {
            case Operation::start: ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0)); break;
            case Operation::abort: console.Handle_Abort(0); break;
            case Operation::segment: console.Handle_Capture_Start(0); break;
            }
            ASSERT_TRUE(Done(console));
            EXPECT_FALSE(console.Label_waiting[0]->isVisibleTo(&console));
            EXPECT_EQ(Last(Test_dialogs::Instance().Shown_Prompts()), row.told(path));
            EXPECT_EQ(Since(Event_Log_Lines(), logged_before), std::vector<std::string>{" " + row.told(path)});
            EXPECT_FALSE(console.Recorder().Segment_Open());
            row.holder.Let_Go();
            console.Command_Finish_Click(0);
        }
    }

    // A start that waits for a program the system names, in type larger than the window was laid out for: the
    // waiting line under the whole file name, the heat's panel as tall as they need, the panels below it moved down.
    const Lock_wait_bound for_good(For_good);
    Large_Type(console);
    console.Text_Heat_ID[0]->setText("9");
    ASSERT_NO_FATAL_FAILURE(New_File(console, 0));
    ASSERT_TRUE(waited_for.Hold(console.File_path(0)));
    ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
    ASSERT_TRUE(Wait_For([&] { return console.Label_waiting[0]->text().startsWith("Waiting for process "); }));
    ASSERT_TRUE(console.Label_waiting[0]->isVisibleTo(&console));
    EXPECT_EQ(console.Label_waiting[0]->text().toStdString().rfind("Waiting for process ", 0), 0u)
        << console.Label_waiting[0]->text().toStdString();
    EXPECT_TRUE(Shows_Whole(console, *console.Label_waiting[0]));
    EXPECT_TRUE(Shows_Whole(console, *console.Label_filename[0]));
    EXPECT_LT(console.Label_filename[0]->geometry().bottom(), console.Label_waiting[0]->geometry().top());
    for (size_t i = 0; i + 1 < Form_capture_multi_file::Slots; ++i)
        EXPECT_LT(console.Frame_capture[i]->geometry().bottom(), console.Frame_capture[i + 1]->geometry().top());
    waited_for.Let_Go();
    ASSERT_TRUE(Wait_For([&] { return console.State(0) == State::Started; }));
    EXPECT_FALSE(console.Label_waiting[0]->isVisibleTo(&console));
    EXPECT_TRUE(Shows_Whole(console, *console.Label_filename[0]));

    // A segment ended by the box while another program holds the heat: the notice of the counts it owes goes once
    // they are written.
    const std::string path = console.File_path(0);
    console.Set_Active_heat(0);
    Simulated_board::Instance().Set_Input(5, true);
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 3; }));
    ASSERT_TRUE(owed_to.Hold(path));
    {
        const Lock_wait_bound briefly(std::chrono::milliseconds(200));
        Simulated_board::Instance().Set_Input(5, false);
        ASSERT_TRUE(Done(console));
        EXPECT_FALSE(console.Label_waiting[0]->isVisibleTo(&console));
    }
    const std::string notice = console.Label_box_message->text().toStdString();
    EXPECT_NE(notice.find("are written once it lets go of the heat"), std::string::npos) << notice;
    EXPECT_TRUE(Shows_Whole(console, *console.Label_box_message));
    EXPECT_LT(console.Frame_capture[Form_capture_multi_file::Slots - 1]->geometry().bottom(),
              console.Label_box_message->geometry().top());
    owed_to.Let_Go();
    EXPECT_TRUE(Wait_For([&] { return Stored(path).segments == 1; }));
    EXPECT_TRUE(Wait_For([&] { return !console.Label_box_message->isVisibleTo(&console); }));
}

namespace {

// For its scope every sync of a file or folder in `folder` takes 10 s, unless the test lets the syncs go sooner:
// a disk far slower than any the console should wait for.
class Ten_second_syncs {
public:
    explicit Ten_second_syncs(const std::string& folder) {
        Binary_file::Set_Fault_Hook([this, folder](Binary_file::Operation op, const std::string& path, int64_t,
                                                   int64_t) {
            if (op != Binary_file::Operation::sync || path.rfind(folder, 0) != 0) return Binary_file::Fault{};
            std::unique_lock lock(guard_);
            ++entered_;
            ++inside_;
            changed_.wait_for(lock, std::chrono::seconds(10), [this] { return let_go_; });
            --inside_;
            return Binary_file::Fault{};
        });
    }
    ~Ten_second_syncs() {
        Let_Go();
        Binary_file::Set_Fault_Hook(nullptr);
    }
    Ten_second_syncs(const Ten_second_syncs&) = delete;
    Ten_second_syncs& operator=(const Ten_second_syncs&) = delete;

    // Syncs that began, and whether one is going on.
    int Entered() const {
        std::lock_guard lock(guard_);
        return entered_;
    }
    bool Inside() const {
        std::lock_guard lock(guard_);
        return inside_ > 0;
    }
    void Let_Go() {
        {
            std::lock_guard lock(guard_);
            let_go_ = true;
        }
        changed_.notify_all();
    }

private:
    mutable std::mutex guard_;
    std::condition_variable changed_;
    int entered_ = 0, inside_ = 0;
    bool let_go_ = false;
};

}  // namespace

// Every sync of the heats' folder takes 10 s. A New file, a Start, an Abort of the recording heat and a segment's
// end each run while the window goes on: an event posted to the window is handled while the step is still inside
// its sync, and the heat's panel says that its step works. Each step then ends as it would have, and the recording
// heat loses no frame.
TEST_F(Heat_console, The_window_answers_while_a_heats_file_work_waits_for_a_slow_disk) {
    Form_capture_multi_file& console = Running_Console();
    ASSERT_NO_FATAL_FAILURE(Recording_Heat(console, "1"));
    const std::string a = console.File_path(0);
    struct Row {
        const char* what;
        size_t slot;
        std::function<void()> act;
        std::function<bool()> done;  // the step did what it is for
    };
    const Row rows[] = {
        {"a new file", 1,
         [&] {
             console.Text_Heat_ID[1]->setText("2");
             console.Command_newFile_Click(1);
         },
         [&] { return console.State(1) == State::Initiated; }},
        {"a start", 1,
         [&] {
             ASSERT_TRUE(Ready_For_A_Start(console));
             console.Handle_Start_Event(1);
         },
         [&] { return console.State(1) == State::Started; }},
        {"an abort of the recording heat", 0,
         [&] {
             Test_dialogs::Instance().Answer(ui::vbOK);
             console.Handle_Abort(0);
         },
         [&] { return console.State(0) == State::Aborted && console.Recorder().Segment_Open(); }},
        {"a segment's end", 0, [&] { console.Handle_Capture_End(); },
         [&] { return !console.Recorder().Segment_Open() && Stored(a).segments == 1; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        {
            Ten_second_syncs slow(folder_);
            ASSERT_NO_FATAL_FAILURE(row.act());
            ASSERT_TRUE(Wait_For([&] { return slow.Entered() > 0; }));
            bool handled = false, inside = false;
            QMetaObject::invokeMethod(&console, [&] {
                handled = true;
                inside = slow.Inside();
            }, Qt::QueuedConnection);
            ASSERT_TRUE(Wait_For([&] { return handled; }));
            EXPECT_TRUE(inside) << "the window waited for the disk";
            EXPECT_TRUE(Wait_For([&] { return console.Label_waiting[row.slot]->isVisibleTo(&console); }));
            EXPECT_EQ(console.Label_waiting[row.slot]->text(), "Working on the heat's file");
            slow.Let_Go();
            ASSERT_TRUE(Done(console));
        }
        EXPECT_TRUE(row.done());
        EXPECT_FALSE(console.Label_waiting[row.slot]->isVisibleTo(&console));
    }
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);  // the abort's question alone
    const Read_back r = Read(a);
    EXPECT_EQ(r.frames, console.Recorder().Last_Segment(0).frames_written);
    EXPECT_EQ(r.gaps, 0);
    EXPECT_EQ(console.Recorder().Last_Segment(0).not_recorded, 0);
}

// The recording heat is aborted and started again while each of its frame records takes as long as two frames of
// the camera: each ends while the disk is still that slow, none waits for it to catch up, and the frames that wait
// stay under one bound throughout; those beyond it are counted, told once the segment ends, and logged. Every frame
// taken is in the heat's file.
TEST_F(Heat_console, The_recording_heats_abort_and_start_end_while_its_disk_is_slower_than_the_camera) {
    Form_capture_multi_file& console = Running_Console();
    ASSERT_NO_FATAL_FAILURE(Recording_Heat(console, "1"));
    const std::string a = console.File_path(0);
    Heat_recorder& recorder = console.Recorder();
    // About 20 frames.
    const int64_t bound = int64_t{20} * console.obj_Capture_HDMI()->Max_Seen_Compressed_Size();
    recorder.Held_Bound(bound);
    std::atomic<int> slow_left{100};
    std::atomic<int64_t> most_held{0};
    Binary_file::Set_Fault_Hook([&](Binary_file::Operation op, const std::string& path, int64_t at, int64_t) {
        if (op != Binary_file::Operation::write || path != a || at < kd3::Header_Length) return Binary_file::Fault{};
        most_held = std::max(most_held.load(), recorder.Held_Bytes());
        if (slow_left <= 0) return Binary_file::Fault{};
        --slow_left;
        const int64_t seen = recorder.Frames_Seen();
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (recorder.Frames_Seen() < seen + 2 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        return Binary_file::Fault{};
    });
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Abort(0);
    ASSERT_TRUE(Wait_For([&] { return console.State(0) == State::Aborted; }));
    const int aborted_with = slow_left;
    ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
    ASSERT_TRUE(Wait_For([&] { return console.State(0) == State::Started; }));
    const int started_with = slow_left;
    EXPECT_GT(aborted_with, 0) << "the abort caught up with the disk";
    EXPECT_GT(started_with, 0) << "the start caught up with the disk";
    // While the disk is slow more frames wait than the bound holds.
    EXPECT_TRUE(Wait_For([&] { return recorder.Beyond_Bound() > 0 || slow_left <= 0; }));
    EXPECT_TRUE(Wait_For([&] { return slow_left <= 0; }));
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Capture_End();
    ASSERT_TRUE(Done(console));
    Binary_file::Set_Fault_Hook(nullptr);
    const Heat_recorder::Segment segment = recorder.Last_Segment(0);
    EXPECT_LE(most_held, bound);
    EXPECT_GT(segment.beyond_bound, 0);
    EXPECT_EQ(segment.write_error, "");
    const std::string told = "Heat A: " + std::to_string(segment.beyond_bound) +
                             " frames of this capture were not recorded: the disk of the capture folder did not keep "
                             "up with the camera, and the memory for the frames that wait for it was full.";
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(),
              (std::vector<std::string>{"Aborting heat 1 , are you sure?", told}));
    const std::vector<std::string> logged = Event_Log_Lines();
    EXPECT_NE(std::find(logged.begin(), logged.end(), " " + told), logged.end());
    const Read_back r = Read(a);
    EXPECT_EQ(r.frames, segment.frames_written);
    EXPECT_GT(r.start_local, 0);
}

// The console goes without its unload (an abnormal end) while another program holds the heat it records: its
// heats' file work ends before the stores go, and a store that finds its heat held as it closes tells nothing that
// is gone. The frames on disk stay.
TEST_F(Heat_console, A_console_that_goes_without_its_unload_closes_its_stores_after_its_file_work) {
    Holding_program holds;  // forked before the camera runs
    const Lock_wait_bound briefly(std::chrono::milliseconds(200));
    Form_capture_multi_file& console = Running_Console();
    ASSERT_NO_FATAL_FAILURE(Recording_Heat(console, "1"));
    const std::string path = console.File_path(0);
    ASSERT_TRUE(holds.Hold(path));
    const int32_t written = console.Recorder().Frames_Written();
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= written + 3; }));
    ui::Destroy_All_Forms();
    holds.Let_Go();
    EXPECT_GE(Read(path).frames, written + 3);
}

// The console's look at a heat another program holds (its watch of heats that owe counts) takes nothing of the
// heat: a step of the console that comes for the heat meanwhile never finds the console itself in its way.
TEST_F(Heat_console, A_look_at_a_heat_another_program_holds_takes_nothing_of_it) {
    Holding_program reader(Holding_program::Kind::reader);  // forked before the camera runs
    const Lock_wait_bound briefly(std::chrono::milliseconds(200));
    Form_capture_multi_file& console = Running_Console();
    console.Text_Heat_ID[0]->setText("1");
    ASSERT_NO_FATAL_FAILURE(New_File(console, 0));
    const std::string path = console.File_path(0);
    ASSERT_TRUE(reader.Hold(path));
    int locks = 0;  // asked for on this thread alone
    Binary_file::Set_Fault_Hook([&](Binary_file::Operation op, const std::string& file, int64_t, int64_t) {
        if (op == Binary_file::Operation::lock && file == path) ++locks;
        return Binary_file::Fault{};
    });
    EXPECT_FALSE(cls_VideoFile_handler::Header_Let_Go(path));
    reader.Let_Go();
    EXPECT_TRUE(cls_VideoFile_handler::Header_Let_Go(path));
    Binary_file::Set_Fault_Hook(nullptr);
    EXPECT_EQ(locks, 0);
}

// Leaving the console while a heat's file work waits for a slow disk: the console says which heats it waits for,
// handles the window's events meanwhile, and goes once the work has ended; the heat made is whole, and the segment
// that recorded ended with its counts in its heat's header.
TEST_F(Heat_console, Leaving_the_console_waits_for_its_file_work_and_says_so) {
    Form_capture_multi_file& console = Running_Console();
    ASSERT_NO_FATAL_FAILURE(Recording_Heat(console, "1"));
    const std::string a = console.File_path(0);
    Ten_second_syncs slow(folder_);
    console.Text_Heat_ID[1]->setText("2");
    console.Command_newFile_Click(1);
    ASSERT_TRUE(Wait_For([&] { return slow.Entered() > 0; }));
    QString told;
    bool shown = false;
    QTimer::singleShot(0, &console, [&] {
        told = console.Label_paused->text();
        shown = console.Label_paused->isVisibleTo(&console);
        slow.Let_Go();
    });
    console.Unload();
    EXPECT_EQ(told.toStdString(), "The console closes once the file work of Heat A, Heat B has ended.");
    EXPECT_TRUE(shown);
    EXPECT_EQ(Stored(a).segments, 1);
    EXPECT_EQ(Stored(a).frames, Read(a).frames);
    std::vector<std::string> made;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        if (entry.path().filename().string().rfind("CupHeat2 ", 0) == 0) made.push_back(entry.path().string());
    ASSERT_EQ(made.size(), 1u);
    EXPECT_EQ(Read(made[0]).heat_id, "2");
}
