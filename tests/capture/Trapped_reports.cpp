/*
 * Installs an error reporter that stores each trapped report in the list and marks the program as
 * built while the object lives; the destructor undoes both and clears the file fault hook.
 */
#include "Trapped_reports.h"

#include "platform/vb/Error_trap.h"
#include "shell/Module_Vantorel.h"
#include "store/Binary_file.h"

Trapped_reports::Trapped_reports() {
    vb::Set_Error_Reporter([this](const std::string& description, int32_t number, int32_t, const std::string& location,
                                  const std::string&) {
        list.push_back(location + ": " + std::to_string(number) + " " + description);
    });
    // Set only after the reporter is installed, so every report the traps make is captured.
    Module_Vantorel::Is_Compiled = true;
}

Trapped_reports::~Trapped_reports() {
    Module_Vantorel::Is_Compiled = false;
    vb::Set_Error_Reporter(nullptr);
    // Also clears any fault hook a test set, so it cannot reach the next test.
    Binary_file::Set_Fault_Hook(nullptr);
}
