/*
 * Lets a test process that runs as root give up root's rights.
 */
#include "Ordinary_user.h"

#include <grp.h>
#include <unistd.h>

bool Become_User(uid_t id) {
    if (::geteuid() != 0) return true;
    // The groups are dropped before setuid, because after it the process may no longer change
    // them.
    return ::chdir("/") == 0 && ::setgroups(0, nullptr) == 0 && ::setgid(id) == 0 && ::setuid(id) == 0;
}

bool Become_Ordinary_User() { return Become_User(65534); }
