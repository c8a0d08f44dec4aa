#include "Waiting_program.h"

#include "Carried_program_values.h"
#include "Child_role.h"
#include "store/Binary_file.h"
#include "store/cls_VideoFile_handler.h"

#include <chrono>
#include <csignal>
#include <functional>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using Part_done = std::function<bool(const std::string& path)>;

// The other program's whole life: it reads the heat's path from `path_in`, does `part` in that heat, and tells
// through `done` whether it did. True when it did.
bool Run_When_Told(const Part_done& part, int path_in, int done) {
    char name[4096] = {};
    const ssize_t length = read(path_in, name, sizeof name - 1);
    bool did = false;
    try {
        did = length > 0 && part(std::string(name, static_cast<size_t>(length)));
    } catch (...) {
    }
    const char byte = did ? 1 : 0;
    return write(done, &byte, 1) == 1 && did;
}

bool Store_Result(const std::string& path, int16_t lane, int32_t time, const std::string* comment) {
    cls_VideoFile_handler review;
    review.File_name(path);
    review.Open_RGB_File();
    review.Heat_result(1, lane, time);
    if (comment) review.Header().File_comment1(*comment);
    const bool stored = review.Write_XML_Header();
    review.Close_File();
    return stored;
}

bool Find_Heat_Held(const std::string& path) {
    Binary_file::Set_Lock_Wait(std::chrono::milliseconds(1));
    cls_VideoFile_handler review;
    review.File_name(path);
    review.Open_RGB_File("nothing is stored");
    return !review.File_open() && review.Header_Held_Elsewhere();
}

// The child role: its part ("result" with the lane, the time and the comment where one is given, or "held"), then
// the descriptors of Run_When_Told.
int Waiting_Role(const std::vector<std::string>& args) {
    const int path_in = std::stoi(args.at(0)), done = std::stoi(args.at(1));
    const std::string& part = args.at(2);
    if (part == "held") return Run_When_Told(Find_Heat_Held, path_in, done) ? 0 : 1;
    const auto lane = static_cast<int16_t>(std::stoi(args.at(3)));
    const int32_t time = std::stoi(args.at(4));
    const std::string* comment = args.size() > 5 ? &args[5] : nullptr;
    return Run_When_Told([&](const std::string& path) { return Store_Result(path, lane, time, comment); }, path_in, done)
               ? 0
               : 1;
}

[[maybe_unused]] const bool role_added = Add_Child_Role("waiting program", Waiting_Role);

// The role's arguments that name `part`.
std::vector<std::string> Part_Arguments(const Waiting_program::Part& part) {
    const auto* result = std::get_if<Waiting_program::Stores_Result>(&part);
    if (!result) return {"held"};
    std::vector<std::string> args{"result", std::to_string(result->lane), std::to_string(result->time)};
    if (!result->comment.empty()) args.push_back(result->comment);
    return args;
}

}  // namespace

Waiting_program::Waiting_program(Part part) {
    if (pipe2(path_, O_CLOEXEC) != 0 || pipe2(done_, O_CLOEXEC) != 0) return;
    std::vector<std::string> args{std::to_string(path_[0]), std::to_string(done_[1])};
    for (std::string& word : Part_Arguments(part)) args.push_back(std::move(word));
    pid_ = Start_Child_Role("waiting program", args, {path_[0], done_[1]});
    // Only the other program writes its answer: one that ended without it is then the pipe's end.
    close(done_[1]);
    done_[1] = -1;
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
