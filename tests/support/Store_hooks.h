#pragma once
// The store's seams are process-wide: a hook a test leaves set (an assertion that failed returned before
// the test took it away) would call into that test's locals, long gone, from a later test. Every test
// starts without them, as a new process does.
#include "platform/vb/Program_state.h"
#include "store/Binary_file.h"

[[maybe_unused]] inline const bool store_hooks_reset = vb::On_Program_Reset([] {
    Binary_file::Set_Fault_Hook(nullptr);
});
