#pragma once
// Waiting for an event a test needs, however busy the machine is with other work: queued calls run
// meanwhile, and the wait ends at the event, or at a bound that only a hang reaches.
#include <QCoreApplication>

#include <chrono>
#include <functional>
#include <thread>

// Far longer than any event of a test takes on a loaded machine: only a hang reaches it, and then ends as a
// failure that names its wait.
inline constexpr std::chrono::minutes Hang_Bound{5};

// Runs queued calls until `done` holds or Hang_Bound has passed; the answer is `done`'s last value.
inline bool Wait_For(const std::function<bool()>& done) {
    const auto end = std::chrono::steady_clock::now() + Hang_Bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}
