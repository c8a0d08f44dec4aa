#include "mTrace.h"

#include "Module_Vantorel.h"
#include "platform/fs/File_system.h"
#include "platform/sys/Sys_clock.h"
#include "platform/trace/Trace_viewer.h"
#include "platform/vb/Program_state.h"
#include "platform/vb/Vb_convert.h"

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <unistd.h>

namespace mTrace {

namespace {
trace::Viewer_channel& Trace_Window() {
    static trace::Viewer_channel channel;
    return channel;
}
std::atomic<bool> Trace_Looked_Up{false};
[[maybe_unused]] const bool state_reset = vb::On_Program_Reset([] { Trace_Looked_Up = false; });

// A candidate is the viewer when the connection to it succeeds; the connection is kept.
bool Is_Trace_Window(const std::string& candidate) { return Trace_Window().Connect(candidate); }

// 0 stops the walk at the viewer; 1 goes on with the next candidate.
int32_t Trace_Window_Enum(const std::string& candidate) { return Is_Trace_Window(candidate) ? 0 : 1; }

void Find_Trace_Window() {
    Trace_Window().Close();
    for (const std::string& candidate : trace::Viewer_Candidates())
        if (Trace_Window_Enum(candidate) == 0) break;
}

std::string Executable_Name() {
    std::string exe = fs::Executable_Path();
    return exe.empty() ? std::string("vantorel") : std::filesystem::path(exe).stem().string();
}
}  // namespace

int16_t Trace_Enabled() {
    if (!Trace_Looked_Up) {
        Find_Trace_Window();
        Trace_Looked_Up = true;
    }
    return Trace_Window().Found() ? -1 : 0;
}

int16_t Trace_Reconnect() {
    Trace_Looked_Up = false;
    return Trace_Enabled();
}

namespace detail {

std::string Number_Text(double value) { return vb::CStr(value); }
std::string Number_Text(int64_t value) { return vb::CStr(value); }

void Trace_Line(const std::string& items) {
    static const std::string exe = Executable_Name();
    sys::Local_Time t = sys::Get_Local_Time();
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d%02d%02d %02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    // The process id stands for the instance handle: one per running program.
    const std::string head = exe + (Module_Vantorel::Is_Compiled ? " C" : " I") + ": " + std::to_string(getpid()) +
                             ": " + std::to_string(gettid()) + ": " + stamp + ": ";
    // A viewer that falls behind loses the line rather than holding up the program.
    Trace_Window().Send(head + items);
}

}  // namespace detail

}  // namespace mTrace
