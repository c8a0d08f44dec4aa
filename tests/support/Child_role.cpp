#include "Child_role.h"

#include "Test_dialogs.h"
#include "platform/ui/Application.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <spawn.h>
#include <stdexcept>
#include <unistd.h>

extern char** environ;

namespace {

// The first argument of a test program started as a role; then the role's name, the number of carried values,
// each value's name and text, and the role's own arguments.
constexpr const char* Role_Option = "--vantorel-child-role";

std::map<std::string, Child_role_body>& Roles() {
    static std::map<std::string, Child_role_body> roles;
    return roles;
}

struct Carried {
    std::function<std::string()> save;
    std::function<void(const std::string&)> load;
};

std::map<std::string, Carried>& Carried_Values() {
    static std::map<std::string, Carried> values;
    return values;
}

// Registered twice, one name would play one of two bodies or carry one of two values.
void Unique_Name(bool added, const char* what, const char* name) {
    if (added) return;
    std::fprintf(stderr, "two %s are named %s\n", what, name);
    std::abort();
}

int Played(int argc, char** argv) {
    const auto role = Roles().find(argv[2]);
    if (role == Roles().end()) throw std::runtime_error("no such role");
    int at = 4;
    const int carried = std::stoi(argv[3]);
    if (carried < 0 || at + 2 * carried > argc) throw std::runtime_error("its carried values are cut short");
    // The application object, offscreen as the test program's, and the dialog service a test starts with; then the
    // values the test program held.
    static int app_argc = 1;
    static ui::Application app(app_argc, argv);
    ui::Set_Dialog_Service(&Test_dialogs::Instance());
    for (int n = 0; n < carried; ++n, at += 2) {
        const auto value = Carried_Values().find(argv[at]);
        if (value == Carried_Values().end()) throw std::runtime_error(std::string("no such carried value: ") + argv[at]);
        value->second.load(argv[at + 1]);
    }
    return role->second(std::vector<std::string>(argv + at, argv + argc));
}

}  // namespace

bool Add_Child_Role(const char* name, Child_role_body body) {
    Unique_Name(Roles().emplace(name, body).second, "child roles", name);
    return true;
}

bool Carry_To_Child_Roles(const char* name, std::function<std::string()> save,
                          std::function<void(const std::string&)> load) {
    Unique_Name(Carried_Values().emplace(name, Carried{std::move(save), std::move(load)}).second, "carried values", name);
    return true;
}

pid_t Start_Child_Role(const std::string& name, const std::vector<std::string>& args, const std::vector<int>& given) {
    std::vector<std::string> words{program_invocation_name, Role_Option, name, std::to_string(Carried_Values().size())};
    for (const auto& [value_name, value] : Carried_Values()) {
        words.push_back(value_name);
        words.push_back(value.save());
    }
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    // The child is made without a fork's copy of the other threads' locks and runs nothing of this program's
    // before it starts the program afresh; a descriptor put onto itself loses its close-on-exec there alone.
    posix_spawn_file_actions_t actions;
    if (posix_spawn_file_actions_init(&actions) != 0) return -1;
    int error = 0;
    for (int fd : given)
        if (error == 0) error = posix_spawn_file_actions_adddup2(&actions, fd, fd);
    pid_t child = -1;
    if (error == 0) error = posix_spawn(&child, "/proc/self/exe", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return error == 0 ? child : -1;
}

void Play_Child_Role(int argc, char** argv) {
    if (argc < 4 || std::strcmp(argv[1], Role_Option) != 0) return;
    int code = 99;
    try {
        code = Played(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "the child role %s failed: %s\n", argv[2], e.what());
    }
    // As the forked children did: no exit handlers, no leak check of a program that stops in the middle of its work.
    std::fflush(nullptr);
    _exit(code);
}

pid_t Fork_Alone() {
    size_t threads = 0;
    for ([[maybe_unused]] const auto& task : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    if (threads != 1)
        throw std::runtime_error("the test program runs " + std::to_string(threads - 1) +
                                 " other thread(s): a child forked now may wait for good for a lock one of them held; "
                                 "start it as a child role instead");
    return fork();
}
