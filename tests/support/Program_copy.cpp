/*
 * Puts the running test executable under a path in a given folder, as a hard link or else a copy,
 * and runs one of its tests from that path in a spawned child.
 */
#include "Program_copy.h"

#include <filesystem>
#include <spawn.h>
#include <stdexcept>
#include <sys/wait.h>
#include <vector>

extern char** environ;

Program_copy::Program_copy(const std::string& folder) {
    std::error_code ec;
    // /proc/self/exe names this executable itself.
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) throw std::runtime_error("the program's own path cannot be read: " + ec.message());
    const std::filesystem::path path = std::filesystem::path(folder) / self.filename();
    std::filesystem::create_hard_link(self, path, ec);
    if (ec) std::filesystem::copy_file(self, path, ec);
    // The copy clears ec when it succeeds, so only the copy's failure raises here.
    if (ec) throw std::runtime_error("the program cannot be put into " + folder + ": " + ec.message());
    path_ = path.string();
}

int Program_copy::Run(const std::string& name) const {
    std::string filter = "--gtest_filter=" + name;
    std::string disabled = "--gtest_also_run_disabled_tests";
    // Without the flag, a filter that names a DISABLED_ test would run nothing.
    std::vector<char*> argv{const_cast<char*>(path_.c_str()), filter.data(), disabled.data(), nullptr};
    pid_t child = 0;
    if (::posix_spawn(&child, path_.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return -1;
    int status = 0;
    if (::waitpid(child, &status, 0) != child) return -1;
    // A child killed by signal 9 answers 137; -1 means spawning or waiting failed.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}
