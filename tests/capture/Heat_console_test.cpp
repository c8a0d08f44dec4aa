// The console records the synthetic camera into three heats side by side; the review's store reads
// each file back with the counts, times, segments and starts as captured. The refusals change nothing
// and stop no other heat.
#include "Checked_items.h"
#include "Heat_console_fixture.h"
#include "Journal_files.h"
#include "Holding_program.h"
#include "Trapped_reports.h"
#include "Waiting_program.h"
#include "capture/Form_select_Video.h"
#include "diagnostics/Form_Vantorel_HDMI_debug.h"
#include "platform/sys/Sys_clock.h"
#include "platform/vb/Error_trap.h"
#include "store/Binary_file.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMenu>
#include <QTreeWidget>

#include <chrono>
#include <cmath>
#include <ctime>
#include <memory>
#include <set>

TEST_F(Heat_console, Three_heats_recorded_side_by_side_read_back_in_the_review_store) {
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "1-2");
    New_Started_Heat(console, 1, "7,b");
    New_Started_Heat(console, 2, "12");
    const std::array<int, 3> segments{2, 1, 3};
    for (int16_t slot = 0; slot < 3; ++slot) {
        console.Set_Active_heat(slot);
        for (int n = 0; n < segments[static_cast<size_t>(slot)]; ++n) {
            Segment(console, 6);
            const int32_t ended = console.obj_Capture_HDMI()->HDMI_events();
            ASSERT_TRUE(Wait_For([&] { return console.obj_Capture_HDMI()->HDMI_events() >= ended + 3; }));  // a gap
        }
    }
    // A segment's end acts on its own slot, whatever the capture mark shows by then.
    console.Set_Active_heat(0);
    console.Handle_Capture_Start(0);
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 3; }));
    console.Set_Active_heat(2);
    console.Handle_Capture_End();
    ASSERT_TRUE(Done(console));

    std::array<std::string, 3> paths;
    for (int16_t slot = 0; slot < 3; ++slot) {
        paths[static_cast<size_t>(slot)] = console.File_path(slot);
        console.Command_Finish_Click(slot);
        ASSERT_TRUE(Done(console));
        EXPECT_EQ(console.State(slot), Form_capture_multi_file::Slot_state::Finished);
        EXPECT_EQ(Non_dependant::Read_Ini("active_heats", "Heat" + std::to_string(slot), Ini_file_path, ""),
                  paths[static_cast<size_t>(slot)] + " finished");
    }
    EXPECT_NE(paths[0].find("/CupHeat1_2 "), std::string::npos) << paths[0];
    EXPECT_NE(paths[1].find("/CupHeat7_b "), std::string::npos) << paths[1];
    EXPECT_EQ(paths[2].substr(0, folder_.size()), folder_);

    const std::array<int32_t, 3> expected_segments{3, 1, 3};
    const std::array<std::string, 3> ids{"1-2", "7,b", "12"};
    for (size_t slot = 0; slot < 3; ++slot) {
        Read_back r = Read(paths[slot]);
        SCOPED_TRACE(paths[slot]);
        EXPECT_EQ(r.segments, expected_segments[slot]);
        EXPECT_EQ(r.gaps, r.segments - 1);
        EXPECT_GE(r.frames, 6 * (slot == 1 ? 1 : 3) - (slot == 0 ? 3 : 0));
        EXPECT_GT(r.buffer, 0);
        EXPECT_TRUE(r.every_jpeg_fits);
        EXPECT_EQ(r.file_size, uint64_t(kd3::Header_Length) + uint64_t(r.frames) * uint64_t(58 + r.buffer));
        EXPECT_GT(r.start_local, 0);
        EXPECT_NE(r.start_tick, 0);
        EXPECT_GT(r.start_events, 0);
        EXPECT_EQ(r.heat_id, ids[slot]);
        EXPECT_EQ(r.event, "Cup");
    }
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
}

// The path a capture keeping frames in memory would take: its frames compressed to fit one record buffer.
TEST_F(Heat_console, Frames_kept_in_memory_are_appended_to_the_heat_compressed_to_fit_its_records) {
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "5");
    std::vector<std::unique_ptr<cDIBSection>> pictures;
    struct Clear_Frame_Buffers {
        ~Clear_Frame_Buffers() { Frame_Buffers.clear(); }
    } clear_after;
    for (int32_t n = 1; n <= 3; ++n) {
        auto picture = std::make_unique<cDIBSection>();
        ASSERT_TRUE(picture->Create(Crop_Width, Crop_Height));
        for (int32_t row = 0; row < Crop_Height; ++row)
            std::memset(picture->DIBSectionBitsPtr() + row * picture->BytesPerScanLine(), (row * 7 + n * 40) & 0xFF,
                        static_cast<size_t>(picture->BytesPerScanLine()));
        picture->Capture_Mill(1000 + 40 * n);
        picture->Capture_Local(36000000 + 40 * n);
        pictures.push_back(std::move(picture));
        Frame_Buffers.push_back({pictures.back().get(), 40});
    }
    console.Append_Frames_from_Object(0);
    ASSERT_TRUE(Done(console));
    cls_VideoFile_handler store;
    store.File_name(console.File_path(0));
    store.Open_RGB_File();
    ASSERT_EQ(store.Num_Frames(), 3);
    for (int32_t n = 1; n <= 3; ++n) {
        store.Read_RGB_sample(n, true);
        EXPECT_TRUE(store.Frame_available()) << n;
        EXPECT_EQ(store.KD3_Capture_mill(), 1000 + 40 * n);
        EXPECT_LE(store.KD3_JPEG_Size(), store.Header().RGB_Image_Size());
    }
    store.Close_File();
}

// Another program (a review on a second computer) stores a result while a segment records: the segment's
// end keeps that result and counts every frame, and the operator is told nothing.
TEST_F(Heat_console, A_segment_ends_whole_when_another_program_stored_a_result_meanwhile) {
    // The other program is given the heat's name once it records.
    Waiting_program other(Waiting_program::Stores_Result{2, 61230});
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "9");
    const std::string path = console.File_path(0);
    console.Set_Active_heat(0);
    console.Handle_Capture_Start(0);
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 3; }));
    ASSERT_TRUE(other.Run_At(path));
    const int32_t stored_at = console.Recorder().Frames_Written();
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= stored_at + 3; }));
    console.Handle_Capture_End();
    ASSERT_TRUE(Done(console));

    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    EXPECT_TRUE(review_notices_.empty());
    EXPECT_TRUE(console.Label_paused->isHidden());
    const Read_back r = Read(path);
    EXPECT_EQ(r.segments, 1);
    EXPECT_GE(r.frames, stored_at + 3);
    EXPECT_EQ(r.file_size, uint64_t(kd3::Header_Length) + uint64_t(r.frames) * uint64_t(58 + r.buffer));
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Heat_time(1, 2), 61230);
    EXPECT_EQ(reader.Start_local_Mill_Time(1), r.start_local);
}

// Another program holds the heat, and stores in it, while a Start waits for it: the window says at once that
// the heat waits for another program; a result it stored stays and the start is recorded with it; a start it
// recorded is kept, and this one is refused, the slot not started. From its reading of the heat to its write the
// start holds the heat: a program that comes for the heat between them finds it held, so nothing of another
// program comes between them.
TEST_F(Heat_console, A_start_keeps_what_another_program_stored_while_it_waited_and_nothing_comes_between_its_steps) {
    struct Row {
        std::string name;
        bool other_starts;  // the other program records a start of its own, else a result
    };
    const std::vector<Row> rows{{"a result", false}, {"a start", true}};
    // The other programs start before the camera does and are given the heat's name when it is their turn.
    std::vector<std::unique_ptr<Holding_program>> holders;
    std::vector<std::unique_ptr<Waiting_program>> between;
    for (const Row& row : rows) {
        const Holding_program::Part stores = row.other_starts ? Holding_program::Part{Holding_program::Start{1234, 4321}}
                                                              : Holding_program::Result{2, 61230};
        holders.push_back(std::make_unique<Holding_program>(Holding_program::Kind::exclusive, stores));
        // One that would store a comment, and tells whether it found the heat held.
        between.push_back(std::make_unique<Waiting_program>(Waiting_program::Finds_Heat_Held{}));
    }
    Trapped_reports reports;
    Form_capture_multi_file& console = Running_Console();
    for (size_t n = 0; n < rows.size(); ++n) {
        SCOPED_TRACE(rows[n].name);
        const auto slot = static_cast<int16_t>(n);
        Test_dialogs::Instance().Reset();
        reports.list.clear();
        console.Text_Heat_ID[n]->setText(QString::number(20 + slot));
        console.Command_newFile_Click(slot);
        ASSERT_TRUE(Done(console));
        ASSERT_EQ(console.State(slot), Form_capture_multi_file::Slot_state::Initiated);
        const std::string path = console.File_path(slot);
        ASSERT_TRUE(holders[n]->Hold(path));
        // The start locks the header as it reads it, again (it waited), and once more as it writes: the program that
        // comes then asks for it.
        int locks = 0;
        bool found_held = false;
        Binary_file::Set_Fault_Hook([&](Binary_file::Operation op, const std::string& file, int64_t, int64_t) {
            if (op == Binary_file::Operation::lock && file == path && ++locks == 3)
                found_held = between[n]->Run_At(path);
            return Binary_file::Fault{};
        });
        if (rows[n].other_starts) Test_dialogs::Instance().Answer(ui::vbOK);
        ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, slot));
        // The start waits for the other program, and the window says so as it begins to.
        ASSERT_TRUE(Wait_For([&] {
            return console.Label_waiting[n]->text() == "Waiting for another program, which holds the heat";
        }));
        EXPECT_EQ(console.State(slot), Form_capture_multi_file::Slot_state::Initiated);
        EXPECT_TRUE(console.Label_waiting[n]->isVisibleTo(&console));
        ASSERT_NE(QApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::BusyCursor);
        holders[n]->Let_Go();
        ASSERT_TRUE(Done(console));
        EXPECT_FALSE(console.Label_waiting[n]->isVisibleTo(&console));
        Binary_file::Set_Fault_Hook(nullptr);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);

        EXPECT_TRUE(reports.list.empty()) << reports.list.front();
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        const std::string active = Non_dependant::Read_Ini("active_heats", "Heat" + std::to_string(slot), Ini_file_path, "none");
        if (rows[n].other_starts) {
            EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), std::vector<std::string>{"Heat already started! (m2)"});
            EXPECT_EQ(console.State(slot), Form_capture_multi_file::Slot_state::Initiated);
            EXPECT_EQ(console.Label_start_time[n]->text(), "Not started");
            EXPECT_EQ(reader.Start_local_Mill_Time(1), 1234);
            EXPECT_EQ(reader.Start_PC_Mill_time(1), 4321);
            EXPECT_EQ(active, "none");
        } else {
            EXPECT_EQ(locks, 3);
            EXPECT_TRUE(found_held);
            EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
            EXPECT_EQ(console.State(slot), Form_capture_multi_file::Slot_state::Started);
            EXPECT_EQ(reader.Heat_time(1, 2), 61230);
            EXPECT_GT(reader.Start_local_Mill_Time(1), 0);
            EXPECT_NE(reader.Start_PC_Mill_time(1), 0);
            EXPECT_GT(reader.Start_HDMI_events(1), 0);
            EXPECT_GT(reader.RGB_Compressed_buffer_Size(), 0);
            EXPECT_EQ(active, path + ",started," + std::to_string(reader.Start_local_Mill_Time(1)) + "," +
                                  std::to_string(20 + slot) + "," + std::to_string(reader.RGB_Compressed_buffer_Size()));
        }
        reader.Close_File();
    }
}

TEST_F(Heat_console, Refused_starts_change_nothing_and_stop_no_other_heat) {
    Form_capture_multi_file& console = Running_Console();
    // An emergency stop would stop the camera as the program's does.
    int emergency_stops = 0;
    emergency_stop_ = [&] {
        ++emergency_stops;
        console.Stop_Capture();
    };
    New_Started_Heat(console, 0, "1");
    console.Set_Active_heat(0);
    console.Handle_Capture_Start(0);
    ASSERT_TRUE(console.Recorder().Segment_Open());

    // Heat B: the file already holds a start.
    console.Text_Heat_ID[1]->setText("2");
    console.Command_newFile_Click(1);
    ASSERT_TRUE(Done(console));
    {
        cls_VideoFile_handler other;
        other.File_name(console.File_path(1));
        other.Open_RGB_File();
        other.Start_local_mill(1, 1234);
        other.Start_PC_mill(1, 4321);
        other.Write_KD3_header();
        other.Close_File();
    }
    Test_dialogs::Instance().Answer(ui::vbOK);
    ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 1));
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(console.State(1), Form_capture_multi_file::Slot_state::Initiated);
    // Heat C: no file; heat A again: started already.
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Start_Event(2);
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Start_Event(0);
    // New file on a slot whose file exists.
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Command_newFile_Click(1);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(),
              (std::vector<std::string>{"Heat already started! (m2)", "File not initiated!",
                                        "Heat A already started! (m1)",
                                        "File already initated. Click Finish If you want to initiate a new file!"}));
    EXPECT_EQ(Non_dependant::Read_Ini("active_heats", "Heat1", Ini_file_path, "none"), "none");
    EXPECT_EQ(emergency_stops, 0);

    // Heat A went on recording all along; a second capture start is ignored, Finish ends the segment.
    const int32_t written = console.Recorder().Frames_Written();
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() > written + 3; }));
    console.Handle_Capture_Start(0);
    EXPECT_GT(console.Recorder().Frames_Written(), written);
    const std::string path = console.File_path(0);
    console.Command_Finish_Click(0);
    EXPECT_FALSE(console.Recorder().Segment_Open());
    console.Handle_Capture_End();  // nothing open: nothing happens
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(Read(path).segments, 1);
    EXPECT_GT(Read(path).frames, written);
}

// A start whose heat's header no longer parses when the start writes it (damaged on disk since the start read
// it): one plain message that says so, not that another program changed the heat; the slot stays not
// started and nothing of the start is recorded.
TEST_F(Heat_console, A_start_onto_a_header_that_no_longer_parses_says_so_and_is_not_recorded) {
    Form_capture_multi_file& console = Running_Console();
    console.Text_Heat_ID[0]->setText("5");
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Initiated);
    const std::string path = console.File_path(0);
    kd3::Header_Bytes damaged;
    kd3::Put_File_Header(damaged, "<vantorel><file_data>");
    // The start takes the header's lock once to open the heat and once to write it: the damage comes between.
    int locks = 0;
    Binary_file::Set_Fault_Hook([&](Binary_file::Operation op, const std::string& file, int64_t, int64_t) {
        if (op == Binary_file::Operation::lock && file == path && ++locks == 2) {
            std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
            f.write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
        }
        return Binary_file::Fault{};
    });
    std::vector<std::string> reports;
    vb::Set_Error_Reporter([&](const std::string& description, int32_t number, int32_t, const std::string& location,
                               const std::string&) { reports.push_back(location + ": " + std::to_string(number) + " " + description); });
    Is_Compiled = true;
    Test_dialogs::Instance().Answer(ui::vbOK);
    ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
    ASSERT_TRUE(Done(console));
    Is_Compiled = false;
    vb::Set_Error_Reporter(nullptr);
    Binary_file::Set_Fault_Hook(nullptr);
    EXPECT_EQ(locks, 2);
    EXPECT_TRUE(reports.empty()) << reports.front();
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(),
              std::vector<std::string>{"Heat A was not started: The header the heat " + path +
                                       " holds cannot be read (it does not parse); the start is not recorded."});
    EXPECT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Initiated);
    EXPECT_EQ(Non_dependant::Read_Ini("active_heats", "Heat0", Ini_file_path, "none"), "none");
    // The damaged header stays as it is: nothing was written over it.
    kd3::Header_Bytes held{};
    std::ifstream(path, std::ios::binary).read(reinterpret_cast<char*>(held.data()), static_cast<std::streamsize>(held.size()));
    EXPECT_EQ(held, damaged);
}

// A Start, an Abort or a capture segment the heat's file cannot take (read-only, gone, a header that no longer
// parses, a start or start tick no capture writes) is told in one plain message that names the file and why,
// never the program-fault report, and kept in the event log: the slot stays as it was (not started, or
// started, never "Aborted"), no segment opens, the file stays as it was, and no file is made where the
// heat's was.
TEST_F(Heat_console, A_start_or_an_abort_the_heat_file_cannot_take_is_told_plainly_and_the_slot_stays) {
    Form_capture_multi_file& console = Running_Console();
    using State = Form_capture_multi_file::Slot_state;
    const auto gone = [](const std::string& path) { std::filesystem::remove(path); };
    const auto read_only = [](const std::string& path) {
        std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    };
    // The heat's header with one value of its heat replaced.
    const auto heat_value = [](const char* element, const char* value) {
        return [element, value](const std::string& path) {
            cls_VideoFile_handler store;
            store.File_name(path);
            store.Open_RGB_File();
            std::string text = store.XML_Header_string();
            const std::string open = std::string("<") + element + ">";
            const size_t at = text.find(open) + open.size();
            text.replace(at, text.find('<', at) - at, value);
            store.XML_Header_string(text);
            store.Write_KD3_header();
            store.Close_File();
        };
    };
    // Every refusal names the heat and says what was not done: "Heat A was not started: ...", "Heat A: ... nothing is
    // recorded".
    const auto damaged_start = [](const std::string& value, const std::string& outcome = "the start is not recorded") {
        return [value, outcome](const std::string& path, const std::string& heat) {
            const std::string damage = "The heat " + path + " holds a value no capture writes, " + value + ": " + outcome + ".";
            return heat + (outcome == "nothing is recorded" ? ": " : " was not started: ") + damage;
        };
    };
    const auto as_told = [](const std::string&, const std::string&, const std::string& told) { return told; };
    // The header's text changed by hand (a letter of its event name): its record fails its check.
    const auto changed_by_hand = [](const std::string& path) {
        std::fstream file(path, std::ios::in | std::ios::out | std::ios::binary);
        std::string record(static_cast<size_t>(kd3::Header_Length), '\0');
        file.read(record.data(), static_cast<std::streamsize>(record.size()));
        file.seekp(static_cast<std::streamoff>(record.find("<event_name>Cup") + std::string("<event_name>").size()));
        file.put('D');
    };
    const auto fails_check = [](const std::string& path, const std::string& outcome) {
        return "The header of the heat " + path + " fails its check: a write of it was cut short, or the file was "
               "changed by hand, and no header journal beside it puts it back. Only a copy of the heat file made "
               "before that write holds its header. " + outcome;
    };
    enum class Operation { start, abort, segment };
    struct Case {
        const char* what;
        Operation operation;
        std::function<void(const std::string&)> damage;
        std::function<std::string(const std::string& path, const std::string& heat)> told;
        bool file_stays;
        // The event log's line, from what was told.
        std::function<std::string(const std::string& path, const std::string& heat, const std::string& told)> logged;
    } cases[] = {
        {"a start onto a read-only file", Operation::start, read_only,
         [](const std::string& path, const std::string& heat) {
             return heat + " was not started: The capture file " + path + " is read-only; the start is not recorded.";
         },
         true, as_told},
        {"a start of a heat whose file is gone", Operation::start, gone,
         [](const std::string& path, const std::string& heat) {
             return heat + " was not started. Can't find file " + path + "!";
         },
         false,
         [](const std::string& path, const std::string& heat, const std::string&) {
             return heat + " was not started: can't find file " + path;
         }},
        {"a start onto a start tick that is no number", Operation::start, heat_value("start_pc_mill", "abc"),
         damaged_start("its start tick \"abc\""), true, as_told},
        {"a start onto a start tick beyond 32 bits", Operation::start, heat_value("start_pc_mill", "99999999999"),
         damaged_start("its start tick \"99999999999\""), true, as_told},
        {"a start onto a start that is no number", Operation::start, heat_value("start_local_mill", "abc"),
         damaged_start("its start \"abc\""), true, as_told},
        {"a start onto a start before its day", Operation::start, heat_value("start_local_mill", "-5"),
         damaged_start("its start \"-5\""), true, as_told},
        {"a start onto a start beyond its day", Operation::start, heat_value("start_local_mill", "999999999"),
         damaged_start("its start \"999999999\""), true, as_told},
        {"a start onto a start without its tick", Operation::start, heat_value("start_local_mill", "36000000"),
         damaged_start("its start tick \"0\""), true, as_told},
        {"a start onto a header that fails its check", Operation::start, changed_by_hand,
         [&](const std::string& path, const std::string& heat) {
             return heat + " was not started: " + fails_check(path, "The start is not recorded.");
         },
         true, as_told},
        {"a segment onto a read-only file", Operation::segment, read_only,
         [](const std::string& path, const std::string& heat) {
             return heat + ": The capture file " + path + " is read-only; nothing is recorded.";
         },
         true, as_told},
        {"a segment onto a start tick that is no number", Operation::segment, heat_value("start_pc_mill", "abc"),
         damaged_start("its start tick \"abc\"", "nothing is recorded"), true, as_told},
        {"a segment onto a start tick beyond 32 bits", Operation::segment, heat_value("start_pc_mill", "99999999999"),
         damaged_start("its start tick \"99999999999\"", "nothing is recorded"), true, as_told},
        {"a segment onto a start that is no number", Operation::segment, heat_value("start_local_mill", "abc"),
         damaged_start("its start \"abc\"", "nothing is recorded"), true, as_told},
        {"a segment onto a start before its day", Operation::segment, heat_value("start_local_mill", "-5"),
         damaged_start("its start \"-5\"", "nothing is recorded"), true, as_told},
        {"a segment onto a start without its tick", Operation::segment, heat_value("start_pc_mill", "0"),
         damaged_start("its start tick \"0\"", "nothing is recorded"), true, as_told},
        {"a segment onto a header that fails its check", Operation::segment, changed_by_hand,
         [&](const std::string& path, const std::string& heat) { return heat + ": " + fails_check(path, "Nothing is recorded."); },
         true, as_told},
        {"an abort onto a read-only file", Operation::abort, read_only,
         [](const std::string& path, const std::string& heat) {
             return heat + " is not aborted, it stays started. The capture file " + path +
                    " is read-only; the start is not cleared.";
         },
         true, as_told},
        {"an abort of a heat whose file is gone", Operation::abort, gone,
         [](const std::string& path, const std::string& heat) {
             return heat + " is not aborted, it stays started. Can't find file " + path + "!";
         },
         false, as_told},
        {"an abort onto a header that no longer parses", Operation::abort,
         [](const std::string& path) {
             kd3::Header_Bytes damaged;
             kd3::Put_File_Header(damaged, "<vantorel><file_data>");
             std::fstream(path, std::ios::in | std::ios::out | std::ios::binary)
                 .write(reinterpret_cast<const char*>(damaged.data()), static_cast<std::streamsize>(damaged.size()));
         },
         [](const std::string& path, const std::string& heat) {
             return heat + " is not aborted, it stays started. The header the heat " + path +
                    " holds cannot be read (it does not parse); the start is not cleared.";
         },
         true, as_told},
        {"an abort onto a header that fails its check", Operation::abort, changed_by_hand,
         [&](const std::string& path, const std::string& heat) {
             return heat + " is not aborted, it stays started. " + fails_check(path, "The start is not cleared.");
         },
         true, as_told},
    };
    const auto bytes_of = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    std::vector<std::string> reports;
    vb::Set_Error_Reporter([&](const std::string& description, int32_t number, int32_t, const std::string& location,
                               const std::string&) { reports.push_back(location + ": " + std::to_string(number) + " " + description); });
    const int16_t slot = 0;
    int heat_id = 20;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        console.Text_Heat_ID[static_cast<size_t>(slot)]->setText(QString::number(heat_id++));
        console.Command_newFile_Click(slot);
        ASSERT_TRUE(Done(console));
        ASSERT_EQ(console.State(slot), State::Initiated);
        const bool started = c.operation != Operation::start;
        if (started) {
            ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, slot));
            ASSERT_TRUE(Done(console));
            ASSERT_EQ(console.State(slot), State::Started);
        }
        const std::string path = console.File_path(slot);
        const std::string heat = console.Frame_capture[static_cast<size_t>(slot)]->title().toStdString();
        const std::string start_caption = console.Label_start_time[static_cast<size_t>(slot)]->text().toStdString();
        c.damage(path);
        const std::string damaged = bytes_of(path);
        Test_dialogs::Instance().Reset();
        reports.clear();
        Is_Compiled = true;
        // "Aborting heat ..., are you sure?"
        if (c.operation == Operation::abort) Test_dialogs::Instance().Answer(ui::vbOK);
        Test_dialogs::Instance().Answer(ui::vbOK);
        switch (c.operation) {
        case Operation::start: Start_When_Ready(console, slot); break;
        case Operation::abort: console.Handle_Abort(slot); break;
        case Operation::segment: console.Handle_Capture_Start(slot); break;
        }
        ASSERT_TRUE(Done(console));
        Is_Compiled = false;
        EXPECT_TRUE(reports.empty()) << reports.front();
        const std::vector<std::string> shown = Test_dialogs::Instance().Shown_Prompts();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.back(), c.told(path, heat));
        EXPECT_EQ(shown.size(), c.operation == Operation::abort ? 2u : 1u);
        EXPECT_EQ(console.State(slot), started ? State::Started : State::Initiated);
        EXPECT_FALSE(console.Recorder().Segment_Open());
        EXPECT_FALSE(console.Recorder().Store(slot).File_open());
        // A heat not started shows no start time, never the " 00:00,00" of a start at midnight.
        EXPECT_EQ(console.Label_start_time[static_cast<size_t>(slot)]->text().toStdString(),
                  started ? start_caption : "Not started");
        EXPECT_NE(console.Label_heat_time[static_cast<size_t>(slot)]->text(), "Aborted");
        EXPECT_EQ(std::filesystem::exists(path), c.file_stays);
        if (c.file_stays) {
            EXPECT_EQ(bytes_of(path), damaged);
        }
        std::ifstream log(AppData_Folder + "/Vantorel_eventlog.txt");
        const std::string logged((std::istreambuf_iterator<char>(log)), {});
        EXPECT_NE(logged.find(" " + c.logged(path, heat, c.told(path, heat))), std::string::npos) << logged;
        if (c.file_stays) std::filesystem::permissions(path, std::filesystem::perms::owner_all);
        console.Command_Finish_Click(slot);
        ASSERT_TRUE(Done(console));
    }
    vb::Set_Error_Reporter(nullptr);
}

// The dialogs of the script, each checked on entry: the capture worker records on while it is open.
class Recording_on_dialogs final : public ui::Dialog_service {
public:
    explicit Recording_on_dialogs(Heat_recorder& recorder) : recorder_(recorder) {}
    int32_t Message_Box(const std::string& prompt, int32_t buttons, const std::string& title) override {
        const int64_t seen = recorder_.Frames_Seen();
        if (!Wait_For([&] { return recorder_.Frames_Seen() > seen; })) stalled.push_back(prompt);
        return Test_dialogs::Instance().Message_Box(prompt, buttons, title);
    }
    std::optional<std::string> Input_Box(const std::string& prompt, const std::string& title,
                                         const std::string& default_text) override {
        return Test_dialogs::Instance().Input_Box(prompt, title, default_text);
    }
    std::optional<std::string> Open_File(const ui::File_Request& request) override {
        return Test_dialogs::Instance().Open_File(request);
    }
    std::optional<std::string> Browse_Folder(const std::string& title, const std::string& start_folder) override {
        return Test_dialogs::Instance().Browse_Folder(title, start_folder);
    }
    std::vector<std::string> stalled;  // the prompts under which no frame was seen

private:
    Heat_recorder& recorder_;
};

// A message about another heat (a file that cannot be made, a damaged file, a header rewrite without its
// journal) is shown while heat A records, and heat A records on beneath it.
TEST_F(Heat_console, A_message_about_another_heat_never_stops_the_recording) {
    using Op = Binary_file::Operation;
    using Fault = Binary_file::Fault;
    struct Row {
        const char* name;
        int16_t slot;
        // Before heat A's segment opens: the other heat, and the disk's faults.
        std::function<void(Form_capture_multi_file&)> before;
        std::function<void(Form_capture_multi_file&)> act;
        std::vector<std::string> prompts;  // how the prompts shown begin, in order
        Form_capture_multi_file::Slot_state after;
    };
    const std::vector<Row> rows = {
        {"a new file the folder refuses", 1,
         [](Form_capture_multi_file&) {
             Binary_file::Set_Fault_Hook([](Op op, const std::string& path, int64_t, int64_t) {
                 return op == Op::open_for_writing && path.find("Heat8") != std::string::npos ? Fault{0, EACCES}
                                                                                              : Fault{};
             });
         },
         [](Form_capture_multi_file& console) {
             console.Text_Heat_ID[1]->setText("8");
             console.Command_newFile_Click(1);
         },
         {"File error! Check capture folder!"}, Form_capture_multi_file::Slot_state::Empty},
        {"a start on a damaged file", 1,
         [](Form_capture_multi_file& console) {
             console.Text_Heat_ID[1]->setText("9");
             console.Command_newFile_Click(1);
             EXPECT_TRUE(Done(console));
             std::fstream f(console.File_path(1), std::ios::in | std::ios::out | std::ios::binary);
             f.write("GARBAGEGARBAGE", 14);
         },
         [](Form_capture_multi_file& console) { Start_When_Ready(console, 1); },
         {"Heat B was not started: The header of the heat "}, Form_capture_multi_file::Slot_state::Initiated},
        {"an abort whose header rewrite has no journal", 2,
         [](Form_capture_multi_file& console) {
             New_Started_Heat(console, 2, "10");
             Binary_file::Set_Fault_Hook([heat = console.File_path(2)](Op op, const std::string& path, int64_t, int64_t) {
                 return op == Op::open_for_writing && Journal_Being_Made(path, heat) ? Fault{0, EACCES} : Fault{};
             });
         },
         [](Form_capture_multi_file& console) { console.Handle_Abort(2); },
         {"Aborting heat 10 , are you sure?", "The header journal cannot be made in the folder "},
         Form_capture_multi_file::Slot_state::Aborted},
    };
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "7");
    console.Set_Active_heat(0);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Test_dialogs::Instance().Reset();
        row.before(console);
        console.Handle_Capture_Start(0);
        ASSERT_TRUE(console.Recorder().Segment_Open());
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 3; }));
        Recording_on_dialogs dialogs(console.Recorder());
        ui::Set_Dialog_Service(&dialogs);
        for (size_t i = 0; i < row.prompts.size(); ++i) Test_dialogs::Instance().Answer(ui::vbOK);
        ASSERT_TRUE(Done(console));
        row.act(console);
        ui::Set_Dialog_Service(&Test_dialogs::Instance());
        console.Handle_Capture_End();
        ASSERT_TRUE(Done(console));
        Binary_file::Set_Fault_Hook(nullptr);
        const std::vector<std::string> shown = Test_dialogs::Instance().Shown_Prompts();
        ASSERT_EQ(shown.size(), row.prompts.size()) << testing::PrintToString(shown);
        for (size_t i = 0; i < shown.size(); ++i) EXPECT_EQ(shown[i].rfind(row.prompts[i], 0), 0u) << shown[i];
        EXPECT_TRUE(dialogs.stalled.empty()) << "no frame arrived while this was shown: " << dialogs.stalled.front();
        EXPECT_EQ(console.State(row.slot), row.after);
    }
    EXPECT_EQ(Read(console.File_path(0)).segments, static_cast<int32_t>(rows.size()));
}

TEST_F(Heat_console, Refused_before_any_frame_and_aborted_heat_closes_its_file) {
    Form_capture_multi_file& console = Form_capture_multi_file::Instance();
    console.Text_Heat_ID[0]->setText("5");
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Initiated);
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Start_Event(0);  // no camera, no frame compressed
    EXPECT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Initiated);
    EXPECT_EQ(Read(console.File_path(0)).start_local, 0);
    EXPECT_NE(Last(Test_dialogs::Instance().Shown_Prompts()).find("no frames arrive from the camera"), std::string::npos);

    Running_Console();
    ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Started);
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Abort(0);
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Aborted);
    EXPECT_FALSE(console.Recorder().Store(0).File_open());
    EXPECT_EQ(Read(console.File_path(0)).start_local, 0);
    // Started again into the same file.
    ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Started);
    EXPECT_GT(Read(console.File_path(0)).start_local, 0);
}

// An aborted heat that holds frames starts again with the record length of its frames, whatever JPEG
// limit the camera has reached since: its earlier and later frames all read back.
TEST_F(Heat_console, An_aborted_heat_with_frames_started_again_keeps_its_record_length) {
    Form_capture_multi_file& console = Running_Console();
    const int32_t small = Started_Heat_With_Smaller_Records(console, 0, "4");
    Segment(console, 5);
    const int32_t first = Read(console.File_path(0)).frames;
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Handle_Abort(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Aborted);
    ASSERT_GT(console.obj_Capture_HDMI()->JPG_Compression_Threshold(), small);

    ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Started);
    Segment(console, 5);
    Read_back r = Read(console.File_path(0));
    EXPECT_GT(r.start_local, 0);
    EXPECT_EQ(r.buffer, small);
    EXPECT_EQ(r.segments, 2);
    EXPECT_GE(r.frames, first + 5);
    EXPECT_TRUE(r.every_jpeg_fits);
    EXPECT_EQ(r.file_size, uint64_t(kd3::Header_Length) + uint64_t(r.frames) * uint64_t(58 + small));
    // A restore after a crash takes the buffer the started heat's record keeps.
    const std::string record = Non_dependant::Read_Ini("active_heats", "Heat0", Ini_file_path, "");
    EXPECT_EQ(record.substr(record.rfind(',') + 1), std::to_string(small));
    const std::vector<std::string> shown = Test_dialogs::Instance().Shown_Prompts();
    EXPECT_EQ(shown.size(), 1u) << testing::PrintToString(shown);  // the abort question alone
}

TEST_F(Heat_console, While_the_review_window_is_shown_frames_are_held_back_and_said_so) {
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "9");
    console.Handle_Capture_Start(0);
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 3; }));
    review_shown_ = true;
    ASSERT_TRUE(Wait_For([&] { return console.Recorder().Held_Back_Frames() >= 5; }));
    EXPECT_TRUE(console.Label_paused->isVisibleTo(&console));
    // The review window, the one in sight, is told too, and told again when it is over.
    ASSERT_FALSE(review_notices_.empty());
    EXPECT_EQ(review_notices_.front().rfind("Recording paused while the review window is shown: ", 0), 0u);
    const int32_t written = console.Recorder().Frames_Written();
    console.Handle_Capture_End();
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(review_notices_.back(), "");
    EXPECT_EQ(Read(console.File_path(0)).frames, written);
    std::ifstream log(AppData_Folder + "/Vantorel_eventlog.txt");
    std::string text((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(text.find("frames not recorded while the review window was shown"), std::string::npos);
}

// Each file keeps its own record buffer: a frame bound for a file with a smaller buffer is compressed
// under that buffer, and records of one file all have its length.
TEST_F(Heat_console, A_file_with_a_smaller_record_buffer_gets_frames_compressed_under_it) {
    Form_capture_multi_file& console = Running_Console();
    const int32_t small = Started_Heat_With_Smaller_Records(console, 0, "3");
    Segment(console, 8);
    Read_back r = Read(console.File_path(0));
    EXPECT_EQ(r.buffer, small);
    EXPECT_GE(r.frames, 8);
    EXPECT_TRUE(r.every_jpeg_fits);
    EXPECT_EQ(r.file_size, uint64_t(kd3::Header_Length) + uint64_t(r.frames) * uint64_t(58 + small));
}

// The header's count of reduced-quality compressions stops at the largest count it holds: a segment that
// reduces more still ends with its file closed and its frames counted, and so does every later one. A
// count the header cannot hold is left as it is, and the segments end as well.
// Each segment end adds the quality reductions of its own frames: the heat never counts more than the camera
// made while its segments ran, however many segments it has.
TEST_F(Heat_console, Each_segment_adds_only_its_own_reduced_quality_count) {
    Form_capture_multi_file& console = Running_Console();
    Started_Heat_With_Smaller_Records(console, 0, "5");
    cls_Capture_HDMI& device = *console.obj_Capture_HDMI();
    const int32_t before = device.Reduced_Quality_Num();
    console.Set_Active_heat(0);
    for (int segment = 1; segment <= 3; ++segment) Segment(console, 4);
    const int32_t made = device.Reduced_Quality_Num() - before;
    cls_VideoFile_handler reader;
    reader.File_name(console.File_path(0));
    reader.Open_RGB_File();
    const std::string xml = reader.XML_Header_string();
    reader.Close_File();
    const std::string tag = "<RGB_JPEG_Quality_num_reduced>";
    const size_t at = xml.find(tag) + tag.size();
    const int32_t counted = std::stoi(xml.substr(at, xml.find('<', at) - at));
    EXPECT_GT(counted, 0);
    EXPECT_LE(counted, made);
}

TEST_F(Heat_console, The_reduced_quality_count_stops_at_its_largest_and_every_segment_end_closes_the_file) {
    struct Case {
        std::string counted, after;
    };
    const Case cases[] = {{"32767", "32767"}, {"32766", "32767"}, {"40000", "40000"}};
    const std::string tag = "<RGB_JPEG_Quality_num_reduced>";
    const auto count_in = [&](const std::string& xml, size_t& at) {
        at = xml.find(tag) + tag.size();
        return xml.substr(at, xml.find('<', at) - at);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counted);
        Form_capture_multi_file& console = Running_Console();
        New_Started_Heat(console, 0, "3");
        const std::string path = console.File_path(0);
        size_t at = 0;
        {
            // A record buffer under the camera's JPEGs: every segment reduces the quality of its frames.
            cls_VideoFile_handler other;
            other.File_name(path);
            other.Open_RGB_File();
            other.Set_JPG_Maxsize(console.obj_Capture_HDMI()->Max_Seen_Compressed_Size() * 8 / 10);
            std::string xml = other.XML_Header_string();
            xml.replace(at, count_in(xml, at).size(), c.counted);
            other.XML_Header_string(xml);
            other.Write_KD3_header();
            other.Close_File();
        }
        console.Set_Active_heat(0);
        int32_t frames = 0;
        for (int segment = 1; segment <= 2; ++segment) {
            console.Handle_Capture_Start(0);
            ASSERT_TRUE(console.Recorder().Segment_Open());
            ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 4; }));
            frames += console.Recorder().Frames_Written();
            EXPECT_NO_THROW(console.Handle_Capture_End());
            ASSERT_TRUE(Done(console));
            EXPECT_FALSE(console.Recorder().Segment_Open());
            EXPECT_FALSE(console.Recorder().Store(0).File_open());
            const Read_back r = Read(path);
            EXPECT_EQ(r.segments, segment);
            EXPECT_GE(r.frames, frames);
        }
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        EXPECT_EQ(count_in(reader.XML_Header_string(), at), c.after);
        reader.Close_File();
        console.Command_Finish_Click(0);
        ASSERT_TRUE(Done(console));
        EXPECT_EQ(Non_dependant::Read_Ini("active_heats", "Heat0", Ini_file_path, ""), path + " finished");
        EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
        ui::Destroy_All_Forms();
    }
}

TEST(Heat_file_name, Every_character_a_file_name_cannot_hold_becomes_an_underscore) {
    EXPECT_EQ(Form_capture_multi_file::File_Name_Safe("NOEVENTHeat12 2016-07-20 14:05:09"),
              "NOEVENTHeat12 2016_07_20 14_05_09");
    EXPECT_EQ(Form_capture_multi_file::File_Name_Safe("a/b\\c*d?e\"f<g>h|i,j\tk"), "a_b_c_d_e_f_g_h_i_j_k");
    EXPECT_EQ(Form_capture_multi_file::File_Name_Safe("Åre K1 500m (A)"), "Åre K1 500m (A)");
}

// A New file whose name is taken (the same heat ID within the same second) gets a name of its own: the
// recording under that name is kept whole, whether finished or still recording in another slot.
TEST_F(Heat_console, A_new_file_never_takes_the_name_of_an_existing_recording) {
    struct Case {
        const char* what;
        std::string id;
        bool finish_first;
        int16_t new_slot;
    };
    const Case cases[] = {{"finished heat, same slot", "9", true, 0}, {"recording heat, other slot", "3", false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Form_capture_multi_file& console = Running_Console();
        New_Started_Heat(console, 0, c.id);
        console.Set_Active_heat(0);
        Segment(console, 5);
        const std::string first = console.File_path(0);
        const Read_back before = Read(first);
        if (c.finish_first) {
            console.Command_Finish_Click(0);
        } else {
            console.Handle_Capture_Start(0);
            ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= 2; }));
        }
        // Whatever second the New file falls in, the name it is built with names the first recording.
        const int64_t now = std::time(nullptr);
        std::set<std::string> taken{first};
        for (int64_t t = now - 2; t <= now + 30; ++t) {
            const std::string when = sys::Date_Time_Text(sys::Local_Time_Of(t));
            const std::string name =
                folder_ + "/" + Form_capture_multi_file::File_Name_Safe("CupHeat" + c.id + " " + when) + ".kd3";
            if (taken.insert(name).second) std::filesystem::create_hard_link(first, name);
        }
        console.Text_Heat_ID[static_cast<size_t>(c.new_slot)]->setText(QString::fromStdString(c.id));
        console.Command_newFile_Click(c.new_slot);
        ASSERT_TRUE(Done(console));
        ASSERT_EQ(console.State(c.new_slot), Form_capture_multi_file::Slot_state::Initiated);
        const std::string second = console.File_path(c.new_slot);
        EXPECT_EQ(taken.count(second), 0u) << second;
        if (!c.finish_first) console.Handle_Capture_End();
        ASSERT_TRUE(Done(console));
        const Read_back kept = Read(first);
        EXPECT_GE(kept.frames, before.frames + (c.finish_first ? 0 : 2));
        EXPECT_EQ(kept.segments, before.segments + (c.finish_first ? 0 : 1));
        EXPECT_EQ(kept.start_local, before.start_local);
        EXPECT_EQ(kept.heat_id, c.id);
        const Read_back fresh = Read(second);
        EXPECT_EQ(fresh.file_size, uint64_t(kd3::Header_Length));
        EXPECT_EQ(fresh.start_local, 0);
        EXPECT_EQ(fresh.heat_id, c.id);
        EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
        ui::Destroy_All_Forms();
    }
}

// A disk that takes a new file's name but not its header (a full stick, one turned read-only): told
// plainly with what to do, no error report, no empty file left behind, the slot stays free; New file
// makes the heat once the disk takes it again.
TEST_F(Heat_console, A_new_file_the_disk_takes_no_header_of_is_told_plainly_and_leaves_no_file) {
    using Op = Binary_file::Operation;
    using Fault = Binary_file::Fault;
    std::vector<std::string> reports;
    vb::Set_Error_Reporter([&](const std::string& d, int32_t, int32_t, const std::string& l, const std::string&) {
        reports.push_back(l + ": " + d);
    });
    struct Case {
        const char* what;
        int error;
        const char* reason;
    };
    const Case cases[] = {{"full", ENOSPC, "Disk full: "}, {"read-only", EROFS, "Permission denied: "}};
    Form_capture_multi_file& console = Running_Console();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Test_dialogs::Instance().Reset();
        Binary_file::Set_Fault_Hook([&c](Op op, const std::string& path, int64_t, int64_t) {
            return op == Op::write && path.find("Heat4") != std::string::npos ? Fault{0, c.error} : Fault{};
        });
        console.Text_Heat_ID[0]->setText("4");
        Last_Captured_File = folder_ + "/recorded before.kd3";
        Test_dialogs::Instance().Answer(ui::vbOK);
        console.Command_newFile_Click(0);
        ASSERT_TRUE(Done(console));
        Binary_file::Set_Fault_Hook(nullptr);
        // View last still opens the heat recorded before.
        EXPECT_EQ(Last_Captured_File, folder_ + "/recorded before.kd3");
        EXPECT_TRUE(reports.empty()) << reports.front();
        const std::vector<std::string> shown = Test_dialogs::Instance().Shown_Prompts();
        ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
        EXPECT_EQ(shown[0].rfind(std::string("Heat A: no capture file could be made: ") + c.reason, 0), 0u) << shown[0];
        EXPECT_NE(shown[0].find("Free space on the disk"), std::string::npos) << shown[0];
        EXPECT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Empty);
        EXPECT_EQ(console.Label_filename[0]->text().toStdString(), "");
        for (const auto& entry : std::filesystem::directory_iterator(folder_))
            EXPECT_EQ(entry.path().filename().string().find("Heat4"), std::string::npos) << entry.path();
    }
    vb::Set_Error_Reporter(nullptr);

    Test_dialogs::Instance().Reset();
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Initiated);
    EXPECT_EQ(Read(console.File_path(0)).heat_id, "4");
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
}

// A New file that makes no file (the folder refuses it, or the disk takes no header) on a panel that held a
// heat finished before: beside the new heat ID the panel shows nothing of that heat, neither its file nor
// its elapsed and start times nor the green of its Finish, as after the load. The store's refusal is kept in
// the event log, and a reason the system words as the program does is said once.
TEST_F(Heat_console, A_panel_whose_new_file_made_no_file_shows_nothing_of_the_heat_finished_there) {
    using Op = Binary_file::Operation;
    using Fault = Binary_file::Fault;
    const Trapped_reports reports;
    const std::string heat_4 = folder_ + "/CupHeat4 ";
    struct Case {
        const char* what;
        Op refused;
        int error;
        std::string told, logged;  // how the message begins; what the event log holds of it
    } cases[] = {
        {"the folder refuses the file", Op::open_for_writing, EACCES,
         "File error! Check capture folder! \r\n70 Permission denied: " + heat_4, "Create_File: " + heat_4},
        {"the disk is full", Op::write, ENOSPC, "Heat A: no capture file could be made: Disk full: " + heat_4,
         " Heat A: no capture file could be made: Disk full: " + heat_4},
        {"the disk refuses the header", Op::write, EACCES,
         "Heat A: no capture file could be made: Permission denied: " + heat_4,
         " Heat A: no capture file could be made: Permission denied: " + heat_4},
    };
    Form_capture_multi_file& console = Running_Console();
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        New_Started_Heat(console, 0, "3-" + std::to_string(++n));
        console.Command_Finish_Click(0);
        ASSERT_TRUE(Done(console));
        ASSERT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Finished);
        ASSERT_NE(console.Label_start_time[0]->text(), "");
        ASSERT_NE(console.Command_Finish[0]->styleSheet(), "");
        Test_dialogs::Instance().Reset();
        Binary_file::Set_Fault_Hook([&c](Op op, const std::string& path, int64_t, int64_t) {
            return op == c.refused && path.find("Heat4") != std::string::npos ? Fault{0, c.error} : Fault{};
        });
        console.Text_Heat_ID[0]->setText("4");
        Test_dialogs::Instance().Answer(ui::vbOK);
        console.Command_newFile_Click(0);
        ASSERT_TRUE(Done(console));
        Binary_file::Set_Fault_Hook(nullptr);
        EXPECT_TRUE(reports.list.empty()) << reports.list.front();
        const std::vector<std::string> shown = Test_dialogs::Instance().Shown_Prompts();
        ASSERT_EQ(shown.size(), 1u) << testing::PrintToString(shown);
        EXPECT_EQ(shown[0].rfind(c.told, 0), 0u) << shown[0];
        EXPECT_EQ(shown[0].find("(Permission denied)"), std::string::npos) << shown[0];
        std::ifstream log(AppData_Folder + "/Vantorel_eventlog.txt");
        const std::string logged((std::istreambuf_iterator<char>(log)), {});
        EXPECT_NE(logged.find(c.logged), std::string::npos) << logged;
        EXPECT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Empty);
        EXPECT_EQ(console.Text_Heat_ID[0]->text(), "4");
        for (QLabel* label : {console.Label_filename[0], console.Label_heat_time[0], console.Label_start_time[0]})
            EXPECT_EQ(label->text().toStdString(), "") << label->toolTip().toStdString();
        EXPECT_EQ(console.Label_file_size[0]->text().toStdString(), "0 MB");
        EXPECT_EQ(console.Command_Finish[0]->styleSheet(), "");
    }
}

// Another program stores a result in a new heat's file while New file is still filling its header (the
// file is closed between the fresh header and the rest): the rest is refused plainly, no slot takes the
// heat, and the file stays with the other program's result.
TEST_F(Heat_console, A_new_file_another_program_stored_in_meanwhile_keeps_its_result) {
    // The other program starts before the camera does and is given the heat's name once it has a header.
    Waiting_program other(Waiting_program::Stores_Result{2, 61230});
    Trapped_reports reports;
    Form_capture_multi_file& console = Running_Console();
    // The slot held a heat finished before.
    console.Text_Heat_ID[0]->setText("5");
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    console.Command_Finish_Click(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Finished);
    // New file takes the header's lock once for the fresh header, then again to open the closed file for
    // the rest: the other program stores in between.
    std::string path;
    int locks = 0;
    Binary_file::Set_Fault_Hook([&](Binary_file::Operation op, const std::string& file, int64_t, int64_t) {
        if (op == Binary_file::Operation::lock && file.find("Heat6") != std::string::npos && ++locks == 2) {
            path = file;
            if (!other.Run_At(path)) ADD_FAILURE() << "the other program did not store";
        }
        return Binary_file::Fault{};
    });
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Text_Heat_ID[0]->setText("6");
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    Binary_file::Set_Fault_Hook(nullptr);

    // One message, that the file was kept for what the other program stored (not the review window's advice
    // to open the heat again), and the event log says the same.
    EXPECT_TRUE(reports.list.empty()) << reports.list.front();
    const std::string told = "Heat A: the new capture file " + path + " is kept as it is: another program stored a "
                             "result in it before its course was written. Press New file again for a new file of "
                             "this heat.";
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(), std::vector<std::string>{told});
    std::ifstream log(AppData_Folder + "/Vantorel_eventlog.txt");
    const std::string logged((std::istreambuf_iterator<char>(log)), {});
    EXPECT_NE(logged.find(told), std::string::npos) << logged;
    EXPECT_EQ(logged.find("no capture file could be made"), std::string::npos) << logged;
    // The slot holds no file of heat 6, and shows none: not heat 5's beside heat 6's ID.
    EXPECT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Empty);
    EXPECT_EQ(console.Label_filename[0]->text().toStdString(), "");
    EXPECT_EQ(console.Label_file_size[0]->text().toStdString(), "0 MB");
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Heat_time(1, 2), 61230);
}

// The developer and diagnostics items: what they report, and the JPEG statistics window they show and hide.
TEST_F(Heat_console, Developer_items_report_and_show_the_statistics_window) {
    Form_capture_multi_file& console = Running_Console();
    auto item = [&](QMenu* menu, const QString& caption) -> QAction* {
        for (QAction* a : menu->actions())
            if (a->text() == caption) return a;
        return nullptr;
    };
    QMenu* form = qobject_cast<QMenu*>(console.item_preview->parent());
    ASSERT_NE(form, nullptr);
    const int32_t compressions = console.obj_Capture_HDMI()->Direct_Compressed_Num();
    struct Row {
        QAction* action;
        std::string starts;
    } rows[] = {
        {item(console.menu_debug, "Direct compress results"), "Number Direct Compress = "},
        {item(console.menu_debug, "Show my size"), "My size is: " + std::to_string(console.width()) + "*"},
    };
    for (const Row& row : rows) {
        ASSERT_NE(row.action, nullptr) << row.starts;
        Test_dialogs::Instance().Answer(ui::vbOK);
        row.action->trigger();
        EXPECT_EQ(Last(Test_dialogs::Instance().Shown_Prompts()).rfind(row.starts, 0), 0u)
            << Last(Test_dialogs::Instance().Shown_Prompts());
        EXPECT_FALSE(row.action->isChecked());
    }
    EXPECT_GE(std::stoi(First(Test_dialogs::Instance().Shown_Prompts()).substr(25)), compressions);
    EXPECT_EQ(console.menu_debug->menuAction()->isVisible(), !Is_Compiled);  // shown in a development run

    QAction* statistics = item(console.menu_debug, "Debug_form");
    ASSERT_NE(statistics, nullptr);
    statistics->trigger();
    EXPECT_TRUE(statistics->isChecked());
    EXPECT_TRUE(Form_Vantorel_HDMI_debug::Instance().isVisible());
    statistics->trigger();
    EXPECT_FALSE(Form_Vantorel_HDMI_debug::Instance().isVisible());
}

// The limit is 1.2 times the largest JPEG seen; a frame that does not fit even at the lowest quality is
// counted and has no JPEG, and the attempts end.
TEST_F(Heat_console, The_limit_and_the_bounded_compression_of_a_frame) {
    Form_capture_multi_file& console = Running_Console();
    cls_Capture_HDMI& device = *console.obj_Capture_HDMI();
    console.Stop_Capture();  // no frame changes the figures meanwhile
    const int32_t largest = device.Max_Seen_Compressed_Size();
    device.Lock_Max_Direct_Compressed_size();
    EXPECT_EQ(device.JPG_Compression_Threshold(), static_cast<int32_t>(std::lround(largest * 1.2)));
    device.Lock_Max_Direct_Compressed_size();
    EXPECT_EQ(device.JPG_Compression_Threshold(), static_cast<int32_t>(std::lround(largest * 1.2)));
    const int32_t oversize = device.Oversize_Frames();
    EXPECT_FALSE(device.Fit_JPG_Under(10));
    EXPECT_EQ(device.Oversize_Frames(), oversize + 1);
    EXPECT_EQ(device.Last_JPG_Compressed_Size(), 0);
    EXPECT_TRUE(device.Fit_JPG_Under(largest));
    EXPECT_GT(device.Last_JPG_Compressed_Size(), 0);
    EXPECT_LE(device.Last_JPG_Compressed_Size(), largest);
}

// A rotated crop preset with the console loaded again in the run: the crop choice leaves the console's
// rotate call False, and the one rotation setting still gives the device its turned picture, so the
// camera records and shows instead of stopping at its first frame.
TEST_F(Heat_console, A_rotated_crop_records_with_a_console_loaded_again) {
    Capture_Rotated = true;  // a preset higher than 1080: the crop is the display turned
    Form_capture_multi_file::Instance().Set_Capture_Rotate(false);
    Form_capture_multi_file& console = Running_Console();
    ASSERT_TRUE(console.obj_Capture_HDMI()->Rotated());
    New_Started_Heat(console, 0, "5");
    Segment(console, 5);
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    EXPECT_TRUE(console.obj_Capture_HDMI()->Is_Running());
    cls_VideoFile_handler store;
    store.File_name(console.File_path(0));
    store.Open_RGB_File();
    EXPECT_TRUE(store.RGB_Rotated());
    EXPECT_GE(store.Num_Frames(), 5);
    store.Close_File();
}

// A new source or crop restarts the camera's frame count and drops its JPEG limit: while a heat is
// started that is refused, and the heat records on with the count it was started with.
TEST_F(Heat_console, A_source_or_crop_change_while_a_heat_is_started_is_refused_and_its_count_goes_on) {
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "7");
    cls_Capture_HDMI& device = *console.obj_Capture_HDMI();
    const int32_t limit = device.JPG_Compression_Threshold();
    const int32_t before = device.HDMI_events();
    Test_dialogs::Instance().Answer(ui::vbOK);
    Test_dialogs::Instance().Answer(ui::vbOK);
    console.Set_Source_and_Property();
    // The start-up window sets the program-wide crop and rotation before the console is asked.
    Crop_Width = 160;
    Capture_Rotated = true;
    console.Set_Capture_Rotate(true);
    console.Set_OBJ_Capture_Crop();
    const std::vector<std::string> said = Test_dialogs::Instance().Shown_Prompts();
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0].rfind("The video source cannot change while Heat A is started", 0), 0u) << said[0];
    EXPECT_EQ(said[1].rfind("The crop cannot change while Heat A is started", 0), 0u) << said[1];
    EXPECT_GE(device.HDMI_events(), before);
    EXPECT_EQ(device.Crop_Width(), 120);
    EXPECT_EQ(device.JPG_Compression_Threshold(), limit);
    // The frames stay as the heat's crop makes them, unrotated.
    Segment(console, 5);
    const Read_back r = Read(console.File_path(0));
    EXPECT_GE(r.frames, 5);
    EXPECT_TRUE(r.every_jpeg_fits);

    // Once the heat is finished the change is made.
    console.Command_Finish_Click(0);
    console.Set_OBJ_Capture_Crop();
    EXPECT_EQ(device.Crop_Width(), 160);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 2u);
}

// The saved format is the one a started heat is taken back at after a crash: a row chosen while a heat
// is started is refused and not saved, also when the dialog is then cancelled.
TEST_F(Heat_console, A_source_row_chosen_while_a_heat_is_started_is_not_saved) {
    Form_capture_multi_file& console = Running_Console();
    New_Started_Heat(console, 0, "7");
    Form_select_Video& dialog = Form_select_Video::Instance();
    dialog.Command_enum2_Click();
    QTreeWidgetItem* fifty = Synthetic_Row(dialog, 2, "0");
    ASSERT_NE(fifty, nullptr);
    const auto saved = [] { return Non_dependant::Read_Ini("capturesettings", "videoproperty", Ini_file_path, ""); };
    Test_dialogs::Instance().Answer(ui::vbOK);
    dialog.ListView_prop->setCurrentItem(fifty);  // as the click selects it
    dialog.ListView_prop_ItemClick(fifty);
    EXPECT_TRUE(dialog.ListView_prop->selectedItems().empty());
    dialog.Command_Cancel_Click();
    EXPECT_EQ(saved(), "6");
    EXPECT_EQ(dialog.Label_property_num->text(), "0");
    EXPECT_EQ(Last(Test_dialogs::Instance().Shown_Prompts()).rfind("The video source cannot change while Heat A is started", 0),
              0u);
    console.Command_Finish_Click(0);
    dialog.ListView_prop_ItemClick(fifty);
    EXPECT_EQ(saved(), "0");
}

// Right after a new format is chosen the camera's ten-frame time and measured rate are still those of the
// format before: a new file takes the chosen format's rate until frames of it have been measured.
TEST_F(Heat_console, A_new_file_right_after_a_format_change_takes_the_chosen_format_rate) {
    Form_capture_multi_file& console = Running_Console();  // 320*240 at 25 fps
    cls_Capture_HDMI& device = *console.obj_Capture_HDMI();
    ASSERT_TRUE(Wait_For([&] { return device.Measured_fps() > 0; }));
    ASSERT_LE(device.Measured_fps(), 45);
    Non_dependant::Write_Ini("capturesettings", "videoproperty", "2", Ini_file_path);  // 1280*720/50
    console.Set_Source_and_Property();
    ASSERT_EQ(device.Current_PropertyString(), "1280*720/50");
    console.Text_Heat_ID[0]->setText("9");
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Initiated);
    EXPECT_EQ(Actual_Sample, "1280*720, 50 fps");
    cls_VideoFile_handler store;
    store.File_name(console.File_path(0));
    store.Open_RGB_File();
    EXPECT_FALSE(store.RGB_interlaced());
    store.Close_File();
}

// New file asks for the start-up window's benchmark report, which may load that window and so set the
// same crop again. With a heat started that changes nothing and says nothing; without one the crop is set
// again, outside the recorder's lock, so a frame being recorded is not waited on while it waits.
TEST_F(Heat_console, A_new_file_that_sets_the_same_crop_again_keeps_a_started_heat_as_it_is) {
    Form_capture_multi_file& console = Running_Console();
    bench_report_ = [&] {
        console.Set_OBJ_Capture_Crop();
        return std::string("bench report");
    };
    cls_Capture_HDMI& device = *console.obj_Capture_HDMI();
    console.Text_Heat_ID[1]->setText("8");
    console.Command_newFile_Click(1);
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(console.State(1), Form_capture_multi_file::Slot_state::Initiated);
    // Each New file here sets the crop again while no heat is started: a start waits for a frame of it.
    const auto compressed = [&] { return device.Max_Seen_Compressed_Size() > 0; };
    ASSERT_TRUE(Wait_For(compressed));
    console.Text_Heat_ID[0]->setText("7");
    console.Command_newFile_Click(0);
    ASSERT_TRUE(Done(console));
    ASSERT_TRUE(Wait_For(compressed));
    ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
    ASSERT_TRUE(Done(console));
    ASSERT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Started);
    const int32_t limit = device.JPG_Compression_Threshold();
    const int32_t before = device.HDMI_events();
    console.Text_Heat_ID[2]->setText("9");
    console.Command_newFile_Click(2);
    ASSERT_TRUE(Done(console));
    EXPECT_EQ(console.State(2), Form_capture_multi_file::Slot_state::Initiated);
    EXPECT_EQ(device.JPG_Compression_Threshold(), limit);
    EXPECT_GE(device.HDMI_events(), before);
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
}

// New file on the slot of a heat whose segment records, its file in place or moved away meanwhile: refused plainly,
// and the segment records on into the file it was opened on, every frame of it. A file moved away takes no header
// at the segment's end, and says so.
TEST_F(Heat_console, New_file_never_stops_a_recording) {
    const struct Row {
        const char* what;
        bool moved;
    } rows[] = {{"its file in place", false}, {"its file moved away", true}};
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Use_Folder(Test_folder() + "/" + std::to_string(++n));  // no started heat of the row before to restore
        Test_dialogs::Instance().Reset();
        Form_capture_multi_file& console = Running_Console();
        ASSERT_NO_FATAL_FAILURE(Recording_Heat(console, "1"));
        std::string path = console.File_path(0);
        if (row.moved) {
            std::filesystem::rename(path, path + ".moved");
            path += ".moved";
        }
        Test_dialogs::Instance().Answer(ui::vbOK);
        console.Command_newFile_Click(0);
        ASSERT_TRUE(Done(console));
        EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts(),
                  std::vector<std::string>{"Heat A records a capture segment: no new file is made while it records. "
                                           "End the segment (let go of Capture, or open the capture switch of the "
                                           "box), then press New file again."});
        EXPECT_EQ(console.State(0), Form_capture_multi_file::Slot_state::Started);
        const int32_t written = console.Recorder().Frames_Written();
        ASSERT_TRUE(Wait_For([&] { return console.Recorder().Frames_Written() >= written + 5; }));
        const std::string made = console.File_path(0);
        if (row.moved) Test_dialogs::Instance().Answer(ui::vbOK);
        console.Handle_Capture_End();
        ASSERT_TRUE(Done(console));
        const Heat_recorder::Segment segment = console.Recorder().Last_Segment(0);
        EXPECT_EQ(segment.not_recorded, 0);
        EXPECT_EQ(segment.write_error, "");
        const Read_back r = Read(path);
        EXPECT_EQ(r.frames, segment.frames_written);
        EXPECT_EQ(r.segments, row.moved ? 0 : 1);
        EXPECT_EQ(r.gaps, 0);
        const std::vector<std::string> shown = Test_dialogs::Instance().Shown_Prompts();
        ASSERT_EQ(shown.size(), row.moved ? 2u : 1u);
        if (row.moved) {
            EXPECT_EQ(shown[1], "Heat A: the segment's " + std::to_string(segment.frames_written) +
                                    " frames are recorded, but the header's frame and segment counts are not written: "
                                    "The capture file " + made + " was deleted or moved while it was open; nothing is "
                                    "stored in it");
        }
        ui::Destroy_All_Forms();
    }
}
