/*
 * Watches a serial port's modem lines from a Qt thread of its own. A precise timer calls Poll
 * every Poll_Interval_ms; Poll opens the port when it is closed, reads the lines, maps the wired
 * lines to inputs and turns an opening, a loss and each changed input into an event. Each event is
 * queued to home_, where Apply updates the state the getters read and raises the listener events;
 * a change is also raised at once on the polling thread through Raise_Input_Read. open_, timer_,
 * read_ and polls_to_reopen_ are used on the polling thread; fault_ is shared under fault_guard_.
 */
#include "Serial_board.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <charconv>

namespace controlbox {

// Only a whole text of decimal digits that fits a non-negative int32 counts: "123" gives 123,
// while "12a", "-5" and "" give 0.
int32_t Serial_From_Text(const std::string& text) {
    int32_t value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && !text.empty() && value >= 0 ? value : 0;
}

Serial_board::Serial_board(std::unique_ptr<Modem_port> port) : port_(std::move(port)) {}

// The timer is deleted and the port closed on the polling thread, and the destructor waits for
// that before stopping the thread; a board that was never opened has nothing to stop.
Serial_board::~Serial_board() {
    if (!thread_) return;
    QMetaObject::invokeMethod(
        poller_.get(),
        [this] {
            delete timer_;
            timer_ = nullptr;
            if (!open_) return;
            // The output is switched off before the port closes.
            port_->Set_DTR(false);
            port_->Close();
            open_ = false;
        },
        Qt::BlockingQueuedConnection);
    thread_->quit();
    thread_->wait();
}

// An attached board tells only the opener, and does so directly. The thread and its poller are
// made on the first Open only.
void Serial_board::Open(Listener* opener) {
    if (attached_) {
        opener->Board_Attached();
        return;
    }
    if (!thread_) {
        thread_ = std::make_unique<QThread>();
        thread_->setObjectName("Control box");
        poller_ = std::make_unique<QObject>();
        poller_->moveToThread(thread_.get());
        thread_->start();
    }
    QMetaObject::invokeMethod(
        poller_.get(),
        [this] {
            if (!timer_) {
                timer_ = new QTimer(poller_.get());
                timer_->setTimerType(Qt::PreciseTimer);
                timer_->setInterval(Poll_Interval_ms);
                QObject::connect(timer_, &QTimer::timeout, poller_.get(), [this] { Poll(); });
                timer_->start();
            }
            // Zeroing the back-off makes this Poll try the port at once.
            polls_to_reopen_ = 0;
            Poll();
        },
        Qt::BlockingQueuedConnection);
    // What that look found is heard before Open returns.
    QCoreApplication::sendPostedEvents(&home_, QEvent::MetaCall);
}

// The port's own error text, or a generic reason when it has none.
std::string Serial_board::Reason() const {
    const std::string text = port_->Error_Text();
    return text.empty() ? "the port does not answer" : text;
}

std::string Serial_board::Fault() const {
    std::lock_guard lock(fault_guard_);
    return fault_;
}

bool Serial_board::Input(int32_t index) const {
    // Every input reads off while the board is not attached.
    return attached_ && index >= 0 && index < Inputs && inputs_[static_cast<size_t>(index)];
}

// Only output 0, the DTR line, exists. dtr_ changes at once, but the port is written later on the
// polling thread and only if still open, so true does not mean the line has switched.
bool Serial_board::Set_Output(int32_t index, bool state) {
    if (index != 0 || !attached_) return false;
    dtr_ = state;
    QMetaObject::invokeMethod(
        poller_.get(),
        [this, state] {
            if (open_) port_->Set_DTR(state);
        },
        Qt::QueuedConnection);
    return true;
}

void Serial_board::Poll() {
    const auto fault = [this](const std::string& text) {
        std::lock_guard lock(fault_guard_);
        fault_ = text;
    };
    if (!open_) {
        // Back-off after a failed open or a lost port: with Reopen_Polls at 3, the port is tried
        // again on the fourth poll after the failure.
        if (polls_to_reopen_ > 0) {
            --polls_to_reopen_;
            return;
        }
        polls_to_reopen_ = Reopen_Polls;
        if (!port_->Open()) return fault(Reason());
        const std::optional<uint32_t> lines = port_->Lines();
        // A port that opens but whose lines cannot be read is closed again and counts as not
        // there.
        if (!lines) {
            fault(Reason());
            port_->Close();
            return;
        }
        fault({});
        // The state found at attach is where changes count from; it is no change itself.
        Event attach;
        attach.kind = Event::attach;
        // Each wire maps one line bit to one input; inputs with no wire stay off.
        for (const Wire& w : Wiring) attach.inputs[static_cast<size_t>(w.input)] = (*lines & w.line) != 0;
        attach.serial = Serial_From_Text(port_->Serial_Number_Text());
        // The output starts off at every attach, matching dtr_ in Apply.
        port_->Set_DTR(false);
        read_ = attach.inputs;
        open_ = true;
        return Post(attach);
    }
    const std::optional<uint32_t> lines = port_->Lines();
    // The moment is taken right after the read, so queue delays do not move it.
    const sys::Moment at = sys::Moment_Now();
    // A port lost while open raises a detach and starts the back-off.
    if (!lines) {
        fault(Reason());
        port_->Close();
        open_ = false;
        polls_to_reopen_ = Reopen_Polls;
        Event detach;
        detach.kind = Event::detach;
        return Post(detach);
    }
    std::array<bool, Inputs> now{};
    for (const Wire& w : Wiring) now[static_cast<size_t>(w.input)] = (*lines & w.line) != 0;
    for (int32_t i = 0; i < Inputs; ++i) {
        const size_t s = static_cast<size_t>(i);
        // Only changed inputs count. Each change is raised on this thread before it is queued, so
        // Board_Input_Read comes before Board_Input_Changed.
        if (now[s] == read_[s]) continue;
        read_[s] = now[s];
        Raise_Input_Read(i, now[s], at);
        Post({Event::change, i, now[s], at, 0, {}});
    }
}

void Serial_board::Post(const Event& event) {
    // Queued calls run on home_'s thread in the order they were posted.
    QMetaObject::invokeMethod(&home_, [this, event] { Apply(event); }, Qt::QueuedConnection);
}

void Serial_board::Apply(const Event& event) {
    switch (event.kind) {
    case Event::attach:
        inputs_ = event.inputs;
        serial_ = event.serial;
        dtr_ = false;
        attached_ = true;
        Raise_Attached();
        break;
    case Event::detach:
        attached_ = false;
        dtr_ = false;
        // After a detach every input reads off until the next attach brings the lines again.
        inputs_ = {};
        Raise_Detached();
        break;
    case Event::change:
        inputs_[static_cast<size_t>(event.index)] = event.state;
        Raise_Input_Changed(event.index, event.state, event.at);
        break;
    }
}

}  // namespace controlbox
