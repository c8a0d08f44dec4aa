#pragma once
// Another program that holds a heat (a reader on a second computer, a program that stopped while it stored) for
// as long as the test likes: it lets go when the test tells it, never after a time of its own. It is the test
// program started as a child role (Child_role.h), so it may start while the camera runs.
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <variant>

class Holding_program {
public:
    // How it holds the heat: as a program of this kind in one action, keeping every other program out; as a reader
    // beside other readers; or with a lock of its own process, which the system names (a program of another kind).
    enum class Kind { exclusive, reader, process };
    // What an exclusive one stores in the heat it opened once it holds it, its part: heat 1's result `time` of lane
    // `lane` (Write_XML_Header); or heat 1's start at local and PC milliseconds (Write_KD3_header).
    struct Result {
        int16_t lane;
        int32_t time;
    };
    struct Start {
        int32_t local_mill;
        int32_t pc_mill;
    };
    using Part = std::variant<std::monostate, Result, Start>;
    explicit Holding_program(Kind kind = Kind::exclusive, Part while_held = {});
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
