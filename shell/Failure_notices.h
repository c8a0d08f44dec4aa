#pragma once
// A failure that would repeat with every write to the same place (a full or read-only folder, a log
// that cannot be opened) is told once per place and error; a success there ends the silence.
#include <cstdint>
#include <string>

namespace Failure_notices {

// True when `error` at `place` is not the one last told for it: the caller tells it now.
bool First(const std::string& place, int32_t error);
// The place works again: its next failure is told.
void Succeeded(const std::string& place);
// One notice has told why nothing can be made in `folder`: no failure at a place in it is told again
// for the rest of the run.
void Told_For_Folder(const std::string& folder);

}  // namespace Failure_notices
