#include "Heat_file_work.h"

#include <QMetaObject>
#include <QObject>

Heat_file_work::Heat_file_work(QObject& window, int steps) : window_(window), running_(static_cast<size_t>(steps)) {}

Heat_file_work::~Heat_file_work() {
    for (const std::shared_ptr<Running>& run : running_)
        if (run && run->thread.joinable()) run->thread.join();
}

bool Heat_file_work::Busy(int slot) const { return running_.at(static_cast<size_t>(slot)) != nullptr; }

std::string Heat_file_work::Holder(int slot) const {
    const std::shared_ptr<Running>& run = running_.at(static_cast<size_t>(slot));
    if (!run) return {};
    std::lock_guard lock(run->guard);
    return run->holder;
}

bool Heat_file_work::Run(int slot, Step step, End end) {
    auto run = std::make_shared<Running>();
    run->end = std::move(end);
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
        bool end_later = false;
        {
            std::lock_guard lock(run->guard);
            run->outcome.said = std::move(said);
            run->outcome.failure = failure;
            run->done = true;
            end_later = run->end_later;
        }
        run->changed.notify_all();
        if (end_later)
            QMetaObject::invokeMethod(&window_, [this, slot, run] { Finish(slot, run); }, Qt::QueuedConnection);
    });
    {
        std::unique_lock lock(run->guard);
        run->changed.wait(lock, [&] { return run->done || run->waiting; });
        if (!run->done) {
            run->end_later = true;
            run->outcome.waited = true;
            return false;
        }
    }
    Finish(slot, run);
    return true;
}

void Heat_file_work::Waiting(int slot, const std::string& holder) {
    const std::shared_ptr<Running> run = running_.at(static_cast<size_t>(slot));
    if (!run) return;
    {
        std::lock_guard lock(run->guard);
        run->waiting = true;
        run->holder = holder;
    }
    run->changed.notify_all();
}

void Heat_file_work::Finish(int slot, const std::shared_ptr<Running>& run) {
    if (run->thread.joinable()) run->thread.join();
    std::shared_ptr<Running>& current = running_.at(static_cast<size_t>(slot));
    if (current == run) current.reset();
    if (run->end_handled) return;
    run->end_handled = true;
    run->end(run->outcome);
}

void Heat_file_work::Finish_All() {
    for (size_t slot = 0; slot < running_.size(); ++slot)
        if (const std::shared_ptr<Running> run = running_[slot]) Finish(static_cast<int>(slot), run);
}
