#pragma once
// A second program on one heat (a second account, a second computer on a shared folder), played by a child
// process of the test.
#include "Ordinary_user.h"
#include "Signal_pipe.h"
#include "review/Module_Vantorel_results.h"
#include "store/Binary_file.h"
#include "store/Kd3_format.h"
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

// The other program, of another account, holds the heat's header record at `path` locked for writing, as a store
// of its own does while it rewrites the record, from `held` on until the test gives `release`; it exits 0 then.
// It opens the heat before it takes the account's rights, so the heat's folder need not be one that account
// may enter.
inline pid_t Other_Program_Holds(const std::string& path, const Signal_pipe& held, const Signal_pipe& release) {
    const pid_t other = fork();
    if (other == 0) {
        Binary_file heat;
        heat.Open(path, Binary_file::Mode::read_write);
        if (!Become_User(1002) || heat.Lock(0, kd3::Header_Length, true, false) != 0) _exit(1);
        held.Give();
        _exit(release.Take() ? 0 : 2);
    }
    return other;
}

inline int Exit_Status(pid_t child) {
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
