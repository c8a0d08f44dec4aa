/*
 * Tests the file queries of Module_dependant, Non_dependant and fso_functions against real files
 * made in a per-test folder. The Files fixture routes every error report through
 * vb::Set_Error_Reporter into `reported`, so a test can tell a reported failure (number and
 * location) from one shown in a Test_dialogs box or thrown as VbError. Make builds sparse files of
 * any size with a chosen modification time, which lets sizes past 4 GB and date ordering be tested
 * without writing data. Two symlinks that point at each other give a path that cannot be resolved,
 * which is how these tests trigger error 75.
 */
#include "Checked_items.h"
#include "Folder_for_every_account.h"
#include "Ordinary_user.h"
#include "Test_dialogs.h"
#include "platform/sys/Sys_clock.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/VbError.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant.h"
#include "shell/Non_dependant.h"
#include "shell/fso_functions.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

namespace stdfs = std::filesystem;

// One captured report: the error number and the location string the reporter received.
struct Reported {
    int32_t number;
    std::string location;
};

class Files : public testing::Test {
protected:
    void SetUp() override {
        dir = Test_folder() + "/files";
        stdfs::create_directories(dir);
        // The reporter drops the description, line and extra arguments and keeps only number and
        // location.
        vb::Set_Error_Reporter([this](const std::string&, int32_t number, int32_t, const std::string& location,
                                      const std::string&) { reported.push_back({number, location}); });
    }
    // Clears the reporter, whose lambda holds this fixture's pointer and must not outlive it.
    void TearDown() override { vb::Set_Error_Reporter(nullptr); }

    // A file of `size` bytes (sparse) modified at the local time given.
    std::string Make(const std::string& name, int64_t size, int64_t seconds = 0) {
        std::string path = dir + "/" + name;
        // A temporary ofstream creates or truncates the file and closes it at once, before
        // resize_file sets its length.
        std::ofstream(path).flush();
        stdfs::resize_file(path, static_cast<uintmax_t>(size));
        // Zero keeps the creation time. Any other value is seconds since the epoch, carried
        // through sys_seconds onto the file clock.
        if (seconds)
            stdfs::last_write_time(path, std::chrono::file_clock::from_sys(
                                             std::chrono::sys_seconds(std::chrono::seconds(seconds))));
        return path;
    }

    std::string dir;
    std::vector<Reported> reported;
};

TEST_F(Files, FileExists_answers_for_files_only_and_reports_what_it_cannot_look_at) {
    Make("a.kd3", 10);
    // Each link names the other, so following either one loops.
    stdfs::create_symlink(dir + "/loop1", dir + "/loop2");
    stdfs::create_symlink(dir + "/loop2", dir + "/loop1");
    EXPECT_TRUE(Module_dependant::FileExists(dir + "/a.kd3"));
    EXPECT_FALSE(Module_dependant::FileExists(dir + "/b.kd3"));
    EXPECT_FALSE(Module_dependant::FileExists(dir));
    EXPECT_TRUE(Module_dependant::FolderExists(dir));
    EXPECT_FALSE(Module_dependant::FolderExists(dir + "/a.kd3"));
    // None of these plain answers shows a box.
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());

    Test_dialogs::Instance().Answer(ui::vbOK);
    // The looping link cannot be examined, so FileExists gives false and shows one box whose
    // prompt starts with error 75.
    EXPECT_FALSE(Module_dependant::FileExists(dir + "/loop1"));
    ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt.rfind("FileExists error! 75 Path/File access error", 0),
              0u);
}

// A heat in a folder this account may not enter is not gone, and asking reports nothing: its opening tells
// which right the account lacks.
TEST_F(Files, A_heat_file_this_account_may_not_reach_is_not_gone) {
    const Folder_for_every_account shared;
    const std::string reachable = shared.Path(), closed = reachable + "/closed";
    stdfs::create_directories(closed);
    std::ofstream(closed + "/a.kd3") << "0123456789";
    // The fast style forks the child at this point, so the block sees the fixture's members as
    // they are now.
    GTEST_FLAG_SET(death_test_style, "fast");
    // In the child, exit codes 6 and 8 mark a setup step that failed and 3 marks a wrong answer,
    // so the single expected code 0 covers all three checks.
    EXPECT_EXIT(
        {
            // Closed to its owner too: run as root, the child takes an ordinary account's rights; else it is the owner.
            if (::chmod(closed.c_str(), 0) != 0) std::_Exit(6);
            if (::geteuid() == 0 && !Become_Ordinary_User()) std::_Exit(8);
            const bool answers = !Module_dependant::Heat_File_Gone(closed + "/a.kd3") &&
                                 !Module_dependant::Heat_File_Gone(closed + "/b.kd3") &&
                                 Module_dependant::Heat_File_Gone(reachable + "/b.kd3");
            std::_Exit(answers && Test_dialogs::Instance().Shown_Dialogs().empty() && reported.empty() ? 0 : 3);
        },
        testing::ExitedWithCode(0), "");
    ::chmod(closed.c_str(), 0755);  // for the folder's removal
}

TEST_F(Files, Kill_File_deletes_ignores_a_missing_file_and_reports_other_failures) {
    std::string file = Make("a.kd3", 10);
    // Read-only for its owner: deletion still works, because removing a name depends on the
    // folder's rights, not the file's.
    stdfs::permissions(file, stdfs::perms::owner_read);
    Module_dependant::Kill_File(file);
    EXPECT_FALSE(stdfs::exists(file));
    // A second call on the now-missing file, and a call with an empty name, must both stay silent.
    Module_dependant::Kill_File(file);
    Module_dependant::Kill_File("");
    EXPECT_TRUE(reported.empty());

    stdfs::create_symlink(dir + "/loop1", dir + "/loop2");
    stdfs::create_symlink(dir + "/loop2", dir + "/loop1");
    // The looping link is the one case here that is expected to be reported, with 75 and
    // Kill_File's location.
    Module_dependant::Kill_File(dir + "/loop1");
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_EQ(reported[0].number, 75);
    EXPECT_EQ(reported[0].location, "Kill_File of Module Module_dependant");
}

TEST_F(Files, Get_File_Size_measures_beyond_4_GB) {
    // An empty name gives 0 without error. 5,000,000,000 bytes exceeds 4,294,967,295, so it only
    // comes back whole if the size is held in 64 bits. A missing file throws.
    EXPECT_EQ(Non_dependant::Get_File_Size(""), 0);
    EXPECT_EQ(Non_dependant::Get_File_Size(Make("big.kd3", 5'000'000'000LL)), 5'000'000'000LL);
    EXPECT_THROW(Non_dependant::Get_File_Size(dir + "/none.kd3"), VbError);
}

TEST_F(Files, Youngest_files_lists_the_large_capture_files_newest_first) {
    const int64_t older = 1577872800, newer = 1622548800, newest = 1625000000;
    // Only names ending in .kd3 in that exact case and larger than 1,048,576 bytes qualify.
    // small.kd3 drops out at exactly 1 MiB, as do .kd2, .KD3, .txt and the folder sub.kd3.
    Make("old heat.kd3", 2'000'000, older);
    Make("new heat.kd3", 1'048'577, newer);
    Make("small.kd3", 1'048'576, newest);  // not above 1 MiB
    Make("dv heat.kd2", 2'000'000, newest);
    Make("upper.KD3", 2'000'000, newest);  // the suffix is compared with its case
    Make("notes.txt", 2'000'000, newest);
    stdfs::create_directories(dir + "/sub.kd3");

    // Each entry is the local modification time in Date_Time_Text form, directly followed by the
    // name.
    auto stamp = [](int64_t s) { return sys::Date_Time_Text(sys::Local_Time_Of(s)); };
    std::vector<std::string> files = fso_functions::fso_Youngest_files(dir);
    // Two matches, newer first, and the list is still padded to six entries with empty strings.
    EXPECT_EQ(files, (std::vector<std::string>{stamp(newer) + "new heat.kd3", stamp(older) + "old heat.kd3", "", "",
                                               "", ""}));
    // The stamp takes 19 characters, so substr(19) leaves the bare name.
    EXPECT_EQ(First(files).substr(19), "new heat.kd3");  // the menu shows each from its 20th character on
}

// An empty name, a missing folder and an empty folder all give an empty vector rather than six
// blanks, and none of them reports or shows anything.
TEST_F(Files, Youngest_files_of_nothing_is_no_element) {
    stdfs::create_directories(dir + "/empty");
    EXPECT_TRUE(fso_functions::fso_Youngest_files("").empty());
    EXPECT_TRUE(fso_functions::fso_Youngest_files(dir + "/missing").empty());
    EXPECT_TRUE(fso_functions::fso_Youngest_files(dir + "/empty").empty());
    EXPECT_TRUE(reported.empty());
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
}

}  // namespace
