#pragma once
// The file work of the console's heat operations (a new file, a start, an abort, a capture segment's opening
// and end, a restore), each step on a thread of its own. The window never waits for a step: a disk however slow,
// and another program that holds a heat for as long as it likes, hold up the step alone, never the window nor the
// recording. A step's end comes to the window through its event loop; what the step said (messages, error
// reports) is held until then.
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
        bool waited = false;                   // it waited for another program that held its heat
    };
    using Step = std::function<void()>;
    using End = std::function<void(Outcome&)>;

    // Ends come to the thread of `window`; one step at a time for each of `steps` slots.
    Heat_file_work(QObject& window, int steps);
    // Waits for every step (Wait_All).
    ~Heat_file_work();
    Heat_file_work(const Heat_file_work&) = delete;
    Heat_file_work& operator=(const Heat_file_work&) = delete;

    // Runs `step` for `slot` on a thread of its own and returns at once; `end` runs on the window thread, through
    // its event loop, once the step has ended. Call while the slot is not Busy.
    void Run(int slot, Step step, End end);
    // From Run until the step's end has been handled.
    bool Busy(int slot) const;
    // Whether the slot's step waits, or waited, for another program that holds its heat, and which program where
    // the system names it ("" where not).
    bool Waits_For_Another_Program(int slot) const;
    std::string Holder(int slot) const;
    // The step of `slot` begins to wait for another program that holds its heat: called on the step's thread.
    void Waiting(int slot, const std::string& holder);
    // Heard on the window thread as a step begins to wait for another program, before its end.
    std::function<void(int slot)> Began_Waiting;
    // Waits for every step to end, on the window thread, without handling their ends: they are dropped. For a
    // window that goes without its unload: what the steps use may go after this.
    void Wait_All();

private:
    struct Running {
        std::thread thread;
        mutable std::mutex guard;
        bool waiting = false;
        std::string holder;
        Outcome outcome;
        End end;
    };
    // On the window thread: the step's thread is joined and its end handled.
    void Finish(int slot, const std::shared_ptr<Running>& run);

    QObject& window_;
    std::vector<std::shared_ptr<Running>> running_;  // the window thread's; a step reads its own while it runs
};
