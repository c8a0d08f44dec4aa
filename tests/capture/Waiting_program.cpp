#include "Waiting_program.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

Waiting_program::Waiting_program(std::function<bool(const std::string& path)> part) {
    if (pipe(path_) != 0 || pipe(done_) != 0) return;
    pid_ = fork();
    if (pid_ != 0) {
        // Only the other program writes its answer: one that ended without it is then the pipe's end.
        close(done_[1]);
        done_[1] = -1;
        return;
    }
    char name[4096] = {};
    const ssize_t length = read(path_[0], name, sizeof name - 1);
    bool done = false;
    try {
        done = length > 0 && part(std::string(name, static_cast<size_t>(length)));
    } catch (...) {
    }
    const char byte = done ? 1 : 0;
    _exit(write(done_[1], &byte, 1) == 1 && done ? 0 : 1);
}

Waiting_program::~Waiting_program() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int fd : {path_[0], path_[1], done_[0], done_[1]})
        if (fd >= 0) close(fd);
}

bool Waiting_program::Run_At(const std::string& path) {
    if (pid_ <= 0) return false;
    char byte = 0;
    const bool answered = write(path_[1], path.data(), path.size()) == static_cast<ssize_t>(path.size()) &&
                          read(done_[0], &byte, 1) == 1;
    int status = 0;
    const bool ended = waitpid(pid_, &status, 0) == pid_;
    pid_ = 0;
    return answered && ended && WIFEXITED(status) && WEXITSTATUS(status) == 0 && byte == 1;
}
