#include "Ordinary_user.h"

#include <unistd.h>

bool Become_Ordinary_User() {
    if (::geteuid() != 0) return true;
    return ::chdir("/") == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
}
