#pragma once
// Another program that holds a heat (a reader on a second computer, a program that stopped while it stored) for
// as long as the test likes: it lets go when the test tells it, never after a time of its own. It is forked
// before the console starts its camera, since a fork copies no thread.
#include "store/cls_VideoFile_handler.h"

#include <functional>
#include <string>
#include <sys/types.h>

class Holding_program {
public:
    // How it holds the heat: as a program of this kind in one action, keeping every other program out; as a reader
    // beside other readers; or with a lock of its own process, which the system names (a program of another kind).
    enum class Kind { exclusive, reader, process };
    // `while_held`, where given, runs in an exclusive one once it holds the heat, on the heat it opened (a result it
    // stores there): true when it did its part.
    explicit Holding_program(Kind kind = Kind::exclusive, std::function<bool(cls_VideoFile_handler&)> while_held = {});
    // One still holding (a test that stopped early) is ended.
    ~Holding_program();
    Holding_program(const Holding_program&) = delete;
    Holding_program& operator=(const Holding_program&) = delete;

    // Gives it the heat's path; returns once it holds the heat: true when it does, its part done.
    bool Hold(const std::string& path);
    // Tells it to let go; returns once it has ended.
    void Let_Go();

private:
    int path_[2] = {-1, -1};
    int held_[2] = {-1, -1};
    int go_[2] = {-1, -1};
    pid_t pid_ = -1;
};
