#include "Failure_notices.h"

#include "platform/ui/Dialog_service.h"
#include "platform/vb/Program_state.h"

#include <map>
#include <mutex>
#include <set>
#include <utility>
#include <vector>

namespace Failure_notices {

namespace {

// Logs are also written from the capture worker.
std::mutex guard;
std::map<std::string, int32_t> told;  // place: the error last told for it
std::set<std::string> told_folders;

[[maybe_unused]] const bool state_reset = vb::On_Program_Reset([] {
    std::lock_guard lock(guard);
    told.clear();
    told_folders.clear();
});

// Per thread: a step held on the capture worker does not hold back the window's notices.
struct Pending {
    std::string prompt;
    int32_t buttons;
};
thread_local int held_steps = 0;
thread_local std::vector<Pending> pending;

bool In_Told_Folder(const std::string& place) {
    for (const std::string& folder : told_folders)
        if (place.size() > folder.size() && place.compare(0, folder.size(), folder) == 0 && place[folder.size()] == '/')
            return true;
    return false;
}

}  // namespace

bool First(const std::string& place, int32_t error) {
    std::lock_guard lock(guard);
    if (In_Told_Folder(place)) return false;
    auto [at, inserted] = told.try_emplace(place, error);
    if (inserted) return true;
    if (at->second == error) return false;
    at->second = error;
    return true;
}

void Succeeded(const std::string& place) {
    std::lock_guard lock(guard);
    told.erase(place);
}

void Told_For_Folder(const std::string& folder) {
    std::lock_guard lock(guard);
    told_folders.insert(folder);
}

void Tell(const std::string& prompt, int32_t buttons) {
    if (held_steps > 0) pending.push_back({prompt, buttons});
    else ui::MsgBox(prompt, buttons);
}

Held_step::Held_step() { ++held_steps; }

Held_step::~Held_step() {
    if (--held_steps > 0) return;
    for (const Pending& notice : std::exchange(pending, {})) {
        // Nothing may escape a destructor; a notice that cannot be shown is lost, not the step's outcome.
        try {
            ui::MsgBox(notice.prompt, notice.buttons);
        } catch (...) {
        }
    }
}

}  // namespace Failure_notices
