// Two programs on one heat (a second account, a second computer on a shared folder), each a real
// process: a program held inside its header rewrite keeps every other program's opening and rewrite
// out until it is done, a journal is restored only when its program is gone, and a segment's end keeps
// what another program stored meanwhile.
#include "Checked_items.h"
#include "Shared_heat.h"
#include "platform/fs/File_system.h"
#include "platform/xml/Xml_document.h"

#include <optional>


// A power cut or a kill inside a header rewrite leaves the new record on the disk up to a page boundary and
// the old one after it. Where the rewrite made the text longer or shorter, the two can meet inside
// another lane's result and still parse, showing a result nobody stored (62010 as 6010 or 620010): the
// journal tells such a record from a whole one by what its rewrite was writing, so every acknowledged
// result reads back.
TEST_F(Shared_heat, a_rewrite_cut_at_any_page_boundary_changes_no_acknowledged_result) {
    struct Edit {
        const char* name;
        int32_t before, after;  // lane 0's result, acknowledged and being stored
    } edits[] = {{"the text made longer", 5, 55}, {"the text made shorter", 55, 5}};
    const auto stored_lanes = [&](int32_t lane0, const std::string& comment) {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        store.Heat_result(1, 0, lane0);
        store.Heat_result(1, 1, 62010);
        store.Heat_result(1, 2, 61230);
        store.Header().File_comment1(comment);
        EXPECT_TRUE(store.Write_XML_Header());
    };
    const auto record_text = [&] {
        const std::vector<uint8_t> bytes = File_Bytes(path);
        return std::string(bytes.begin(), bytes.begin() + kd3::Header_Length);
    };
    for (const Edit& e : edits) {
        // Where lane 1's result lies in the record with a comment of one character.
        stored_lanes(e.before, "c");
        const auto digits = static_cast<int64_t>(record_text().find(">62010<") + 1);
        for (int64_t cut = 4096; cut < kd3::Header_Length; cut += 4096) {
            SCOPED_TRACE(std::string(e.name) + ", cut at byte " + std::to_string(cut));
            // A comment that puts lane 1's result across the cut where it can: "62" before it, "010" after.
            const int64_t padding = 1 + cut - 2 - digits;
            stored_lanes(e.before, std::string(static_cast<size_t>(std::max<int64_t>(padding, 1)), 'c'));
            if (padding >= 1) {
                ASSERT_EQ(record_text().substr(static_cast<size_t>(cut) - 2, 5), "62010");
            }
            const pid_t writer = Cut_Writer(path, cut, [&](cls_VideoFile_handler& store) { store.Heat_result(1, 0, e.after); });
            ASSERT_EQ(Exit_Code(writer), 128 + SIGKILL);
            children.clear();
            cls_VideoFile_handler reader;
            reader.File_name(path);
            reader.Open_RGB_File();
            ASSERT_TRUE(reader.File_open());
            // Lane 0's new result was never acknowledged: the record the cut program wrote whole may hold it.
            EXPECT_TRUE(reader.Heat_result(1, 0) == e.before || reader.Heat_result(1, 0) == e.after)
                << reader.Heat_result(1, 0);
            EXPECT_EQ(reader.Heat_result(1, 1), 62010);
            EXPECT_EQ(reader.Heat_result(1, 2), 61230);
            EXPECT_EQ(reader.Num_Frames(), 10);
            EXPECT_FALSE(Journal_Left(path));
        }
    }
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// A program that only opens the heat while another is inside its rewrite waits for it: the journal is
// that program's, not one of a rewrite cut short. A program killed there leaves a header that proves itself
// whole, as it was or as it wrote it: its journal is found from that record, without a look at the folder,
// and ends, whether its rewrite wrote the record or never began to.
TEST_F(Shared_heat, an_opening_restores_a_journal_only_when_its_program_is_gone) {
    struct Case {
        const char* name;
        Op hold;
        bool killed;
        bool writer_stores;  // the heat holds the writer's record
    } cases[] = {
        {"held between the header's write and the journal's removal", Op::remove, false, true},
        {"held before the header's write", Op::write, false, true},
        {"killed between the header's write and the journal's removal", Op::remove, true, true},
        {"killed before the header's write", Op::write, true, false},
    };
    const std::string before = Stored_Comment();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string comment = std::string("stored by the writer ") + c.name;
        Signal_pipe inside, go;
        const pid_t writer = Held_Writer(comment, c.hold, inside, go);
        ASSERT_TRUE(inside.Take());
        ASSERT_TRUE(Journal_Left(path));
        // The opener: what it read is the heat's header as the writer left it.
        Signal_pipe read_back;
        const pid_t opener = Program([&] {
            cls_VideoFile_handler review;
            review.File_name(path);
            review.Open_RGB_File();
            const bool whole = review.File_open() && review.Num_Frames() == 10;
            return whole && review.Header().File_comment1() == (c.writer_stores ? comment : before) ? 0 : 1;
        });
        EXPECT_TRUE(Waits_For_Lock(opener, path));
        if (c.killed) kill(writer, SIGKILL);
        else go.Give();
        EXPECT_EQ(Exit_Code(writer), c.killed ? 128 + SIGKILL : 0);
        EXPECT_EQ(Exit_Code(opener), 0);
        children.clear();
        EXPECT_FALSE(Journal_Left(path));
        EXPECT_EQ(Stored_Comment(), c.writer_stores ? comment : before);
        if (c.writer_stores) {
            // Back as it was for the next case.
            cls_VideoFile_handler editor;
            editor.File_name(path);
            editor.Open_RGB_File();
            editor.Header().File_comment1(before);
            editor.Write_KD3_header();
            editor.Close_File();
        }
    }
    EXPECT_TRUE(reports.empty());
}

// Two programs storing at one moment: the second, which read the heat before the first stored, waits
// until the first is done and is then refused with the plain reason; nothing either acknowledged is lost.
TEST_F(Shared_heat, a_rewrite_waits_for_another_programs_rewrite_and_is_then_refused) {
    Signal_pipe second_opened, second_go;
    const pid_t second = Program([&] {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        second_opened.Give();
        if (!second_go.Take()) return 97;
        store.Header().File_comment1("second");
        try {
            store.Write_KD3_header();
        } catch (const VbError& e) {
            const bool plain = e.Number() == vb::Err_Permission_Denied &&
                               e.Description().rfind("Another program changed the heat " + path, 0) == 0;
            // Kept in the event log once, as every refusal is.
            const std::string log = Log_Text();
            const size_t logged = log.find(e.Description());
            return plain && logged != std::string::npos && log.find(e.Description(), logged + 1) == std::string::npos ? 0 : 2;
        }
        return 1;  // acknowledged over the first program's result
    });
    ASSERT_TRUE(second_opened.Take());
    Signal_pipe inside, go;
    const pid_t first = Held_Writer("first", Op::write, inside, go);
    ASSERT_TRUE(inside.Take());
    second_go.Give();
    EXPECT_TRUE(Waits_For_Lock(second, path));
    go.Give();
    EXPECT_EQ(Exit_Code(first), 0);
    EXPECT_EQ(Exit_Code(second), 0);
    children.clear();
    EXPECT_EQ(Stored_Comment(), "first");
    EXPECT_FALSE(Journal_Left(path));
}

// Another program stores a result while a segment records: the segment's end writes its own counts,
// sizes and times onto the header as the file holds it, so the result stays and every frame is counted.
TEST_F(Shared_heat, a_segments_end_keeps_what_another_program_stored_meanwhile) {
    // The other program, started before the recording, opens the heat during the segment and stores a
    // result and a comment.
    Signal_pipe other_go;
    const pid_t other = Program([&] {
        if (!other_go.Take()) return 97;
        cls_VideoFile_handler review;
        review.File_name(path);
        review.Open_RGB_File();
        review.Heat_result(1, 2, 61230);
        review.Heat_Clicktime(1, 2, 777);
        review.Header().File_comment1("from the other program");
        return review.Write_XML_Header() ? 0 : 1;
    });
    Module_Vantorel::Is_Compiled = true;
    cls_VideoFile_handler recorder;
    recorder.File_name(path);
    recorder.Open_RGB_File();
    recorder.Position_at_End();
    const int32_t largest_before = recorder.Largest_JPG();
    int32_t smallest = INT32_MAX, largest = 0;
    const auto append = [&](int32_t from, int32_t to) {
        for (int32_t n = from; n <= to; ++n) {
            std::vector<uint8_t> jpeg = Band_JPEG(W, H, n, 50 + n);
            const auto size = static_cast<int32_t>(jpeg.size());
            smallest = std::min(smallest, size);
            largest = std::max(largest, size);
            recorder.Append_Compressed_RGB_Frame(Local_Of(n), Tick_Of(n), 40, 85, size, jpeg.data(), 500 + n);
        }
    };
    append(11, 13);
    other_go.Give();
    ASSERT_EQ(Exit_Code(other), 0);
    children.clear();
    append(14, 16);
    recorder.JPG_Sizes(smallest, largest);
    recorder.Add_Segment_num();
    recorder.Add_Reduced_Quality_num(3);
    recorder.Measured_fps(50);
    recorder.Last_Capture_time("37000000");
    recorder.Close_File();
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    EXPECT_EQ(recorder.Current_Segments_num(), 2);

    const size_t logged = Log_Text().size();
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    Cls_XML_header& h = reader.Header();
    EXPECT_EQ(Log_Text().find("the header counts", logged), std::string::npos);  // nothing left to recount
    EXPECT_EQ(reader.Heat_time(1, 2), 61230);
    EXPECT_EQ(reader.Heat_Clicktime(1, 2), 777);
    EXPECT_EQ(h.File_comment1(), "from the other program");
    EXPECT_EQ(h.Frames_no(), 16);
    EXPECT_EQ(h.Segments_no(), 2);
    EXPECT_EQ(h.RGB_Compressed_max_Size(), std::max(largest_before, largest));
    EXPECT_EQ(h.JPG_Reduced_Qual_num(), 4);
    EXPECT_EQ(h.RGB_fps(), "50");
    EXPECT_EQ(h.Last_Capture_time(), "37000000");
    EXPECT_NE(Log_Text().find("the segment's counts are written onto the header it stored: " + path), std::string::npos);
}

// A file system that keeps no locks: every result is still stored, the log says the header went without
// the lock, and the operator is told once for the folder what that means.
TEST_F(Shared_heat, a_file_system_without_locks_stores_every_result_and_says_so_once) {
    for (int error : {ENOLCK, EOPNOTSUPP}) {
        SCOPED_TRACE(error);
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            return op == Op::lock && file == path ? Fault{0, error} : Fault{};
        });
        Test_dialogs::Instance().Answer(ui::vbOK);
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        for (const char* comment : {"one", "two"}) {
            store.Header().File_comment1(comment);
            EXPECT_TRUE(store.Write_XML_Header());
        }
        store.Close_File();
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind("The folder " + Test_folder() + " keeps no file locks (" + std::strerror(error) + ")", 0), 0u)
            << told[0];
        EXPECT_NE(told[0].find("a program recording the heat and another storing its results, or two storing "
                               "results, can undo what the other writes. Record and store the results of a heat there "
                               "from one program, or keep the heat folder on a disk that keeps file locks."),
                  std::string::npos)
            << told[0];
        Test_dialogs::Instance().Reset();
        Binary_file::Set_Fault_Hook(nullptr);
        EXPECT_EQ(Stored_Comment(), "two");
        EXPECT_NE(Log_Text().find("The header cannot be locked (" + std::string(std::strerror(error)) +
                                  "); it is read and written without the lock: " + path),
                  std::string::npos);
    }
    EXPECT_TRUE(reports.empty());
}

// Where the file system keeps no locks an opening cannot know whether the program whose journal it finds
// is gone: it writes nothing on the journal's strength and undoes nothing another program stores, and a
// header torn by a program that is gone is read from the journal; the heat's next store deals with it.
TEST_F(Shared_heat, an_opening_without_the_lock_undoes_nothing_and_writes_nothing) {
    const auto no_lock = [&](Op op, const std::string& file, int64_t, int64_t) {
        return op == Op::lock && file == path ? Fault{0, ENOLCK} : Fault{};
    };
    // Another program, where every lock is refused, opens the heat and then does `then` (its exit code);
    // `boxes` is what it is told: that the folder keeps no locks, and that the heat is read from a journal.
    const auto program_without_lock = [&](const std::function<int(cls_VideoFile_handler&)>& then, int boxes = 1) {
        return Program([&, boxes] {
            Binary_file::Set_Fault_Hook(no_lock);
            for (int box = 0; box < boxes; ++box) Test_dialogs::Instance().Answer(ui::vbOK);
            cls_VideoFile_handler review;
            review.File_name(path);
            review.Open_RGB_File();
            return then(review);
        });
    };
    // Another program opens the heat: 0 when it read the heat whole with `comment`, and was told what it
    // had to be.
    const auto open_elsewhere = [&](const std::string& comment, int boxes = 1) {
        const pid_t opener = program_without_lock([&](cls_VideoFile_handler& review) {
            const bool whole = review.File_open() && review.Num_Frames() == 10;
            const bool told = static_cast<int>(Test_dialogs::Instance().Shown_Prompts().size()) == boxes;
            return whole && told && review.Header().File_comment1() == comment ? 0 : 1;
        }, boxes);
        const int code = Exit_Code(opener);
        children.pop_back();
        return code;
    };
    {
        SCOPED_TRACE("a program between its header's write and its journal's removal");
        Signal_pipe inside, go;
        const pid_t writer = Held_Writer("stored while another opens", Op::remove, inside, go, ENOLCK);
        ASSERT_TRUE(inside.Take());
        const std::vector<uint8_t> written = File_Bytes(path);
        for (int opening = 0; opening < 3; ++opening) EXPECT_EQ(open_elsewhere("stored while another opens"), 0);
        EXPECT_EQ(File_Bytes(path), written);
        EXPECT_TRUE(Journal_Left(path));
        go.Give();
        EXPECT_EQ(Exit_Code(writer), 0);
        children.clear();
        EXPECT_EQ(Stored_Comment(), "stored while another opens");
        EXPECT_FALSE(Journal_Left(path));
    }
    {
        SCOPED_TRACE("a program killed inside its header's write");
        const std::string before = Stored_Comment();
        Kill_Writer("never stored", Cut::inside_the_write, ENOLCK);
        const std::vector<uint8_t> torn = File_Bytes(path);
        EXPECT_EQ(open_elsewhere(before, 2), 0);  // read from the journal, which must stay
        EXPECT_EQ(File_Bytes(path), torn);
        EXPECT_TRUE(Journal_Left(path));
        // The next store, still without the lock, goes onto the journal's header and ends the journal.
        const pid_t store = program_without_lock([](cls_VideoFile_handler& review) {
            review.Header().File_comment1("stored after the torn write");
            return review.Write_XML_Header() ? 0 : 1;
        }, 2);
        EXPECT_EQ(Exit_Code(store), 0);
        children.clear();
        EXPECT_FALSE(Journal_Left(path));
        EXPECT_EQ(Stored_Comment(), "stored after the torn write");
    }
    EXPECT_TRUE(reports.empty());
}

// Without the lock, a record that fails its check may be one another program is in the middle of writing: the
// opening reads it again a moment later, and again while it changes, and takes it once it proves itself whole,
// neither refusing the heat nor showing the header the writer's journal keeps.
TEST_F(Shared_heat, an_opening_without_the_lock_reads_a_record_being_written_again_until_it_is_whole) {
    const auto no_lock = [&](Op op, const std::string& file) { return op == Op::lock && file == path; };
    const std::string comment = "stored while another opens";
    Signal_pipe torn, go, written;
    const pid_t writer = Program([&] {
        Test_dialogs::Instance().Answer(ui::vbOK);  // the folder keeps no locks
        int writes = 0;
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
            if (no_lock(op, file)) return Fault{0, ENOLCK};
            const bool record = op == Op::write && file == path && offset < kd3::Header_Length;
            if (record && writes < 2) {
                // The record's first page reaches the file; its rest only once the opening has read it torn.
                if (++writes == 1) return Fault{4096, 0};
                torn.Give();
                if (!go.Take()) _exit(97);
            } else if (!record && writes == 2) {
                ++writes;
                written.Give();
            }
            return Fault{};
        });
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        store.Header().File_comment1(comment);
        store.Write_KD3_header();
        return writes == 3 ? 0 : 1;
    });
    ASSERT_TRUE(torn.Take());
    ASSERT_FALSE(kd3::Get_Stamp(Record_Of(path)));
    int reads = 0;
    Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t size) {
        if (no_lock(op, file)) return Fault{0, ENOLCK};
        // The record read whole a second time is read once the writer is done with it.
        if (op == Op::read && file == path && offset == 0 && size == kd3::Header_Length && ++reads == 2) {
            go.Give();
            written.Take();
        }
        return Fault{};
    });
    Test_dialogs::Instance().Answer(ui::vbOK);  // the folder keeps no locks
    cls_VideoFile_handler review;
    review.File_name(path);
    review.Open_RGB_File();
    Binary_file::Set_Fault_Hook(nullptr);
    if (reads < 2) go.Give();  // the writer ends all the same
    EXPECT_TRUE(review.File_open());
    EXPECT_EQ(review.Num_Frames(), 10);
    EXPECT_EQ(review.Header().File_comment1(), comment);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
    review.Close_File();
    EXPECT_EQ(Exit_Code(writer), 0);
    children.clear();
    EXPECT_EQ(Stored_Comment(), comment);
    EXPECT_TRUE(reports.empty());
}

// A journal its finder cannot remove (another account's, in a shared folder with the sticky bit) is never
// put back over a newer header. Where it put a torn header back, the opening says so and that the journal
// stays and may be deleted, once; every store goes on, each result acknowledged is stored, and the next
// step of the program that may remove it ends it. Beside a header that proves itself whole the journal of a
// killed program, whether it wrote that header or never began to, is found from it: nothing is said, and it
// ends where it may.
TEST_F(Shared_heat, a_journal_that_cannot_be_removed_is_never_put_back_over_a_newer_header) {
    struct Case {
        const char* name;
        Cut cut;
        bool open_before;    // the heat was open here before the other program was killed
        bool reads_writers;  // the opening here reads the killed program's record, written whole
    } cases[] = {
        {"killed inside its header's write", Cut::inside_the_write, false, false},
        {"killed between its header's write and its journal's removal", Cut::after_the_write, false, true},
        {"killed before its header's write, the heat open here already", Cut::before_the_write, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string before = Stored_Comment(), writers = std::string("the killed program's, ") + c.name,
                          mine = std::string("stored here, ") + c.name;
        const bool restores = c.cut == Cut::inside_the_write;
        cls_VideoFile_handler store;
        store.File_name(path);
        if (c.open_before) store.Open_RGB_File();
        Kill_Writer(writers, c.cut);
        const std::string journal = Journals_Beside(path).back().path;
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            return op == Op::remove && file == journal ? Fault{0, EPERM} : Fault{};
        });
        if (!c.open_before) {
            if (restores) Test_dialogs::Instance().Answer(ui::vbOK);  // put back, and the journal stays
            store.Open_RGB_File();
            ASSERT_TRUE(store.File_open());
            EXPECT_EQ(store.Num_Frames(), 10);
            EXPECT_EQ(store.Header().File_comment1(), c.reads_writers ? writers : before);
        }
        for (const std::string& comment : {mine, mine + ", again"}) {
            store.Header().File_comment1(comment);
            EXPECT_TRUE(store.Write_XML_Header()) << comment;
        }
        store.Close_File();
        Binary_file::Set_Fault_Hook(nullptr);
        EXPECT_TRUE(reports.empty());
        if (restores) {
            ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
            EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts()[0],
                      "The heat " + path + ":\r\nThe heat's header was put back from its journal " + journal +
                          ": a rewrite of it was cut short.\r\nThe header journal " + journal + " (owned by " +
                          fs::Account_Name(geteuid()) + ") cannot be removed (Permission denied: " + journal +
                          " (Operation not permitted)). The heat's header is whole without it, and it is never used "
                          "again; it may be deleted.");
            EXPECT_NE(Log_Text().find("The header journal " + journal + " cannot be removed ("), std::string::npos);
        } else {
            EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
        }
        Test_dialogs::Instance().Reset();
        EXPECT_TRUE(Journal_Left(path));
        // The next opening of this program, which may remove it now: the newer header stays, and so does every
        // frame; the journal this program could not remove before goes.
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        EXPECT_EQ(reader.Header().File_comment1(), mine + ", again");
        EXPECT_EQ(reader.Num_Frames(), 10);
        reader.Close_File();
        EXPECT_FALSE(Journal_Left(path));
    }
}

// Nothing waits for the operator while the heat's header is locked: a box told inside a locked step (the
// event log cannot be written; a rewrite is not protected) comes once the lock is given back, so no other
// program's opening or store waits for an answer.
TEST_F(Shared_heat, no_box_waits_for_the_operator_while_the_header_is_locked) {
    Module_Vantorel::Is_Compiled = true;
    std::vector<std::string> shown_locked;
    const auto expect_boxes = [&](int boxes) {
        for (int n = 0; n < boxes; ++n)
            Test_dialogs::Instance().Answer_After(ui::vbOK, [&] {
                if (Lock_Held(path)) shown_locked.push_back(Last(Test_dialogs::Instance().Shown_Prompts()));
            });
    };
    // From here the event log cannot be written: its folder is gone.
    const auto log_fails = [&](const std::string& road) {
        Module_Vantorel::AppData_Folder = Test_folder() + "/" + road + "/gone";
    };
    const std::string log_folder = Module_Vantorel::AppData_Folder;
    {
        SCOPED_TRACE("a rewrite without room for its journal");
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            return op == Op::write && Journal_Being_Made(file, path) ? Fault{0, ENOSPC} : Fault{};
        });
        cls_VideoFile_handler review;
        review.File_name(path);
        review.Open_RGB_File();
        log_fails("rewrite");
        expect_boxes(2);  // the log, the rewrite without its journal
        review.Header().File_comment1("without a journal");
        EXPECT_TRUE(review.Write_XML_Header());
        review.Close_File();
        Binary_file::Set_Fault_Hook(nullptr);
    }
    {
        SCOPED_TRACE("an opening that restores a journal");
        Module_Vantorel::AppData_Folder = log_folder;
        const kd3::Header_Bytes record = Record_Of(path);
        Tear(path, Rewritten(record, Text_Of(record) + " "), 4096 * 7);
        log_fails("opening");
        expect_boxes(1);
        cls_VideoFile_handler review;
        review.File_name(path);
        review.Open_RGB_File();
        EXPECT_TRUE(review.File_open());
        EXPECT_FALSE(Journal_Left(path));
    }
    {
        SCOPED_TRACE("a segment's end onto the header another program stored");
        Module_Vantorel::AppData_Folder = log_folder;
        Signal_pipe other_go;
        const pid_t other = Program([&] {
            if (!other_go.Take()) return 97;
            cls_VideoFile_handler review;
            review.File_name(path);
            review.Open_RGB_File();
            review.Header().File_comment1("from the other program");
            return review.Write_XML_Header() ? 0 : 1;
        });
        cls_VideoFile_handler recorder;
        recorder.File_name(path);
        recorder.Open_RGB_File();
        recorder.Position_at_End();
        std::vector<uint8_t> jpeg = Band_JPEG(W, H, 11, 61);
        recorder.Append_Compressed_RGB_Frame(Local_Of(11), Tick_Of(11), 40, 85, static_cast<int32_t>(jpeg.size()),
                                             jpeg.data(), 511);
        other_go.Give();
        ASSERT_EQ(Exit_Code(other), 0);
        children.clear();
        log_fails("segment");
        expect_boxes(1);
        recorder.Close_File();
        Module_Vantorel::AppData_Folder = log_folder;
        EXPECT_EQ(Stored_Comment(), "from the other program");
    }
    const std::vector<std::string> shown = Test_dialogs::Instance().Shown_Prompts();
    ASSERT_EQ(shown.size(), 4u);
    for (const std::string& prompt : shown) EXPECT_EQ(prompt.rfind("Log errorPath not found", 0) == 0 ||
                                                          prompt.rfind("The header journal cannot be made in the folder ", 0) == 0,
                                                      true)
                                                << prompt;
    for (const std::string& prompt : shown_locked) ADD_FAILURE() << "shown while the header was locked: " << prompt;
    EXPECT_TRUE(reports.empty());
    Module_Vantorel::Is_Compiled = false;
}

// A store closed since it read or wrote the heat's header still writes only onto that record: after
// another program stored a result, a write of its copy is refused plainly, an abort clears the start on
// the header as the file holds it, and a store that never read the header does not write over it. With
// no other program each is written.
TEST_F(Shared_heat, a_closed_stores_write_keeps_what_another_program_stored) {
    struct Case {
        const char* name;
        bool other_stores;
        bool read_here;  // the writing store opened the heat and stored its start, then closed it
        std::function<std::string(cls_VideoFile_handler&)> write;  // what the write itself answers
        const char* told;  // the start of the one box shown; "" for none
        bool aborted;
        bool mine_stored;  // the writer's own event name is in the heat
    };
    const auto let = [](cls_VideoFile_handler& s) {
        s.Event_name("mine");
        return std::string();
    };
    const auto clear_start = [](cls_VideoFile_handler& s) {
        s.Clear_Multi_Start(1);
        return std::string();
    };
    const auto abort = [](cls_VideoFile_handler& s) { return s.Write_Abort_Header(); };
    const std::string changed = "Another program changed the heat " + path + " since it was opened here";
    const std::string unread = "The header of the heat " + path + " was not read here";
    const Case cases[] = {
        {"a Let through the facade", true, true, let, changed.c_str(), false, false},
        {"Clear_Multi_Start", true, true, clear_start, changed.c_str(), false, false},
        {"an abort", true, true, abort, "", true, false},
        {"a store that never read the heat", true, false, let, unread.c_str(), false, false},
        {"a Let through the facade, no other program", false, true, let, "", false, true},
        {"an abort, no other program", false, true, abort, "", true, false},
    };
    int32_t stored = 61230;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string comment = std::string("stored by the other program: ") + c.name;
        // The heat's start, as the console's Start stores it, and its copy kept.
        cls_VideoFile_handler starter;
        starter.File_name(path);
        starter.Open_RGB_File();
        starter.Header().Event_name("before");
        starter.Start_local_mill(1, 36000000);
        starter.Start_PC_mill(1, 1000000);
        starter.Write_KD3_header();
        starter.Close_File();
        cls_VideoFile_handler fresh;
        cls_VideoFile_handler& writer = c.read_here ? starter : fresh;
        if (!c.read_here) {
            writer.File_name(path);
            writer.XML_Header_string(starter.XML_Header_string());
        }
        ++stored;
        if (c.other_stores) {
            const pid_t other = Program([&] {
                cls_VideoFile_handler review;
                review.File_name(path);
                review.Open_RGB_File();
                review.Heat_result(1, 2, stored);
                review.Header().File_comment1(comment);
                return review.Write_XML_Header() ? 0 : 1;
            });
            ASSERT_EQ(Exit_Code(other), 0);
            children.clear();
        }
        if (*c.told) Test_dialogs::Instance().Answer(ui::vbOK);
        EXPECT_EQ(c.write(writer), "");
        writer.Close_File();
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        if (*c.told) {
            ASSERT_EQ(told.size(), 1u);
            EXPECT_EQ(told[0].rfind(c.told, 0), 0u) << told[0];
        } else {
            EXPECT_TRUE(told.empty()) << told.front();
        }
        Test_dialogs::Instance().Reset();

        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        if (c.other_stores) {
            EXPECT_EQ(reader.Heat_time(1, 2), stored);
            EXPECT_EQ(reader.Header().File_comment1(), comment);
        }
        EXPECT_EQ(reader.Event_name(), c.mine_stored ? "mine" : "before");
        EXPECT_EQ(reader.Start_local_Mill_Time(1), c.aborted ? 0 : 36000000);
        EXPECT_EQ(reader.Start_PC_Mill_time(1), c.aborted ? 0 : 1000000);
        EXPECT_EQ(reader.Num_Frames(), 10);
    }
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// A shared heat folder (world-writable, with the sticky bit: only a file's owner may replace or remove
// it) used by two accounts, each a real process under its own user id. The first is killed after its
// record write, before its journal went: that journal, another account's to the second, can be neither
// written over nor removed there, and it decides nothing of the whole header. Where the second can make no
// journal at all (a full disk), a rewrite in place would let that journal put the header before it back
// over a cut write: the result is refused plainly, naming the journal that stays. Once the second has
// stored over that header, the journal can undo nothing, and a result on a full disk is stored in place.
// The second's next store is cut inside its record write: the first account's opening puts the second's
// last header back from the second's journal, says so and that that journal stays, ends its own journal,
// and every acknowledged result reads back.
TEST_F(Shared_heat, another_accounts_spent_journal_is_never_put_back_over_newer_results) {
    if (geteuid() != 0) GTEST_SKIP() << "two user ids need the tests to run as root";
    const std::string heat = Shared_Heat(01777);
    constexpr uid_t First = 1001, Second = 1002;
    const auto account = [&](uid_t uid, const std::function<int()>& body) { return Account(uid, body); };
    const auto store_result = [](cls_VideoFile_handler& store, int16_t lane, int32_t value) {
        store.Heat_result(1, lane, value);
        return store.Write_XML_Header();
    };

    Signal_pipe inside, go;
    const pid_t first = account(First, [&] {
        cls_VideoFile_handler store;
        store.File_name(heat);
        store.Open_RGB_File();
        if (!store_result(store, 1, 62010)) return 1;
        // The next record reaches the disk; the program is killed before its journal goes.
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            if (op == Op::remove && Journal_Being_Made(file, heat)) {
                inside.Give();
                if (!go.Take()) _exit(97);
            }
            return Fault{};
        });
        store_result(store, 2, 61230);
        return 2;
    });
    ASSERT_TRUE(inside.Take());
    kill(first, SIGKILL);
    ASSERT_EQ(Exit_Code(first), 128 + SIGKILL);
    ASSERT_EQ(Journals_Beside(heat).size(), 1u);
    const std::string journal = Journals_Beside(heat)[0].path;
    EXPECT_EQ(Journals_Beside(heat)[0].owner, First);

    const pid_t second = account(Second, [&] {
        const auto disk_full = [&](Op op, const std::string& file, int64_t, int64_t) {
            return op == Op::write && Journal_Being_Made(file, heat) ? Fault{0, ENOSPC} : Fault{};
        };
        cls_VideoFile_handler store;
        store.File_name(heat);
        store.Open_RGB_File();
        if (store.Heat_result(1, 1) != 62010 || store.Heat_result(1, 2) != 61230) return 1;
        // No journal can be made while the first account's journal wrote the header: refused, naming it.
        Binary_file::Set_Fault_Hook(disk_full);
        Test_dialogs::Instance().Answer(ui::vbOK);
        if (store_result(store, 5, 58000)) return 4;
        const std::string told = Last(Test_dialogs::Instance().Shown_Prompts());
        if (told.rfind("The header journal " + journal + " (owned by " + fs::Account_Name(First) + ") cannot be removed (", 0) != 0 ||
            told.find("no new header journal can be made beside it (Disk full)") == std::string::npos ||
            // What lets the store go on, and who may do it.
            !told.ends_with("; nothing is stored in it. Free room on the disk, or have " + fs::Account_Name(First) +
                            " or an administrator delete the journal: the heat's header is whole without it."))
            return 5;
        Binary_file::Set_Fault_Hook(nullptr);
        Test_dialogs::Instance().Reset();
        store.Heat_result(1, 5, 0);
        if (!store_result(store, 3, 60000) || !store_result(store, 4, 59000)) return 2;
        if (!Test_dialogs::Instance().Shown_Prompts().empty()) return 3;
        // Over a header the journal did not write, the full disk's rewrite goes in place, told once.
        Binary_file::Set_Fault_Hook(disk_full);
        Test_dialogs::Instance().Answer(ui::vbOK);
        if (!store_result(store, 5, 58000)) return 6;
        if (Test_dialogs::Instance().Shown_Prompts().size() != 1 ||
            Test_dialogs::Instance().Shown_Prompts()[0].find("a header rewrite there is not protected") == std::string::npos)
            return 7;
        // The next store is cut inside its record write, after its text and before its stamp.
        Binary_file::Set_Fault_Hook(Cut_Header_Write(heat, kd3::Stamp_Offset));
        store_result(store, 6, 57000);
        return 8;
    });
    EXPECT_EQ(Exit_Code(second), 128 + SIGKILL);
    std::string newest;
    for (const Header_journal::Found& found : Journals_Beside(heat))
        if (found.owner == Second) newest = found.path;
    ASSERT_FALSE(newest.empty());
    const pid_t again = account(First, [&] {
        Test_dialogs::Instance().Answer(ui::vbOK);
        cls_VideoFile_handler store;
        store.File_name(heat);
        store.Open_RGB_File();
        if (store.Heat_result(1, 3) != 60000 || store.Heat_result(1, 4) != 59000 || store.Heat_result(1, 6) != 0) return 1;
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        return told.size() == 1 &&
                       told[0] == "The heat " + heat + ":\r\nThe heat's header was put back from its journal " + newest +
                                      ": a rewrite of it was cut short.\r\nThe header journal " + newest + " (owned by " +
                                      fs::Account_Name(Second) + ") cannot be removed (Permission denied: " + newest +
                                      " (Operation not permitted)). The heat's header is whole without it, and it is "
                                      "never used again; it may be deleted." &&
                       !std::filesystem::exists(journal)
                   ? 0
                   : 2;
    });
    EXPECT_EQ(Exit_Code(again), 0);
    children.clear();

    cls_VideoFile_handler reader;
    reader.File_name(heat);
    reader.Open_RGB_File();
    ASSERT_TRUE(reader.File_open());
    EXPECT_EQ(reader.Num_Frames(), 10);
    EXPECT_EQ(reader.Heat_result(1, 1), 62010);
    EXPECT_EQ(reader.Heat_result(1, 2), 61230);
    EXPECT_EQ(reader.Heat_result(1, 3), 60000);
    EXPECT_EQ(reader.Heat_result(1, 4), 59000);
    EXPECT_EQ(reader.Heat_result(1, 5), 58000);
    EXPECT_EQ(reader.Heat_result(1, 6), 0);
    reader.Close_File();
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// Where the file system keeps no locks, the capture console's own writes (a segment's end, a start) read
// the stored record again right before they write it: a result another program stores while the
// console's journal is being made stays.
TEST_F(Shared_heat, without_locks_a_consoles_write_keeps_a_result_stored_while_its_journal_is_made) {
    struct Case {
        const char* name;
        bool start;
    } cases[] = {{"a segment's end", false}, {"a start", true}};
    const auto no_lock = [&](Op op, const std::string& file) { return op == Op::lock && file == path; };
    int32_t stored = 61230;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++stored;
        Signal_pipe inside, go;
        const pid_t console = Program([&] {
            bool held = false;
            Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
                if (no_lock(op, file)) return Fault{0, ENOLCK};
                if (op == Op::write && Journal_Being_Made(file, path) && !held) {
                    held = true;
                    inside.Give();
                    if (!go.Take()) _exit(97);
                }
                return Fault{};
            });
            Test_dialogs::Instance().Answer(ui::vbOK);  // the folder keeps no locks
            cls_VideoFile_handler recorder;
            recorder.File_name(path);
            recorder.Open_RGB_File();
            if (c.start) {
                recorder.Start_local_mill(1, 36000000);
                recorder.Start_PC_mill(1, 1000000);
                return recorder.Write_Start_Header().empty() ? 0 : 1;
            }
            recorder.Position_at_End();
            std::vector<uint8_t> jpeg = Band_JPEG(W, H, 11, 61);
            recorder.Append_Compressed_RGB_Frame(Local_Of(11), Tick_Of(11), 40, 85, static_cast<int32_t>(jpeg.size()),
                                                 jpeg.data(), 511);
            recorder.Close_File();
            return 0;
        });
        ASSERT_TRUE(inside.Take());
        const pid_t other = Program([&] {
            Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
                return no_lock(op, file) ? Fault{0, ENOLCK} : Fault{};
            });
            Test_dialogs::Instance().Answer(ui::vbOK);  // the folder keeps no locks
            cls_VideoFile_handler review;
            review.File_name(path);
            review.Open_RGB_File();
            review.Heat_result(1, 2, stored);
            return review.Write_XML_Header() ? 0 : 1;
        });
        EXPECT_EQ(Exit_Code(other), 0);
        go.Give();
        EXPECT_EQ(Exit_Code(console), 0);
        children.clear();
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        EXPECT_EQ(reader.Heat_result(1, 2), stored);
        if (c.start) {
            EXPECT_EQ(reader.Start_local_Mill_Time(1), 36000000);
        } else {
            EXPECT_EQ(reader.Num_Frames(), 11);
        }
        EXPECT_FALSE(Journal_Left(path));
    }
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// A spent journal that cannot be removed or replaced here (another account's, in a shared folder with the
// sticky bit) is never the header a rewrite goes back to: each rewrite makes a journal of its own over the
// record it replaces. So two results stored beside such a journal survive a rewrite torn by an I/O error
// that cannot put the record back, and a segment's end writes its counts onto the header as the file holds
// it, with what another program stored during the segment, not onto the spent journal's. Beside the whole
// header nothing is said of it.
TEST_F(Shared_heat, a_spent_journal_that_stays_is_never_the_header_a_rewrite_goes_back_to) {
    std::string journal;
    const auto others_journal = [&journal](Op op, const std::string& file) {
        return (op == Op::remove || op == Op::rename) && file == journal;
    };
    {
        SCOPED_TRACE("two results, then a rewrite torn by an I/O error");
        Kill_Writer("the killed program's", Cut::after_the_write);
        journal = Journals_Beside(path).back().path;
        bool tear = false;
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
            if (others_journal(op, file)) return Fault{0, EPERM};
            if (tear && op == Op::write && file == path && offset == 0) return Fault{4096, EIO};
            return Fault{};
        });
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        store.Heat_result(1, 1, 62010);
        EXPECT_TRUE(store.Write_XML_Header());
        store.Heat_result(1, 2, 61230);
        EXPECT_TRUE(store.Write_XML_Header());
        tear = true;
        store.Heat_result(1, 3, 60000);
        EXPECT_NE(Error_Of([&] { store.Write_KD3_header(); }), 0);
        store.Close_File();
        Binary_file::Set_Fault_Hook(nullptr);
        EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        ASSERT_TRUE(reader.File_open());
        EXPECT_EQ(reader.Num_Frames(), 10);
        EXPECT_EQ(reader.Heat_result(1, 1), 62010);
        EXPECT_EQ(reader.Heat_result(1, 2), 61230);
        EXPECT_EQ(reader.Heat_result(1, 3), 0);
        EXPECT_EQ(reader.Header().File_comment1(), "the killed program's");
    }
    {
        SCOPED_TRACE("a segment's end onto what another program stored during the segment");
        Kill_Writer("killed again", Cut::after_the_write);
        journal = Journals_Beside(path).back().path;
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            return others_journal(op, file) ? Fault{0, EPERM} : Fault{};
        });
        Signal_pipe other_go;
        const pid_t other = Program([&] {
            if (!other_go.Take()) return 97;
            cls_VideoFile_handler review;
            review.File_name(path);
            review.Open_RGB_File();
            review.Heat_result(1, 4, 59000);
            return review.Write_XML_Header() ? 0 : 1;
        });
        cls_VideoFile_handler recorder;
        recorder.File_name(path);
        recorder.Open_RGB_File();
        recorder.Position_at_End();
        const auto append = [&](int32_t n) {
            std::vector<uint8_t> jpeg = Band_JPEG(W, H, n, 50 + n);
            recorder.Append_Compressed_RGB_Frame(Local_Of(n), Tick_Of(n), 40, 85, static_cast<int32_t>(jpeg.size()),
                                                 jpeg.data(), 500 + n);
        };
        append(11);
        other_go.Give();
        ASSERT_EQ(Exit_Code(other), 0);
        children.clear();
        append(12);
        recorder.Close_File();
        Binary_file::Set_Fault_Hook(nullptr);
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        EXPECT_EQ(reader.Heat_result(1, 4), 59000);
        EXPECT_EQ(reader.Heat_result(1, 1), 62010);
        EXPECT_EQ(reader.Num_Frames(), 12);
        EXPECT_EQ(reader.Header().File_comment1(), "killed again");
        reader.Close_File();
        EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    }
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// One action of several steps (a start: its opening, its checks and its write) waits for another program once: a
// reader that holds the heat throughout is waited for by the opening, which then reads beside it, and the write,
// refused, waits no more. Steps that are no one action each wait.
TEST_F(Shared_heat, an_action_waits_for_another_program_once) {
    Signal_pipe held, release;
    const pid_t reader = Program([&] {
        Binary_file file;
        file.Open(path, Binary_file::Mode::read_only);
        if (file.Lock(0, kd3::Header_Length, false, false) != 0) return 1;
        held.Give();
        release.Take();
        return 0;
    });
    ASSERT_TRUE(held.Take());
    Binary_file::Set_Lock_Wait(std::chrono::milliseconds(200));
    for (const bool one_action : {true, false}) {
        SCOPED_TRACE(one_action ? "one action" : "steps of their own");
        cls_VideoFile_handler store;
        int waits = 0;
        store.Lock_Wait_Begins = [&](const std::string&) { ++waits; };
        std::optional<cls_VideoFile_handler::Header_action> action;
        if (one_action) action.emplace(store);
        store.File_name(path);
        EXPECT_EQ(store.Open_RGB_File("the start is not recorded"), "");
        store.Start_local_mill(1, 36000000);
        store.Start_PC_mill(1, 1000000);
        EXPECT_EQ(store.Write_Start_Header(), "The heat " + path + " is held by another program, which did not give it up "
                                              "within a few seconds; the start is not recorded. Try again once that program "
                                              "is done with the heat.");
        EXPECT_TRUE(store.Header_Held_Elsewhere());
        EXPECT_EQ(waits, one_action ? 1 : 2);
    }
    release.Give();
    EXPECT_EQ(Exit_Code(reader), 0);
    children.clear();
}
