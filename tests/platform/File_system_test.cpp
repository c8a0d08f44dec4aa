/*
 * Tests the file-system layer against a real temporary folder: existence and size checks mapped to
 * the program's error numbers, folder listings, atomic writes and copies that replace a file whole
 * or not at all, folder syncs after renames and folder creation, removal of temporary leftovers,
 * portable and length-fitted names, a 64-bit content check, and the sorting of drives and mounts
 * into types. The sync tests install a folder-sync hook that records each folder and returns a
 * chosen error, and remove it again so later calls sync for real. Failures are forced by a
 * file-size limit, a seccomp filter in a child process, FIFOs, looping symbolic links and fake
 * sysfs trees built under the test folder.
 */
#include "Child_role.h"
#include "Test_errors.h"
#include "Test_dialogs.h"
#include "Test_limits.h"
#include "platform/fs/File_system.h"
#include "platform/vb/VbError.h"

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <iterator>
#include <filesystem>
#include <fstream>
#include <functional>
#include <utility>
#include <vector>
#include <gtest/gtest.h>
#include <QString>
#include <fcntl.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace {

namespace stdfs = std::filesystem;

// A regular file counts only for File_Exists and a directory only for Folder_Exists; a path
// running through a file and the empty path both read as absent.
TEST(File_system, Files_and_folders_are_told_apart_and_missing_ones_give_the_right_error) {
    std::string dir = Test_folder();
    std::ofstream(dir + "/a.txt") << "12345";
    stdfs::create_directories(dir + "/sub");
    EXPECT_TRUE(fs::File_Exists(dir + "/a.txt"));
    EXPECT_FALSE(fs::File_Exists(dir + "/sub"));
    EXPECT_FALSE(fs::File_Exists(dir + "/none"));
    EXPECT_FALSE(fs::File_Exists(dir + "/a.txt/below"));
    EXPECT_FALSE(fs::File_Exists(""));
    EXPECT_TRUE(fs::Folder_Exists(dir + "/sub"));
    EXPECT_FALSE(fs::Folder_Exists(dir + "/a.txt"));

    EXPECT_EQ(fs::File_Size(dir + "/a.txt"), 5);
    // File_Size and Delete_File give file-not-found for a folder just as for a missing file, while
    // listing a missing folder gives path-not-found.
    EXPECT_EQ(Error_Of([&] { fs::File_Size(dir + "/none"); }), vb::Err_File_Not_Found);
    EXPECT_EQ(Error_Of([&] { fs::File_Size(dir + "/sub"); }), vb::Err_File_Not_Found);
    EXPECT_EQ(Error_Of([&] { fs::Delete_File(dir + "/sub"); }), vb::Err_File_Not_Found);
    EXPECT_EQ(Error_Of([&] { fs::Folder_Files(dir + "/none"); }), vb::Err_Path_Not_Found);
}

// The file's mode is 0444, yet Delete_File still removes it.
TEST(File_system, A_read_only_file_is_deleted) {
    std::string file = Test_folder() + "/ro.kd3";
    std::ofstream(file) << "x";
    chmod(file.c_str(), 0444);
    fs::Delete_File(file);
    EXPECT_FALSE(stdfs::exists(file));
}

TEST(File_system, A_folder_lists_its_files_with_sizes_and_dates_but_not_its_subfolders) {
    std::string dir = Test_folder() + "/list";
    stdfs::create_directories(dir + "/inner");
    std::ofstream(dir + "/big.kd3") << std::string(3000, 'x');
    std::ofstream(dir + "/inner/hidden.kd3") << "x";
    // The stamp is a count of seconds since the epoch; the listing and Last_Modified both report
    // modification times in those seconds.
    auto stamp = std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1500000000)));
    stdfs::last_write_time(dir + "/big.kd3", stamp);
    std::vector<fs::File_Info> files = fs::Folder_Files(dir);
    // Only big.kd3 is listed: the subfolder inner and the file inside it are left out.
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].name, "big.kd3");
    EXPECT_EQ(files[0].size, 3000);
    EXPECT_EQ(files[0].modified, 1500000000);
    EXPECT_EQ(fs::Last_Modified(dir + "/big.kd3"), 1500000000);
}

TEST(File_system, An_atomic_write_replaces_the_content_and_leaves_no_temporary_file) {
    std::string dir = Test_folder() + "/atomic";
    stdfs::create_directories(dir);
    std::string file = dir + "/store.txt";
    std::ofstream(file) << "old content that is longer";
    // Write_File_Atomic returns 0 on success and an errno value on failure, here ENOENT below when
    // the target's folder is missing.
    ASSERT_EQ(fs::Write_File_Atomic(file, "new"), 0);
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "new");
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir), stdfs::directory_iterator()), 1);
    EXPECT_EQ(fs::Write_File_Atomic(dir + "/missing/store.txt", "x"), ENOENT);
}

// Reads a whole file as bytes; a file that cannot be opened gives an empty string, since the
// stream yields nothing.
std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A power cut loses a rename whose folder was not synced after it. Each way of replacing a file syncs
// the folder once the new content is in place under its name; a folder its file system cannot sync is
// no failure, any other failed sync is.
TEST(File_system, A_replaced_file_s_folder_is_synced_after_the_rename) {
    const std::string dir = Test_folder() + "/durable";
    stdfs::create_directories(dir);
    const std::string file = dir + "/VN_Result_Heat3.csv", source = dir + "/source.kd3";
    std::ofstream(source) << "frames";
    // Each way replaces the file with new content and returns its error number; both must sync the
    // folder exactly once.
    const struct Way {
        const char* name;
        std::function<int(const std::string& content)> replace;
    } ways[] = {
        {"atomic write", [&](const std::string& content) { return fs::Write_File_Atomic(file, content); }},
        {"copy",
         [&](const std::string& content) {
             std::ofstream(source, std::ios::trunc) << content;
             return fs::Copy_File(source, file, nullptr);
         }},
    };
    const struct Answer {
        int sync_error;
        int result;
    } answers[] = {{0, 0}, {EINVAL, 0}, {EROFS, 0}, {EIO, EIO}};
    int round = 0;
    for (const Way& way : ways) {
        for (const Answer& answer : answers) {
            SCOPED_TRACE(std::string(way.name) + ", folder sync answers " + std::to_string(answer.sync_error));
            const std::string content = "round " + std::to_string(++round);
            std::vector<std::string> seen;  // the folder synced, and what the file held by then
            // The hook reads the file at the moment of the sync, so the recorded entry proves the
            // new content was already under the file's name when its folder was synced.
            fs::Set_Folder_Sync_Hook([&](const std::string& folder) {
                seen.push_back(folder + ": " + Content(file));
                return answer.sync_error;
            });
            EXPECT_EQ(way.replace(content), answer.result);
            // The hook captures seen and answer by reference, locals of this iteration; it is
            // removed before they go out of scope.
            fs::Set_Folder_Sync_Hook(nullptr);
            EXPECT_EQ(seen, std::vector<std::string>{dir + ": " + content});
        }
    }
    // A rename between folders syncs both; within one folder, that folder once.
    stdfs::create_directories(dir + "/moved");
    std::vector<std::string> synced;
    fs::Set_Folder_Sync_Hook([&](const std::string& folder) {
        synced.push_back(folder);
        return 0;
    });
    EXPECT_EQ(fs::Sync_Rename(dir + "/a.kd3", dir + "/moved/a.kd3"), 0);
    EXPECT_EQ(fs::Sync_Rename(dir + "/a.kd3", dir + "/b.kd3"), 0);
    fs::Set_Folder_Sync_Hook(nullptr);
    // The move into moved syncs the destination folder first and then dir; the rename within dir
    // syncs dir once.
    EXPECT_EQ(synced, (std::vector<std::string>{dir + "/moved", dir, dir}));
    // With the hook removed the real sync runs and a missing folder gives ENOENT.
    EXPECT_EQ(fs::Sync_Folder(dir + "/not there"), ENOENT);
}

// A folder made for an export or the settings is lost in a power cut with everything in it unless the
// folder holding it is synced once it is there: each level made is synced into its parent, top down.
TEST(File_system, Each_folder_made_is_synced_into_the_folder_that_holds_it) {
    const std::string dir = Test_folder() + "/made";
    stdfs::create_directories(dir + "/there");
    std::ofstream(dir + "/a file") << "x";
    // Each case names the folder asked for, the result and the folders synced in order; each
    // synced folder is the parent of a level that did not exist yet, so an existing folder syncs
    // nothing and a path through a file fails with ENOTDIR before anything is made.
    const struct Case {
        std::string folder;
        int result;
        std::vector<std::string> synced;
    } cases[] = {
        {dir + "/export/2026/heats", 0, {dir, dir + "/export", dir + "/export/2026"}},
        {dir + "/export/2026/pictures", 0, {dir + "/export/2026"}},
        {dir + "/there", 0, {}},
        {dir + "/a file", ENOTDIR, {}},
        {dir + "/a file/below", ENOTDIR, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        std::vector<std::string> synced;
        fs::Set_Folder_Sync_Hook([&](const std::string& folder) {
            // Every folder handed to the hook must already exist, so each sync follows the making
            // of the level below it.
            EXPECT_TRUE(stdfs::is_directory(folder));
            synced.push_back(folder);
            return 0;
        });
        EXPECT_EQ(fs::Create_Folders(c.folder), c.result);
        fs::Set_Folder_Sync_Hook(nullptr);
        EXPECT_EQ(synced, c.synced);
        EXPECT_EQ(stdfs::is_directory(c.folder), c.result == 0);
    }
}

// A run killed while it writes leaves its temporary file; the next write into that folder removes it (a
// printout is never written again under its name), and only it: not a temporary file still being
// written, not the operator's own files.
TEST(File_system, Leftover_temporary_files_go_at_the_next_write_and_nothing_else_does) {
    const std::string dir = Test_folder() + "/leftovers";
    stdfs::create_directories(dir);
    const std::string file = dir + "/Vantorel_HDMI.ini";
    // A leftover is a name followed by .vtmp- and six letters or digits, whatever file it belonged
    // to; each kept name misses that pattern by an extra suffix, a five-character or hyphenated
    // tail, an empty stem or no .vtmp- at all.
    const std::vector<std::string> leftovers = {"Vantorel_HDMI.ini.vtmp-a1B2c3", "Vantorel_HDMI.ini.vtmp-ZZZZZZ",
                                                "Result sheet 2026-06-01 10_00_00.pdf.vtmp-q9R8s7"};
    const std::vector<std::string> kept = {
        "Vantorel_HDMI.ini.backup",         "Vantorel_HDMI.ini.a1B2c3",        "Vantorel_HDMI.ini.vtmp-a1B2c",
        "Vantorel_HDMI.ini.vtmp-a1B2c3.old", "Vantorel_HDMI.ini.vtmp-a1B-c3", ".vtmp-a1B2c3",
        "Other.ini", "Vantorel_HDMI.ini.vtmp-busy01",
    };
    const std::string busy = dir + "/Vantorel_HDMI.ini.vtmp-busy01";
    const struct Way {
        const char* name;
        std::function<int()> write;
    } ways[] = {
        {"atomic write", [&] { return fs::Write_File_Atomic(file, "[Canoe]\r\n"); }},
        {"copy", [&] { return fs::Copy_File(dir + "/Other.ini", file, nullptr); }},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        for (const std::string& name : leftovers) std::ofstream(dir + "/" + name) << "half";
        for (const std::string& name : kept) std::ofstream(dir + "/" + name) << "mine";
        // An exclusive flock on a name that fits the pattern marks a temporary file still being
        // written; the cleanup must leave it in place.
        const int writer = ::open(busy.c_str(), O_RDWR | O_CLOEXEC);  // another writer still at work
        ASSERT_GE(writer, 0);
        ASSERT_EQ(::flock(writer, LOCK_EX), 0);
        ASSERT_EQ(way.write(), 0);
        ::close(writer);
        std::vector<std::string> names;
        for (const auto& entry : stdfs::directory_iterator(dir)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        std::vector<std::string> expected = kept;
        expected.push_back("Vantorel_HDMI.ini");
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(names, expected);
        // The kept files still hold their own content, so nothing overwrote them either.
        for (const std::string& name : kept) EXPECT_EQ(Content(dir + "/" + name), "mine") << name;
    }
}

TEST(File_system, A_portable_file_name_replaces_what_memory_sticks_refuse_and_keeps_the_rest) {
    using namespace std::string_literals;
    // also lists further characters to replace; with it empty, the characters in the first case
    // and control characters below 0x20 become underscores, while DEL, non-ASCII letters and dots
    // stay, and the slashes going means a name with .. parts stays one name in its folder.
    struct Case {
        std::string name;
        std::string_view also;
        std::string portable;
    } cases[] = {
        {"a/b\\c:d*e?f\"g<h>i|j", "", "a_b_c_d_e_f_g_h_i_j"},
        {"a\0b\tc\nd\x1f" "e\x7f"s, "", "a_b_c_d_e\x7f"},
        {"../../etc/passwd", "", ".._.._etc_passwd"},
        {"NOEVENTHeat12 2016-07-20 14:05:09", "", "NOEVENTHeat12 2016-07-20 14_05_09"},
        {"NOEVENTHeat12 2016-07-20 14:05:09", "-,", "NOEVENTHeat12 2016_07_20 14_05_09"},
        {"Åre Heat 3, K1-500m (final).csv", "", "Åre Heat 3, K1-500m (final).csv"},
        {"Åre Heat 3, K1-500m (final).csv", "-,", "Åre Heat 3_ K1_500m (final).csv"},
        {"", "-,", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(fs::Portable_File_Name(c.name, c.also), c.portable) << c.name;
}

TEST(File_system, A_failed_atomic_write_keeps_the_old_content_and_leaves_no_temporary_file) {
    std::string dir = Test_folder() + "/full";
    stdfs::create_directories(dir);
    std::string file = dir + "/store.txt";
    std::ofstream(file) << "old";
    int error = 0;
    // Under the 100-byte limit the 1000-byte write fails with EFBIG, which Write_File_Atomic
    // passes back; the old content stays and the single directory entry shows the temporary file
    // is gone.
    With_File_Size_Limit(100, [&] { error = fs::Write_File_Atomic(file, std::string(1000, 'x')); });
    EXPECT_EQ(error, EFBIG);
    std::ifstream in(file);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content, "old");
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir), stdfs::directory_iterator()), 1);
}

TEST(File_system, An_atomic_write_keeps_the_file_s_permissions) {
    std::string file = Test_folder() + "/private.txt";
    std::ofstream(file) << "secret";
    ASSERT_EQ(chmod(file.c_str(), 0600), 0);
    ASSERT_EQ(fs::Write_File_Atomic(file, "still secret"), 0);
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    // A replaced file keeps the mode it had, 0600 here, while a newly made file gets 0644.
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    std::string fresh = Test_folder() + "/fresh.txt";
    ASSERT_EQ(fs::Write_File_Atomic(fresh, "x"), 0);
    ASSERT_EQ(stat(fresh.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0644u);
}

// The child of the test below: its fchmod refused with the error args[1], as on the stick, it writes the file
// args[0] and copies it beside itself.
int Writes_Where_Fchmod_Is_Refused(const std::vector<std::string>& args) {
    const std::string& file = args.at(0);
    const int refusal = std::stoi(args.at(1));
    // A seccomp filter: load the system call number, and if it is fchmod return the given errno,
    // otherwise allow the call.
    sock_filter code[] = {
        BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
        BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_fchmod, 0, 1),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<uint32_t>(refusal)),
        BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
    };
    sock_fprog program{static_cast<unsigned short>(std::size(code)), code};
    // No-new-privileges must be set before an unprivileged process may install a filter; exit
    // codes 200 to 202 tell which step failed, apart from an error number the copy returns.
    if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) return 200;
    // Checks the filter took effect on fchmod before the writes rely on it.
    if (fchmod(STDIN_FILENO, 0644) == 0 || errno != refusal) return 201;
    if (fs::Write_File_Atomic(file, "1;2;00:03,71") != 0) return 202;
    // The child's exit status is the copy's error number, 0 when it succeeded.
    return fs::Copy_File(file, file + ".copy", {});
}

// Registered while the test program starts, under the name the test below passes to
// Start_Child_Role.
[[maybe_unused]] const bool role_added = Add_Child_Role("writes where fchmod is refused", Writes_Where_Fchmod_Is_Refused);

// A FAT memory stick takes no permissions: its driver refuses the change of mode (EPERM; ENOSYS through
// FUSE). A write and a copy still take the content, in a child whose fchmod fails as on the stick.
TEST(File_system, An_atomic_write_to_a_file_system_without_permissions_still_writes) {
    const std::string dir = Test_folder() + "/stick";
    stdfs::create_directories(dir);
    for (int refusal : {EPERM, ENOSYS}) {
        SCOPED_TRACE(refusal);
        const std::string file = dir + "/VN_Result_Heat" + std::to_string(refusal) + ".csv";
        const pid_t child = Start_Child_Role("writes where fchmod is refused", {file, std::to_string(refusal)});
        ASSERT_GT(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "1;2;00:03,71");
        std::ifstream copy(file + ".copy");
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(copy), {}), "1;2;00:03,71");
    }
    // Four entries: each of the two refusals leaves its file and its copy, and no temporary files
    // remain.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir), stdfs::directory_iterator()), 4);
}

TEST(File_system, An_atomic_write_over_a_symbolic_link_writes_its_target_and_keeps_the_link) {
    const std::string dir = Test_folder() + "/linked";
    stdfs::create_directories(dir + "/real");
    const std::string target = dir + "/real/settings.ini";
    std::ofstream(target) << "old";
    ASSERT_EQ(chmod(target.c_str(), 0640), 0);
    // first.ini points relative to its own folder and second.ini points to first.ini: a chain of
    // two links the write must follow to the real file.
    stdfs::create_symlink("real/settings.ini", dir + "/first.ini");  // relative to the link's folder
    stdfs::create_symlink(dir + "/first.ini", dir + "/second.ini");
    bool created = false;
    ASSERT_EQ(fs::Write_File_Atomic(dir + "/second.ini", "new", &created), 0);
    EXPECT_TRUE(created);
    EXPECT_TRUE(stdfs::is_symlink(dir + "/second.ini"));
    EXPECT_TRUE(stdfs::is_symlink(dir + "/first.ini"));
    std::ifstream in(target);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "new");
    struct stat st {};
    ASSERT_EQ(stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // One entry in the real folder: nothing is left beside the target after the write.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir + "/real"), stdfs::directory_iterator()), 1);

    // A link to nothing yet makes its target; links in a circle are refused and stay.
    stdfs::create_symlink("real/made.ini", dir + "/dangling.ini");
    ASSERT_EQ(fs::Write_File_Atomic(dir + "/dangling.ini", "made"), 0);
    EXPECT_TRUE(stdfs::is_regular_file(dir + "/real/made.ini"));
    stdfs::create_symlink("loop_b", dir + "/loop_a");
    stdfs::create_symlink("loop_a", dir + "/loop_b");
    // Two links pointing at each other cannot be resolved: the write gives ELOOP, created stays
    // false and the link is left as it was.
    EXPECT_EQ(fs::Write_File_Atomic(dir + "/loop_a", "x", &created), ELOOP);
    EXPECT_FALSE(created);
    EXPECT_TRUE(stdfs::is_symlink(dir + "/loop_a"));
}

// Any name a folder takes can be written and copied to, up to the longest: the temporary name beside it
// is shortened to fit, and one a killed run left under such a name is still found and removed.
TEST(File_system, The_longest_names_a_folder_takes_are_written_and_copied_and_their_leftovers_found) {
    const std::string dir = Test_folder() + "/long";
    stdfs::create_directories(dir);
    const std::string source = dir + "/source.csv";
    std::ofstream(source) << "copied";
    const std::string two_bytes = "\xc3\xa5";  // "å"
    // The names run up to 255 bytes, some of them with two-byte UTF-8 characters where the
    // shortening falls, so a cut at a fixed byte count could land inside a character.
    const std::string names[] = {std::string(243, 'e') + ".csv", std::string(244, 'e') + ".pdf",
                                 std::string(251, 'p') + ".jpg", std::string(255, 'x'),
                                 std::string(225, 'r') + two_bytes + two_bytes + two_bytes + two_bytes + ".csv",
                                 std::string(100, 'a') + two_bytes + std::string(150, 'b')};
    for (const std::string& name : names) {
        SCOPED_TRACE(name.size());
        ASSERT_LE(name.size(), fs::Name_Max);
        const std::string file = dir + "/" + name;
        // Fitting_Path gives the temporary path a killed run would have left for this name,
        // shortened to fit; a file made there checks that the next write finds and removes it.
        const std::string leftover = fs::Fitting_Path(file, ".vtmp-k1LL3d");
        const std::string left_name = stdfs::path(leftover).filename().string();
        EXPECT_LE(left_name.size(), fs::Name_Max);
        // Cut between characters: what is kept of the name is whole UTF-8.
        EXPECT_TRUE(QString::fromStdString(left_name).toStdString() == left_name);
        std::ofstream(leftover) << "half";
        ASSERT_TRUE(stdfs::exists(leftover));
        ASSERT_EQ(fs::Write_File_Atomic(file, "written"), 0);
        EXPECT_EQ(Content(file), "written");
        EXPECT_FALSE(stdfs::exists(leftover));
        // A copy to the same long name must succeed too and leave only the target and the source
        // in the folder.
        ASSERT_EQ(fs::Copy_File(source, file, nullptr), 0);
        EXPECT_EQ(Content(file), "copied");
        std::vector<std::string> left;
        for (const auto& entry : stdfs::directory_iterator(dir)) left.push_back(entry.path().filename());
        std::sort(left.begin(), left.end());
        std::vector<std::string> expected = {name, "source.csv"};
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(left, expected);
        stdfs::remove(file);
    }
    // Two long names that begin alike keep temporary names of their own.
    const std::string a = dir + "/" + std::string(250, 'n') + "1.csv", b = dir + "/" + std::string(250, 'n') + "2.csv";
    // The names are alike for 250 bytes and differ in one character; after shortening, their
    // temporary paths must still differ.
    EXPECT_NE(fs::Fitting_Path(a, ".vtmp-XXXXXX"), fs::Fitting_Path(b, ".vtmp-XXXXXX"));
}

TEST(File_system, A_copy_reports_its_progress_by_chunk_and_replaces_the_destination_only_when_whole) {
    const std::string dir = Test_folder() + "/copy";
    stdfs::create_directories(dir);
    const std::string source = dir + "/heat.kd3", destination = dir + "/copy.kd3";
    // 2.5 million bytes of a repeating pattern, more than two chunks of 1 MiB.
    std::string bytes(2500000, '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7);
    std::ofstream(source, std::ios::binary) << bytes;
    std::ofstream(destination) << "an older copy";
    auto content = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::vector<std::pair<int64_t, int64_t>> calls;
    auto note = [&](int64_t total, int64_t copied) {
        calls.emplace_back(total, copied);
        return 0;
    };
    ASSERT_EQ(fs::Copy_File(source, destination, note), 0);
    EXPECT_EQ(content(destination), bytes);
    // Progress comes after each 1048576-byte chunk and once at the end, each call with the total
    // and the bytes copied so far.
    EXPECT_EQ(calls, (std::vector<std::pair<int64_t, int64_t>>{{2500000, 1048576}, {2500000, 2097152}, {2500000, 2500000}}));

    // Stopped by its progress routine, or failing: the destination as it was, no temporary file left.
    std::ofstream(destination) << "an older copy";
    // The routine returns non-zero once more than one chunk is copied, which stops the copy with
    // ECANCELED.
    EXPECT_EQ(fs::Copy_File(source, destination, [](int64_t, int64_t copied) { return copied > 1048576 ? 1 : 0; }),
              ECANCELED);
    int error = 0;
    With_File_Size_Limit(100000, [&] { error = fs::Copy_File(source, destination, nullptr); });
    EXPECT_EQ(error, EFBIG);
    EXPECT_EQ(fs::Copy_File(dir + "/gone.kd3", destination, nullptr), ENOENT);
    EXPECT_EQ(content(destination), "an older copy");
    // Two entries, source and destination, show no temporary file stays after any of the three
    // failures.
    EXPECT_EQ(std::distance(stdfs::directory_iterator(dir), stdfs::directory_iterator()), 2);
}

TEST(File_system, A_FIFO_or_a_device_is_no_file_to_copy) {
    const std::string dir = Test_folder() + "/special";
    stdfs::create_directories(dir);
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The FIFO first without a writer (the copy may not wait for one), then held open by one.
    int writer = -1;
    // The FIFO is tried twice, without and then with a writer, and /dev/null once as a character
    // device; each must give EINVAL and leave only the FIFO in the folder.
    for (const std::string& source : {fifo, fifo, std::string("/dev/null")}) {
        SCOPED_TRACE(source + (writer >= 0 ? " with a writer" : ""));
        // The answer may not be whatever an earlier call left in errno.
        errno = 0;
        EXPECT_EQ(fs::Copy_File(source, dir + "/copy", nullptr), EINVAL);
        EXPECT_EQ(std::distance(stdfs::directory_iterator(dir), stdfs::directory_iterator()), 1);
        // After the first round a writer holds the FIFO open with O_RDWR, which does not block on
        // a FIFO under Linux, so the second round meets a FIFO that has a writer.
        if (writer < 0) writer = ::open(fifo.c_str(), O_RDWR | O_CLOEXEC);
        ASSERT_GE(writer, 0);
    }
    ::close(writer);
}

// The check kept on disk, of header records and their journals: any change of a byte, or of the length,
// changes it, and it is the same on every machine, so a record or journal one computer wrote is read on another.
TEST(File_system, A_64_bit_check_changes_with_any_byte_or_length_and_is_the_same_everywhere) {
    const struct {
        const char* name;
        uint64_t (*check)(std::span<const uint8_t>);
        uint64_t of_the_record;
    } checks[] = {{"XXH3", fs::Check_XXH3, 0x37f6304331b8a396ull}};
    for (const auto& c : checks) {
        SCOPED_TRACE(c.name);
        // A 32016-byte record filled with a fixed pattern; its expected check is a fixed value, so
        // every machine must compute the same one.
        std::vector<uint8_t> record(32016);
        for (size_t i = 0; i < record.size(); ++i) record[i] = static_cast<uint8_t>(i * 131 + 7);
        const uint64_t whole = c.check(record);
        EXPECT_EQ(whole, c.of_the_record);
        // Flips the lowest and the highest bit of every 53rd byte, one at a time, restoring each,
        // so every change is compared with the untouched record.
        for (size_t at = 0; at < record.size(); at += 53) {
            for (uint8_t bit : {uint8_t{0x01}, uint8_t{0x80}}) {
                record[at] ^= bit;
                EXPECT_NE(c.check(record), whole) << at;
                record[at] ^= bit;
            }
        }
        // Prefixes of the record, from empty up to one byte short, must each give a check other
        // than the whole record's.
        for (size_t length : {0, 1, 7, 8, 31, 32, 33, 4096, 32009, 32015})
            EXPECT_NE(c.check(std::span(record.data(), length)), whole) << length;
        // A page left as zeros, as a cut write leaves it.
        std::fill(record.begin() + 8192, record.begin() + 12288, uint8_t{0});
        EXPECT_NE(c.check(record), whole);
    }
}

TEST(File_system, Drive_types_of_a_plain_folder_and_of_nothing) {
    // An empty path and a missing folder both give Drive_No_Root; /proc counts as fixed and
    // /dev/shm, where present, as a RAM disk.
    EXPECT_EQ(fs::Drive_Type(""), fs::Drive_No_Root);
    EXPECT_EQ(fs::Drive_Type(Test_folder() + "/none"), fs::Drive_No_Root);
    EXPECT_EQ(fs::Drive_Type("/proc"), fs::Drive_Fixed);
    if (stdfs::is_directory("/dev/shm")) {
        EXPECT_EQ(fs::Drive_Type("/dev/shm"), fs::Drive_RamDisk);
    }
}

// A fake sysfs tree: a USB stick that calls itself fixed, a card in a removable slot (a partition of
// it), and a fixed disk.
TEST(File_system, Removable_block_devices_are_told_from_fixed_ones) {
    // The sysfs root is a folder under the test folder, so the functions read this fake tree
    // rather than /sys.
    const std::string sys = Test_folder() + "/sys";
    auto disk = [&](const std::string& device, const char* removable) {
        stdfs::create_directories(sys + device);
        std::ofstream(sys + device + "/removable") << removable << "\n";
    };
    disk("/devices/pci0000:00/usb1/1-1/host6/block/sdb", "0");
    disk("/devices/platform/mmc0/block/mmcblk0", "1");
    stdfs::create_directories(sys + "/devices/platform/mmc0/block/mmcblk0/mmcblk0p1");
    disk("/devices/pci0000:00/ata1/block/sda", "0");
    stdfs::create_directories(sys + "/dev/block");
    // dev/block links named major:minor point into devices, as in sysfs; the disk under a usb path
    // is reported removable although its flag is 0, the mmc partition takes its parent disk's flag
    // of 1, and the ata disk is fixed.
    const std::pair<const char*, const char*> links[] = {
        {"8:16", "sys/devices/pci0000:00/usb1/1-1/host6/block/sdb"},
        {"179:1", "sys/devices/platform/mmc0/block/mmcblk0/mmcblk0p1"},
        {"8:0", "sys/devices/pci0000:00/ata1/block/sda"}};
    for (auto [name, target] : links) stdfs::create_symlink("../../../" + std::string(target), sys + "/dev/block/" + name);
    EXPECT_TRUE(fs::Block_Device_Removable(sys, 8, 16));
    EXPECT_TRUE(fs::Block_Device_Removable(sys, 179, 1));
    EXPECT_FALSE(fs::Block_Device_Removable(sys, 8, 0));
    // A device number with no link gives false.
    EXPECT_FALSE(fs::Block_Device_Removable(sys, 9, 9));
}

// A FUSE mount is a network drive unless its source is a disk; the disk's flags then tell.
TEST(File_system, A_disk_mounted_through_FUSE_is_no_network_drive) {
    const std::string sys = Test_folder() + "/sys";
    struct stat loop {};
    // The real /dev/loop0 is used only for its device number, which names the fake sysfs link;
    // rows that mount from it are skipped where it is missing.
    const bool has_disk = ::stat("/dev/loop0", &loop) == 0 && S_ISBLK(loop.st_mode);
    const std::string node = std::to_string(major(loop.st_rdev)) + ":" + std::to_string(minor(loop.st_rdev));
    // A disk source follows the disk's sysfs entry, removable under a usb path and fixed
    // otherwise; an sshfs source, a device that is no disk such as /dev/null, and an empty source
    // are remote.
    struct Row { const char* device; const char* removable; const char* source; int32_t expected; } rows[] = {
        {"/devices/pci0000:00/usb1/1-1/host6/block/loop0", "0", "/dev/loop0", fs::Drive_Removable},
        {"/devices/pci0000:00/ata1/block/loop0", "0", "/dev/loop0", fs::Drive_Fixed},
        {"/devices/pci0000:00/ata1/block/loop0", "0", "sshfs#user@host:/races", fs::Drive_Remote},
        {"/devices/pci0000:00/ata1/block/loop0", "0", "/dev/null", fs::Drive_Remote},
        {"/devices/pci0000:00/ata1/block/loop0", "0", "", fs::Drive_Remote},
    };
    for (const Row& r : rows) {
        if (!has_disk && std::string(r.source) == "/dev/loop0") continue;  // no block device to mount from here
        stdfs::remove_all(sys);
        stdfs::create_directories(sys + r.device);
        std::ofstream(sys + r.device + "/removable") << r.removable << "\n";
        stdfs::create_directories(sys + "/dev/block");
        stdfs::create_symlink("../.." + std::string(r.device), sys + "/dev/block/" + node);
        EXPECT_EQ(fs::Fuse_Drive_Type(r.source, sys), r.expected) << r.device << " " << r.source;
    }
}

TEST(File_system, The_mount_that_holds_a_path_names_its_source) {
    // Mount lines in /proc/mounts format, with \040 standing for a space in the mount point.
    const std::string mounts = "/dev/sda1 / ext4 rw 0 0\n"
                               "//server/share /mnt/res\\040ults cifs rw 0 0\n"
                               "nas:/export /mnt/nas nfs rw 0 0\n"
                               "nas:/other /mnt/nas nfs rw 0 0\n";
    EXPECT_EQ(fs::Mount_Source(mounts, "/mnt/res ults/day1"), "//server/share");
    // For a mount point listed twice the later line wins; /mnt/nasty is not under /mnt/nas, so
    // matching goes by whole path components and falls back to the root mount.
    EXPECT_EQ(fs::Mount_Source(mounts, "/mnt/nas"), "nas:/other");
    EXPECT_EQ(fs::Mount_Source(mounts, "/mnt/nasty"), "/dev/sda1");
    EXPECT_EQ(fs::Mount_Source("", "/x"), "");
}

TEST(File_system, The_executable_is_known) {
    EXPECT_EQ(stdfs::path(fs::Executable_Path()).filename(), "test_platform");
}

}  // namespace
