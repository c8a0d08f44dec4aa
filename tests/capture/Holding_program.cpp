#include "Holding_program.h"

#include "store/Binary_file.h"
#include "store/Kd3_format.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Holds the heat exclusively as a program of this kind does within one action: opened, then `part` done on it.
bool Hold_Exclusively(const std::string& path, const std::function<bool(cls_VideoFile_handler&)>& part, int held,
                      int go) {
    cls_VideoFile_handler store;
    store.File_name(path);
    cls_VideoFile_handler::Header_action action(store);
    store.Open_RGB_File();
    const char byte = store.File_open() && (!part || part(store)) ? 1 : 0;
    char answer = 0;
    return write(held, &byte, 1) == 1 && read(go, &answer, 1) >= 0 && byte == 1;
}

// Reads the heat beside other readers, as a reader's opening holds it.
bool Hold_Shared(const std::string& path, int held, int go) {
    Binary_file file;
    file.Open(path, Binary_file::Mode::read_only);
    const char byte = file.Lock(0, kd3::Header_Length, false, false) == 0 ? 1 : 0;
    char answer = 0;
    return write(held, &byte, 1) == 1 && read(go, &answer, 1) >= 0 && byte == 1;
}

// Holds the header with a record lock of this process, as a program of another kind may.
bool Hold_By_Process(const std::string& path, int held, int go) {
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    struct flock range {};
    range.l_type = F_WRLCK;
    range.l_whence = SEEK_SET;
    range.l_len = kd3::Header_Length;
    const char byte = fd >= 0 && ::fcntl(fd, F_SETLK, &range) == 0 ? 1 : 0;
    char answer = 0;
    return write(held, &byte, 1) == 1 && read(go, &answer, 1) >= 0 && byte == 1;
}

}  // namespace

Holding_program::Holding_program(Kind kind, std::function<bool(cls_VideoFile_handler&)> while_held) {
    if (pipe(path_) != 0 || pipe(held_) != 0 || pipe(go_) != 0) return;
    pid_ = fork();
    if (pid_ != 0) return;
    char name[4096] = {};
    const ssize_t length = read(path_[0], name, sizeof name - 1);
    bool done = false;
    try {
        const std::string path(name, static_cast<size_t>(std::max<ssize_t>(length, 0)));
        done = length > 0 && (kind == Kind::exclusive ? Hold_Exclusively(path, while_held, held_[1], go_[0])
                              : kind == Kind::reader  ? Hold_Shared(path, held_[1], go_[0])
                                                      : Hold_By_Process(path, held_[1], go_[0]));
    } catch (...) {
    }
    _exit(done ? 0 : 1);
}

Holding_program::~Holding_program() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    for (int* pipe_fds : {path_, held_, go_})
        for (int i = 0; i < 2; ++i)
            if (pipe_fds[i] >= 0) close(pipe_fds[i]);
}

bool Holding_program::Hold(const std::string& path) {
    if (pid_ <= 0) return false;
    char byte = 0;
    const bool given = write(path_[1], path.data(), path.size()) == static_cast<ssize_t>(path.size());
    return given && read(held_[0], &byte, 1) == 1 && byte == 1;
}

void Holding_program::Let_Go() {
    if (pid_ <= 0) return;
    const char byte = 1;
    if (write(go_[1], &byte, 1) != 1) kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}
