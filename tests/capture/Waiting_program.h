#pragma once
// Another program on a heat the console records (a review on a second computer). It is the test program started
// as a child role (Child_role.h), so it may start while the camera runs; it waits for the heat's path, does its
// part in that heat when told, and says whether it did.
#include <cstdint>
#include <string>
#include <sys/types.h>
#include <variant>

class Waiting_program {
public:
    // Its part. It gives heat 1's lane `lane` the result `time`, and the heat the comment `comment` where one is
    // given, stores them (Write_XML_Header) and closes the heat: done when they are stored.
    struct Stores_Result {
        int16_t lane;
        int32_t time;
        std::string comment = {};
    };
    // It opens the heat to store nothing, with a lock wait of 1 ms: done when the opening is refused because
    // another program holds the heat.
    struct Finds_Heat_Held {};
    using Part = std::variant<Stores_Result, Finds_Heat_Held>;
    explicit Waiting_program(Part part);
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
