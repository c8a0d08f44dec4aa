#pragma once
// Programs on one heat (a second account, a second computer on a shared folder), each a real process of
// the test's: the heat they share, the pipes they signal each other through, and what the system's lock
// list says of them. Run as root, a program may take another account's user id in a shared folder.
#include "Folder_for_every_account.h"
#include "Journal_files.h"
#include "Ordinary_user.h"
#include "Signal_pipe.h"
#include "Store_test_support.h"
#include "platform/fs/File_system.h"
#include "platform/vb/Code_page.h"
#include "store/Header_journal.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

inline constexpr int32_t W = 32, H = 16, N = 8000;
// The accounts of the shared-folder tests, each a user id of its own.
inline constexpr uid_t Owner = 1001, Other = 1002, Third = 1003;

inline std::string Owned(uid_t uid) { return " (owned by " + fs::Account_Name(uid) + ")"; }

inline bool Stores(cls_VideoFile_handler& store, int16_t lane, int32_t value) {
    store.Heat_result(1, lane, value);
    return store.Write_XML_Header();
}

// Lane 0 holds 5 and lane 1 the acknowledged 62010; answers where a store of lane 0 = 55 (a text one longer)
// is cut two digits into lane 1's result, which the torn record then reads as 622010.
inline int64_t Acknowledge_Then_Cut_Position(const std::string& heat) {
    cls_VideoFile_handler store;
    store.File_name(heat);
    store.Open_RGB_File();
    EXPECT_TRUE(Stores(store, 0, 5) && Stores(store, 1, 62010));
    store.Heat_result(1, 0, 55);
    kd3::Header_Bytes record;
    kd3::Put_File_Header(record, vb::Utf8_To_Ansi(store.Header().XML_string()));
    const std::string text(record.begin(), record.end());
    return static_cast<int64_t>(text.find(">62010<")) + 3;
}

// The lanes 0 and 1 the heat reads, or -1 where it does not open.
inline std::pair<int32_t, int32_t> Lanes_Read(const std::string& heat) {
    cls_VideoFile_handler reader;
    reader.File_name(heat);
    reader.Open_RGB_File();
    if (!reader.File_open()) return {-1, -1};
    return {reader.Heat_result(1, 0), reader.Heat_result(1, 1)};
}

// What an opening refused for a header it cannot prove tells, where it names the heat.
inline bool Refused_For(const std::string& heat, const std::string& told) {
    return told.rfind("The header of the heat " + heat + " fails its check", 0) == 0 && told.ends_with(" The heat is not opened.");
}

// Whether a refusal names `file` once, and only among the files under the heat's journal names that are
// none of its journals.
inline bool Told_As_None(const std::string& told, const std::string& file) {
    const size_t list = told.find(" Files beside it have the names of its header journals but are none of its journals, "
                                  "and are not used: ");
    const size_t at = told.find(file);
    return list != std::string::npos && at != std::string::npos && at > list && told.find(file, at + 1) == std::string::npos;
}

using Op = Binary_file::Operation;
using Fault = Binary_file::Fault;

inline int Exit_Code(pid_t child) {
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + (WIFSIGNALED(status) ? WTERMSIG(status) : 0);
}

// Whether the system lists a lock of the file at `path` that some process waits for (`waited`), or holds.
inline bool Lock_Listed(const std::string& path, bool waited) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    const std::string inode = ":" + std::to_string(st.st_ino) + " ";
    std::ifstream locks("/proc/locks");
    for (std::string line; std::getline(locks, line);)
        if ((line.find("->") != std::string::npos) == waited && line.find(inode) != std::string::npos) return true;
    return false;
}

inline bool Lock_Waited_For(const std::string& path) { return Lock_Listed(path, true); }
inline bool Lock_Held(const std::string& path) { return Lock_Listed(path, false); }

// Returns once `child` waits for a lock of `path` or has ended; true when it waits.
inline bool Waits_For_Lock(pid_t child, const std::string& path) {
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
        accounts_.reset();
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
    // `go` (or is killed there); it exits 0 when the store was acknowledged. `lock_error` refuses its locks
    // of the heat, as a file system that keeps none does.
    pid_t Held_Writer(const std::string& comment, Op hold, const Signal_pipe& inside, const Signal_pipe& go,
                      int lock_error = 0) {
        return Program([&, comment, hold, lock_error] {
            bool held = false, wrote = false;
            if (lock_error) Test_dialogs::Instance().Answer(ui::vbOK);  // the folder keeps no locks
            Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
                if (op == Op::lock && file == path) return Fault{0, lock_error};
                const bool record_write = op == Op::write && file == path && offset == 0;
                // A removal is the rewrite's own journal's once its record is written.
                const bool at_hold = hold == Op::write ? record_write
                                                       : op == hold && Journal_Being_Made(file, path) && (hold != Op::remove || wrote);
                wrote = wrote || record_write;
                if (at_hold && !held && Journal_Left(path)) {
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
    // A program that opens the heat under `name`, makes `change` and stores it, killed once the first `cut`
    // bytes of its record reached the file.
    pid_t Cut_Writer(const std::string& name, int64_t cut, const std::function<void(cls_VideoFile_handler&)>& change) {
        return Program([name, cut, change] {
            Binary_file::Set_Fault_Hook(Cut_Header_Write(name, cut));
            cls_VideoFile_handler store;
            store.File_name(name);
            store.Open_RGB_File();
            change(store);
            store.Write_XML_Header();
            return 0;
        });
    }
    // Where a program storing `comment` is killed inside its rewrite; its journal stays beside the heat.
    enum class Cut { before_the_write, inside_the_write, after_the_write };
    void Kill_Writer(const std::string& comment, Cut cut, int lock_error = 0) {
        pid_t writer = 0;
        if (cut == Cut::inside_the_write) {
            writer = Program([&, comment, lock_error] {
                if (lock_error) Test_dialogs::Instance().Answer(ui::vbOK);  // the folder keeps no locks
                // The record's first 4096 bytes reach the file, then the program is killed.
                Binary_file::Set_Fault_Hook(Cut_Header_Write(path, 4096, [&](Op op, const std::string& file, int64_t, int64_t) {
                    return op == Op::lock && file == path ? Fault{0, lock_error} : Fault{};
                }));
                cls_VideoFile_handler writer;
                writer.File_name(path);
                writer.Open_RGB_File();
                writer.Header().File_comment1(comment + std::string(6000, 'r'));  // the tear falls inside it
                writer.Write_KD3_header();
                return 0;
            });
        } else {
            Signal_pipe inside, go;
            writer = Held_Writer(comment, cut == Cut::before_the_write ? Op::write : Op::remove, inside, go, lock_error);
            ASSERT_TRUE(inside.Take());
            kill(writer, SIGKILL);
        }
        EXPECT_EQ(Exit_Code(writer), 128 + SIGKILL);
        children.clear();
        ASSERT_TRUE(Journal_Left(path));
        if (cut != Cut::inside_the_write) return;
        const std::vector<uint8_t> torn = File_Bytes(path);
        const std::string text(torn.begin() + 12, torn.begin() + kd3::Header_Length - 4);
        ASSERT_NE(xml::Document().Load_Xml(text.c_str()).Error_Code, 0);  // torn: the text does not parse
    }
    // The test's folder that every account may enter, where the accounts' heats and logs are.
    const std::string& Accounts_Root() {
        if (!accounts_) accounts_.emplace();
        return accounts_->Path();
    }
    // A heat folder that accounts share, with `mode` (01777: every account may make files there, only a
    // file's owner may replace or remove one; 0777: any account may), in a folder of the test's own that
    // every account may enter. A copy of the test's heat is there, with `heat_mode`, owned by `owner` (where
    // given: only root gives a file away) or else by the test's own account; answers its path.
    std::string Shared_Heat(mode_t mode, mode_t heat_mode = 0666, std::optional<uid_t> owner = {}) {
        const std::string folder = Accounts_Root() + "/heats-" + std::to_string(++shared_folders);
        std::filesystem::create_directory(folder);
        EXPECT_EQ(chmod(folder.c_str(), mode), 0);
        const std::string heat = folder + "/shared.kd3";
        std::filesystem::copy_file(path, heat);
        EXPECT_EQ(chmod(heat.c_str(), heat_mode), 0);
        if (owner) {
            EXPECT_EQ(chown(heat.c_str(), *owner, *owner), 0);
        }
        return heat;
    }
    // `body` as the program of the account `uid` (its own group, no other), with `mask` as its umask and its
    // event log in a folder of its own (Account_Log).
    pid_t Account(uid_t uid, const std::function<int()>& body, mode_t mask = 022) {
        const std::string log = Account_Log(uid);
        return Program([uid, body, mask, log] {
            std::filesystem::create_directory(log);
            if (chown(log.c_str(), uid, uid) != 0 || !Become_User(uid)) return 96;
            umask(mask);
            Module_Vantorel::AppData_Folder = log;
            return body();
        });
    }
    std::string Account_Log(uid_t uid) { return Accounts_Root() + "/log-" + std::to_string(uid); }
    // The account `uid` stores lane 0 = 5 and lane 1 = 62010 in `heat`, then lane 0 = 55, and is killed two
    // digits into lane 1's result: its journal and the torn record stay. Answers the journal.
    std::string Acknowledged_Then_Cut(uid_t uid, const std::string& heat, mode_t mask = 022) {
        const pid_t account = Account(
            uid,
            [&] {
                const int64_t cut = Acknowledge_Then_Cut_Position(heat);
                Binary_file::Set_Fault_Hook(Cut_Header_Write(heat, cut));
                cls_VideoFile_handler store;
                store.File_name(heat);
                store.Open_RGB_File();
                Stores(store, 0, 55);
                return 1;
            },
            mask);
        EXPECT_EQ(Exit_Code(account), 128 + SIGKILL);
        std::vector<std::string> left;
        for (const Header_journal::Found& found : Journals_Beside(heat))
            if (found.kind == Header_journal::Kind::journal) left.push_back(found.path);
        EXPECT_EQ(left.size(), 1u);
        return left.empty() ? std::string() : left[0];
    }
    std::string Stored_Comment() {
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        return reader.Header().File_comment1();
    }
    std::string path;
    std::vector<pid_t> children;
    std::optional<Folder_for_every_account> accounts_;
    int shared_folders = 0;
};

