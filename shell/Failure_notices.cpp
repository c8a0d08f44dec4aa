#include "Failure_notices.h"

#include "platform/vb/Program_state.h"

#include <map>
#include <mutex>
#include <set>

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

}  // namespace Failure_notices
