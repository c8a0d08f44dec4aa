#include "Holding_program.h"

#include "Carried_program_values.h"
#include "Child_role.h"
#include "store/Binary_file.h"
#include "store/Kd3_format.h"
#include "store/cls_VideoFile_handler.h"

#include <algorithm>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Part_done = std::function<bool(cls_VideoFile_handler&)>;

// Holds the heat exclusively as a program of this kind does within one action: opened, then `part` done on it.
bool Hold_Exclusively(const std::string& path, const Part_done& part, int held, int go) {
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

// The other program's whole life: it reads the heat's path from `path_in`, holds the heat as `kind` says, tells
// through `held` whether it does, and keeps it until `go` gives a byte or ends. True when it held it, its part done.
bool Hold_Until_Told(Holding_program::Kind kind, const Part_done& part, int path_in, int held, int go) {
    using Kind = Holding_program::Kind;
    char name[4096] = {};
    const ssize_t length = read(path_in, name, sizeof name - 1);
    try {
        const std::string path(name, static_cast<size_t>(std::max<ssize_t>(length, 0)));
        return length > 0 && (kind == Kind::exclusive ? Hold_Exclusively(path, part, held, go)
                              : kind == Kind::reader  ? Hold_Shared(path, held, go)
                                                      : Hold_By_Process(path, held, go));
    } catch (...) {
        return false;
    }
}

// The child role: its kind, its part (what it stores, and two numbers), then the descriptors of Hold_Until_Told.
int Holding_Role(const std::vector<std::string>& args) {
    const auto number = [&](size_t n) { return std::stoi(args.at(n)); };
    Part_done part;
    if (args.at(1) == "result")
        part = [lane = static_cast<int16_t>(number(2)), time = number(3)](cls_VideoFile_handler& store) {
            store.Heat_result(1, lane, time);
            return store.Write_XML_Header();
        };
    else if (args.at(1) == "start")
        part = [local = number(2), pc = number(3)](cls_VideoFile_handler& store) {
            store.Start_local_mill(1, local);
            store.Start_PC_mill(1, pc);
            store.Write_KD3_header();
            return true;
        };
    return Hold_Until_Told(static_cast<Holding_program::Kind>(number(0)), part, number(4), number(5), number(6)) ? 0 : 1;
}

[[maybe_unused]] const bool role_added = Add_Child_Role("holding program", Holding_Role);

// The role's arguments that name `part`.
std::vector<std::string> Part_Arguments(const Holding_program::Part& part) {
    if (const auto* result = std::get_if<Holding_program::Result>(&part))
        return {"result", std::to_string(result->lane), std::to_string(result->time)};
    if (const auto* start = std::get_if<Holding_program::Start>(&part))
        return {"start", std::to_string(start->local_mill), std::to_string(start->pc_mill)};
    return {"nothing", "0", "0"};
}

}  // namespace

Holding_program::Holding_program(Kind kind, Part while_held) {
    if (pipe2(path_, O_CLOEXEC) != 0 || pipe2(held_, O_CLOEXEC) != 0 || pipe2(go_, O_CLOEXEC) != 0) return;
    std::vector<std::string> args{std::to_string(static_cast<int>(kind))};
    for (std::string& word : Part_Arguments(while_held)) args.push_back(std::move(word));
    for (int fd : {path_[0], held_[1], go_[0]}) args.push_back(std::to_string(fd));
    pid_ = Start_Child_Role("holding program", args, {path_[0], held_[1], go_[0]});
    // Only the other program tells whether it holds the heat: one that ended without a word is then the pipe's end.
    close(held_[1]);
    held_[1] = -1;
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
