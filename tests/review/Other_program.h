#pragma once
// A second program on one heat (a second account, a second computer on a shared folder), played by a child
// role of the test program (Child_role.h).
#include "Carried_program_values.h"
#include "Child_role.h"
#include "Ordinary_user.h"
#include "Signal_pipe.h"
#include "review/Module_Vantorel_results.h"
#include "store/Binary_file.h"
#include "store/Kd3_format.h"
#include "store/cls_VideoFile_handler.h"

#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

inline int Exit_Status(pid_t child) {
    int status = 0;
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The role of Other_Program_Stores: the heat's path, the lane, the time and the goal field.
inline int Other_Program_Storing(const std::vector<std::string>& args) {
    cls_VideoFile_handler store;
    store.File_name(args.at(0));
    store.Open_RGB_File();
    const bool stored = Module_Vantorel::Attach_Result(store, static_cast<int16_t>(std::stoi(args.at(1))), 0, false,
                                                       std::stoi(args.at(2)), std::stoi(args.at(3)), 10) ==
                        Module_Vantorel::Attach_Outcome::Stored;
    store.Close_File();
    return stored ? 0 : 1;
}

// The role of Other_Program_Holds: the heat's path, then the ends of `held` and `release` it was given.
inline int Other_Program_Holding(const std::vector<std::string>& args) {
    const Signal_pipe held(-1, std::stoi(args.at(1))), release(std::stoi(args.at(2)), -1);
    Binary_file heat;
    heat.Open(args.at(0), Binary_file::Mode::read_write);
    if (!Become_User(1002) || heat.Lock(0, kd3::Header_Length, true, false) != 0) return 1;
    held.Give();
    return release.Take() ? 0 : 2;
}

[[maybe_unused]] inline const bool other_program_roles_added =
    Add_Child_Role("other program stores", Other_Program_Storing) && Add_Child_Role("other program holds", Other_Program_Holding);

// The other program opens the heat at `path`, gives `lane` the time `time` at goal field `field`, and ends;
// true when it stored the result.
inline bool Other_Program_Stores(const std::string& path, int16_t lane, int32_t time, int32_t field) {
    const pid_t other = Start_Child_Role("other program stores", {path, std::to_string(lane), std::to_string(time),
                                                                  std::to_string(field)});
    return Exit_Status(other) == 0;
}

// The other program, of another account, holds the heat's header record at `path` locked for writing, as a store
// of its own does while it rewrites the record, from `held` on until the test gives `release`; it exits 0 then.
// It opens the heat before it takes the account's rights, so the heat's folder need not be one that account
// may enter.
inline pid_t Other_Program_Holds(const std::string& path, const Signal_pipe& held, const Signal_pipe& release) {
    return Start_Child_Role("other program holds", {path, std::to_string(held.fd[1]), std::to_string(release.fd[0])},
                            {held.fd[1], release.fd[0]});
}
