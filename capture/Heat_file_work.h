#pragma once
// The file work of the console's heat operations (a new file, a start, an abort, a capture segment's opening
// and end), each step on a thread of its own. Another program may hold a heat's file for as long as it likes:
// the step waits for it there, and neither the window nor the capture worker waits with it. The window waits
// for a step only while it works without waiting for another program; a step that begins to wait is said to
// (Run's answer), and its end comes to the window later, through its event loop. What a step says (messages,
// error reports) is held until its end is handled on the window thread.
#include "Held_messages.h"

#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class QObject;

class Heat_file_work {
public:
    // What a step leaves for the window thread.
    struct Outcome {
        std::unique_ptr<Held_messages> said;  // what it said, held
        std::exception_ptr failure;            // the error it ended with
        bool waited = false;                   // it waited for another program: its end came after Run returned
    };
    using Step = std::function<void()>;
    using End = std::function<void(Outcome&)>;

    // Ends come to the thread of `window`; one step at a time for each of `steps` slots.
    Heat_file_work(QObject& window, int steps);
    // Waits for every step; their ends are dropped.
    ~Heat_file_work();
    Heat_file_work(const Heat_file_work&) = delete;
    Heat_file_work& operator=(const Heat_file_work&) = delete;

    // Runs `step` for `slot` on a thread of its own, then `end` on the window thread: before Run returns where
    // the step ends without waiting for another program (true), else once it has ended (false). Call while the
    // slot is not Busy.
    bool Run(int slot, Step step, End end);
    bool Busy(int slot) const;
    // The program the slot's step waits for where the system names it, else "".
    std::string Holder(int slot) const;
    // The step of `slot` begins to wait for another program that holds its heat: called on the step's thread.
    void Waiting(int slot, const std::string& holder);
    // Every step ends, and each end not yet handled is handled now, on the window thread.
    void Finish_All();

private:
    struct Running {
        std::thread thread;
        mutable std::mutex guard;
        std::condition_variable changed;
        bool waiting = false;
        bool done = false;
        bool end_later = false;  // Run has returned: the step's thread hands its end to the window
        bool end_handled = false;
        std::string holder;
        Outcome outcome;
        End end;
    };
    // On the window thread: the step's thread is joined and its end handled, once.
    void Finish(int slot, const std::shared_ptr<Running>& run);

    QObject& window_;
    std::vector<std::shared_ptr<Running>> running_;
};
