// Two programs on one heat (a second account, a second computer on a shared folder), each a real
// process: a program held inside its header rewrite keeps every other program's opening and rewrite
// out until it is done, a journal is restored only when its program is gone, and a segment's end keeps
// what another program stored meanwhile.
#include "Store_test_support.h"
#include "store/Header_journal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr int32_t W = 32, H = 16, N = 8000;

using Op = Binary_file::Operation;
using Fault = Binary_file::Fault;

std::string Log_Text() {
    std::vector<uint8_t> b = File_Bytes(Test_folder() + "/Vantorel_eventlog.txt");
    return {b.begin(), b.end()};
}

// A pipe the processes of a test signal each other through, one byte a signal.
struct Signal_pipe {
    Signal_pipe() { EXPECT_EQ(pipe(fd), 0); }
    ~Signal_pipe() {
        close(fd[0]);
        close(fd[1]);
    }
    void Give() const {
        const char byte = 1;
        if (write(fd[1], &byte, 1) != 1) _exit(90);
    }
    // False when every writer is gone without a signal.
    bool Take() const {
        char byte = 0;
        return read(fd[0], &byte, 1) == 1;
    }
    int fd[2]{-1, -1};
};

int Exit_Code(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Whether some process waits for a lock of the file at `path`, as the system lists them.
bool Lock_Waited_For(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if (line.find("->") != std::string::npos && line.find(inode) != std::string::npos) return true;
    return false;
}

// Returns once `child` waits for a lock of `path` or has ended; true when it waits.
bool Waits_For_Lock(pid_t child, const std::string& path) {
    for (;;) {
        if (Lock_Waited_For(path)) return true;
        siginfo_t info{};
        if (waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == child)
            return false;
        usleep(1000);
    }
}

class Shared_heat : public Store_test {
protected:
    void SetUp() override {
        Store_test::SetUp();
        // The program's own heats, with their lane records.
        Module_Vantorel::Vantorel_Mode = true;
        path = Path("shared.kd3");
        cls_VideoFile_handler maker;
        Make_Heat_File(maker, path, W, H, N);
        Append_Segment(maker, path, 1, 10, W, H);
    }
    void TearDown() override {
        for (pid_t child : children)
            if (child > 0) kill(child, SIGKILL), waitpid(child, nullptr, 0);
        Module_Vantorel::Vantorel_Mode = false;
        Store_test::TearDown();
    }
    // Runs `body` in a new process, whose exit code is what it returns.
    pid_t Program(const std::function<int()>& body) {
        const pid_t child = fork();
        if (child == 0) {
            int code = 99;
            try {
                code = body();
            } catch (const VbError& e) {
                std::fprintf(stderr, "%d %s\n", e.Number(), e.Description().c_str());
                code = 98;
            }
            _exit(code);
        }
        children.push_back(child);
        return child;
    }
    // A program that stores `comment` in the heat and is held where `hold` says, inside its rewrite, until
    // `go` (or is killed there); it exits 0 when the store was acknowledged.
    pid_t Held_Writer(const std::string& comment, Op hold, const Signal_pipe& inside, const Signal_pipe& go) {
        return Program([&, comment, hold] {
            const std::string journal = Header_journal::Path_Of(path);
            bool held = false;
            Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
                const bool at_hold = hold == Op::write ? op == Op::write && file == path && offset == 0
                                                       : op == hold && file == journal;
                if (at_hold && !held && Header_journal::Exists(path)) {
                    held = true;
                    inside.Give();
                    if (!go.Take()) _exit(97);
                }
                return Fault{};
            });
            cls_VideoFile_handler writer;
            writer.File_name(path);
            writer.Open_RGB_File();
            writer.Header().File_comment1(comment);
            writer.Write_KD3_header();
            return held ? 0 : 1;
        });
    }
    std::string Stored_Comment() {
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        return reader.Header().File_comment1();
    }
    std::string path;
    std::vector<pid_t> children;
};

}  // namespace

// A program that only opens the heat while another is inside its rewrite waits for it: the journal is
// that program's, not one of a rewrite cut short. Only when that program is gone (killed inside its
// rewrite) is the journal restored, and the heat is whole either way.
TEST_F(Shared_heat, an_opening_restores_a_journal_only_when_its_program_is_gone) {
    struct Case {
        const char* name;
        Op hold;
        bool killed;
        bool writer_stores;
    } cases[] = {
        {"held between the header's write and the journal's removal", Op::remove, false, true},
        {"held before the header's write", Op::write, false, true},
        {"killed between the header's write and the journal's removal", Op::remove, true, false},
        {"killed before the header's write", Op::write, true, false},
    };
    const std::string before = Stored_Comment();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string comment = std::string("stored by the writer ") + c.name;
        Signal_pipe inside, go;
        const pid_t writer = Held_Writer(comment, c.hold, inside, go);
        ASSERT_TRUE(inside.Take());
        ASSERT_TRUE(Header_journal::Exists(path));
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
        EXPECT_FALSE(Header_journal::Exists(path));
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
            return plain ? 0 : 2;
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
    EXPECT_FALSE(Header_journal::Exists(path));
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
        EXPECT_NE(told[0].find("Results are still saved."), std::string::npos);
        Test_dialogs::Instance().Reset();
        Binary_file::Set_Fault_Hook(nullptr);
        EXPECT_EQ(Stored_Comment(), "two");
        EXPECT_NE(Log_Text().find("The header cannot be locked (" + std::string(std::strerror(error)) +
                                  "); it is read and written without the lock: " + path),
                  std::string::npos);
    }
    EXPECT_TRUE(reports.empty());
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
