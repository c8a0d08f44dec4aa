#pragma once
// A test's child whose folders' permissions must hold takes an ordinary user's rights when it runs as root.
#include <sys/types.h>

// Run as root: moves to a folder every user may enter (the folder the tests were started in may be one
// only root enters), then takes the rights of user and group `id`, with no other group. Nothing as
// another user. False when a step fails.
bool Become_User(uid_t id);

// Become_User(65534), the account that owns nothing.
bool Become_Ordinary_User();
