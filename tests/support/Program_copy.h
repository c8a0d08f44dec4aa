#pragma once
// The running test program under a second path in a folder of the test's own. A step that writes in the
// program's folder (the folder of the program's own file) is run from there by one of the program's tests, so
// that it writes in the test's folder and not beside the built program, where an ordinary account may not
// write and where tests run side by side would share the file.
#include <string>

class Program_copy {
public:
    // The program's file linked into `folder`, or copied where a link cannot be made (another file system, a
    // file of another account's); raises std::runtime_error, which fails the test, where neither can be made.
    explicit Program_copy(const std::string& folder);
    Program_copy(const Program_copy&) = delete;
    Program_copy& operator=(const Program_copy&) = delete;

    // Runs the program's test `name` ("Suite.DISABLED_Step": a step that ordinary runs leave out) from the
    // second path, in a process of its own, and answers its exit code (0: it passed; 128 + n: signal n).
    int Run(const std::string& name) const;

private:
    std::string path_;
};
