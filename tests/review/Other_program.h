#pragma once
// A second program on one heat (a second account, a second computer on a shared folder), played by a child
// process of the test.
#include "review/Module_Vantorel_results.h"
#include "store/cls_VideoFile_handler.h"

#include <string>
#include <sys/wait.h>
#include <unistd.h>

// The other program opens the heat at `path`, gives `lane` the time `time` at goal field `field`, and ends;
// true when it stored the result.
inline bool Other_Program_Stores(const std::string& path, int16_t lane, int32_t time, int32_t field) {
    const pid_t other = fork();
    if (other == 0) {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        const bool stored = Module_Vantorel::Attach_Result(store, lane, 0, false, time, field, 10) ==
                            Module_Vantorel::Attach_Outcome::Stored;
        store.Close_File();
        _exit(stored ? 0 : 1);
    }
    int status = 0;
    return other > 0 && waitpid(other, &status, 0) == other && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
