/*
 * Runs each slot's step on a thread of its own, with the step's state in a shared Running record
 * held by the slot, the thread and the queued end. The thread fills the record's outcome under its
 * mutex, then queues Finish on the window's event loop. Finish joins the thread, clears the slot
 * if it still holds that record, and calls the end. Waiting marks the record once and queues
 * Began_Waiting, which is heard only while the slot still holds the record. Wait_All joins and
 * clears every slot.
 */
#include "Heat_file_work.h"

#include <QMetaObject>
#include <QObject>

Heat_file_work::Heat_file_work(QObject& window, int steps) : window_(window), running_(static_cast<size_t>(steps)) {}

Heat_file_work::~Heat_file_work() { Wait_All(); }

void Heat_file_work::Wait_All() {
    for (std::shared_ptr<Running>& run : running_) {
        if (run && run->thread.joinable()) run->thread.join();
        run.reset();
    }
}

bool Heat_file_work::Busy(int slot) const { return running_.at(static_cast<size_t>(slot)) != nullptr; }

bool Heat_file_work::Waits_For_Another_Program(int slot) const {
    const std::shared_ptr<Running>& run = running_.at(static_cast<size_t>(slot));
    if (!run) return false;
    std::lock_guard lock(run->guard);
    return run->waiting;
}

std::string Heat_file_work::Holder(int slot) const {
    const std::shared_ptr<Running>& run = running_.at(static_cast<size_t>(slot));
    if (!run) return {};
    std::lock_guard lock(run->guard);
    return run->holder;
}

void Heat_file_work::Run(int slot, Step step, End end) {
    auto run = std::make_shared<Running>();
    run->end = std::move(end);
    // The slot holds the record before the thread starts, so a Waiting call from the step finds
    // it.
    running_.at(static_cast<size_t>(slot)) = run;
    run->thread = std::thread([this, slot, run, step = std::move(step)] {
        auto said = std::make_unique<Held_messages>();
        std::exception_ptr failure;
        try {
            step();
        } catch (...) {
            failure = std::current_exception();
        }
        said->Stop_Holding();
        {
            std::lock_guard lock(run->guard);
            run->outcome.said = std::move(said);
            run->outcome.failure = failure;
            run->outcome.waited = run->waiting;
        }
        QMetaObject::invokeMethod(&window_, [this, slot, run] { Finish(slot, run); }, Qt::QueuedConnection);
    });
}

void Heat_file_work::Waiting(int slot, const std::string& holder) {
    const std::shared_ptr<Running> run = running_.at(static_cast<size_t>(slot));
    if (!run) return;
    {
        std::lock_guard lock(run->guard);
        // A second call for the same step returns here, so Began_Waiting is queued at most once
        // per step.
        if (run->waiting) return;
        run->waiting = true;
        run->holder = holder;
    }
    QMetaObject::invokeMethod(
        &window_,
        [this, slot, run] {
            if (running_.at(static_cast<size_t>(slot)) == run && Began_Waiting) Began_Waiting(slot);
        },
        Qt::QueuedConnection);
}

void Heat_file_work::Finish(int slot, const std::shared_ptr<Running>& run) {
    if (run->thread.joinable()) run->thread.join();
    std::shared_ptr<Running>& current = running_.at(static_cast<size_t>(slot));
    // Only this step's record is cleared: after Wait_All the slot may be empty or hold a later
    // run.
    if (current == run) current.reset();
    run->end(run->outcome);
}
