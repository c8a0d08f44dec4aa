#pragma once
// A failure that would repeat with every write to the same place (a full or read-only folder, a log
// that cannot be opened) is told once per place and error; a success there ends the silence.
// Nothing that waits for the operator may run while a step holds something other programs wait for (a
// heat's header lock): a notice told inside such a step is shown once the step is over.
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

// Shows the message box now, or, inside a Held_step of this thread, when the outermost one ends.
void Tell(const std::string& prompt, int32_t buttons);

// A step that others wait for. Its notices come after it, in the order told; a step within a step is
// part of it.
class Held_step {
public:
    Held_step();
    ~Held_step();
    Held_step(const Held_step&) = delete;
    Held_step& operator=(const Held_step&) = delete;
};

}  // namespace Failure_notices
