#include "Child_role.h"
#include "Folder_for_every_account.h"
#include "Ordinary_user.h"
#include "Signal_pipe.h"
#include "Test_dialogs.h"
#include "platform/sys/Instance_lock.h"

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Result = sys::Instance_lock::Claim_Result;

// Another process claims the lock at args[0]: exits 0 where it is held elsewhere.
int Claims_Held_Lock(const std::vector<std::string>& args) {
    sys::Instance_lock other;
    return other.Claim(args.at(0)) == Result::Held_Elsewhere ? 0 : 1;
}

// Another process claims the lock at args[0], tells through the end args[1], and holds it until it is killed (or its
// test is gone: the end args[2] is then closed).
int Holds_Lock(const std::vector<std::string>& args) {
    const Signal_pipe claimed(-1, std::stoi(args.at(1))), until(std::stoi(args.at(2)), -1);
    sys::Instance_lock held;
    if (held.Claim(args.at(0)) != Result::Claimed) return 1;
    claimed.Give();
    until.Take();
    return 0;
}

// A process with an ordinary user's rights claims the lock at args[0]: exits 0 where that cannot be, for want of
// the right to make it.
int Claims_Without_Rights(const std::vector<std::string>& args) {
    if (!Become_Ordinary_User()) return 2;
    sys::Instance_lock lock;
    if (lock.Claim(args.at(0)) != Result::Not_Possible) return 3;
    return lock.Error() == EACCES ? 0 : 4;
}

[[maybe_unused]] const bool roles_added = Add_Child_Role("claims a held instance lock", Claims_Held_Lock) &&
                                          Add_Child_Role("holds the instance lock", Holds_Lock) &&
                                          Add_Child_Role("claims an instance lock without rights", Claims_Without_Rights);

TEST(Instance_lock, One_holder_at_a_time_until_it_ends) {
    const std::string path = Test_folder() + "/vantorel.lock";
    auto first = std::make_unique<sys::Instance_lock>();
    ASSERT_EQ(first->Claim(path), Result::Claimed);
    EXPECT_EQ(first->Claim(path), Result::Claimed);  // held already
    sys::Instance_lock second;
    EXPECT_EQ(second.Claim(path), Result::Held_Elsewhere);

    // Another process is refused as well.
    const pid_t child = Start_Child_Role("claims a held instance lock", {path});
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    first.reset();
    EXPECT_EQ(second.Claim(path), Result::Claimed);
}

TEST(Instance_lock, A_holder_that_was_killed_blocks_no_start) {
    const std::string path = Test_folder() + "/vantorel.lock";
    Signal_pipe claimed, until;
    const pid_t child = Start_Child_Role("holds the instance lock",
                                         {path, std::to_string(claimed.fd[1]), std::to_string(until.fd[0])},
                                         {claimed.fd[1], until.fd[0]});
    ASSERT_GT(child, 0);
    const bool held_there = claimed.Take();
    if (!held_there) waitpid(child, nullptr, 0);
    ASSERT_TRUE(held_there);
    sys::Instance_lock mine;
    EXPECT_EQ(mine.Claim(path), Result::Held_Elsewhere);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    EXPECT_TRUE(std::filesystem::exists(path));  // the file stays behind; its lock does not
    EXPECT_EQ(mine.Claim(path), Result::Claimed);
}

TEST(Instance_lock, A_lock_that_cannot_be_made_says_why) {
    struct Case {
        std::string path;
        int error;
    } cases[] = {
        {Test_folder() + "/missing/vantorel.lock", ENOENT},
        {Test_folder() + "/a folder", EISDIR},
    };
    std::filesystem::create_directory(Test_folder() + "/a folder");
    for (const Case& c : cases) {
        sys::Instance_lock lock;
        EXPECT_EQ(lock.Claim(c.path), Result::Not_Possible) << c.path;
        EXPECT_EQ(lock.Error(), c.error) << c.path;
    }
}

// A folder that refuses new files is named as the reason, not the lock file it could not make. The claim
// runs in a child without root's rights, so the folder's permissions hold.
TEST(Instance_lock, A_read_only_folder_is_named_as_the_reason) {
    const Folder_for_every_account shared;
    const std::string folder = shared.Path() + "/read-only";
    ASSERT_EQ(mkdir(folder.c_str(), 0555), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const pid_t child = Start_Child_Role("claims an instance lock without rights", {folder + "/vantorel.lock"});
    ASSERT_GT(child, 0);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
