#pragma once
// Another program of a test (a review on a second computer, another account's program, a program of another
// kind), played by a process of the test's own. A test program runs other threads (Qt's, the camera's, the
// capture worker's, the control box's): a child forked from it has a copy of every lock they held at that moment,
// the allocator's among them, and none of the threads that would let go of it, so its first allocation may wait
// for good. Such a child is instead the test program started afresh as a role named here, which it plays in
// place of the tests.
#include <functional>
#include <string>
#include <sys/types.h>
#include <vector>

// What a role does, given the arguments it was started with: answers its exit code.
using Child_role_body = int (*)(const std::vector<std::string>& args);

// Names `body` for Start_Child_Role; answers true, so that a namespace-scope constant beside the body registers it.
bool Add_Child_Role(const char* name, Child_role_body body);

// A program-wide value a role takes over from the test program as it starts, as a fork would have copied it:
// `save` gives it as text in the test program, `load` sets it from that text in the role before its body runs.
bool Carry_To_Child_Roles(const char* name, std::function<std::string()> save,
                          std::function<void(const std::string&)> load);

// Starts the test program as the role `name` with `args` and the test program's environment (the running test's
// data and runtime folders among it). The descriptors `given` are open in it under their own numbers; of the others,
// only those opened without close-on-exec are. Answers its process id, or -1 where it cannot start.
pid_t Start_Child_Role(const std::string& name, const std::vector<std::string>& args, const std::vector<int>& given = {});

// For the test main: where the command line names a role, plays it as a test would run (the program's application
// object, the tests' dialog service) and ends the process with its exit code, without running a test.
void Play_Child_Role(int argc, char** argv);

// A fork of the test program, for a child whose work is a closure of its test's, which no role can name: only
// while the program runs no other thread, when no lock can be held by a thread the child lacks. Raises
// std::runtime_error, which fails the test, where another thread runs.
pid_t Fork_Alone();
