/*
 * Checks that each program-wide command calls the function installed for it, and raises error 91
 * naming the command when its slot is empty. Each Command row pairs a free function with its name
 * and a pointer to its slot in Commands, so one loop can fill, call and check every command.
 * Install replaces the whole table, and the last test installs an empty one for the tests after
 * it.
 */
#include "Test_errors.h"
#include "platform/vb/Program_state.h"
#include "shell/Program_commands.h"

#include <gtest/gtest.h>
#include <string>

namespace {

struct Command {
    const char* name;
    void (*call)();
    // Pointer to the std::function member; "filled.*c.slot" reaches that command's slot in any
    // Commands value.
    std::function<void()> Program_commands::Commands::*slot;
};

const Command commands[] = {
    {"Vantorel_Initialization", &Program_commands::Vantorel_Initialization,
     &Program_commands::Commands::Vantorel_Initialization},
    {"Vantorel_exit", &Program_commands::Vantorel_exit, &Program_commands::Commands::Vantorel_exit},
    {"Stop_All_Captures", &Program_commands::Stop_All_Captures, &Program_commands::Commands::Stop_All_Captures},
    {"Emergency_Stop", &Program_commands::Emergency_Stop, &Program_commands::Commands::Emergency_Stop},
    {"Do_about", &Program_commands::Do_about, &Program_commands::Commands::Do_about},
};

// A command not filled in, or one a program reset forgot (a new process has none), raises 91 naming it.
TEST(Program_commands, A_command_not_filled_in_raises_91_naming_it) {
    for (const bool reset : {false, true}) {
        SCOPED_TRACE(reset ? "reset" : "not filled in");
        Program_commands::Commands filled;
        for (const Command& c : commands) filled.*c.slot = [] {};
        // In the reset round every slot is filled, then Reset_Program_State must empty them all
        // again.
        Program_commands::Install(reset ? filled : Program_commands::Commands{});
        if (reset) vb::Reset_Program_State();
        for (const Command& c : commands) {
            try {
                c.call();
                ADD_FAILURE() << c.name << " raised nothing";
            } catch (const VbError& e) {
                EXPECT_EQ(e.Number(), 91) << c.name;
                EXPECT_NE(e.Description().find(c.name), std::string::npos) << e.Description();
            }
        }
    }
}

TEST(Program_commands, Each_command_runs_only_what_was_filled_in_for_it) {
    for (const Command& filled : commands) {
        std::string ran;
        Program_commands::Commands installed;
        // Only this one slot is filled, so every other command must still raise 91.
        installed.*filled.slot = [&] { ran += filled.name; };
        Program_commands::Install(installed);
        for (const Command& c : commands)
            EXPECT_EQ(Error_Of(c.call), &c == &filled ? 0 : 91) << filled.name << " / " << c.name;
        // Exactly one name: the filled command ran once and no other command ran it.
        EXPECT_EQ(ran, filled.name);
    }
    Program_commands::Install({});
}

}  // namespace
