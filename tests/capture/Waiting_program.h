#pragma once
// Another program on a heat the console records (a review on a second computer). It is forked before the
// console starts its camera, since a fork copies no thread, waits for the heat's path, does its part in
// that heat when told, and says whether it did.
#include <functional>
#include <string>
#include <sys/types.h>

class Waiting_program {
public:
    // `part` runs in the other process with the heat's path: true when it did what it is there for.
    explicit Waiting_program(std::function<bool(const std::string& path)> part);
    // One still waiting (a test that stopped early) is ended.
    ~Waiting_program();
    Waiting_program(const Waiting_program&) = delete;
    Waiting_program& operator=(const Waiting_program&) = delete;

    // Gives it the heat's path and waits until it has ended: true when its part was done.
    bool Run_At(const std::string& path);

private:
    int path_[2] = {-1, -1};
    int done_[2] = {-1, -1};
    pid_t pid_ = -1;
};
