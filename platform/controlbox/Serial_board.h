#pragma once
// A control box wired to a serial adapter: its status lines are the inputs the console uses and DTR is
// the lamp. The lines are polled (a serial port announces no line change) on a thread of the board's own,
// so a busy user-interface thread delays no look at them: each change is stamped with the moment the poll
// saw it and handed to the thread that made the board, in order. A port that cannot be opened is tried
// again every second, and one that fails detaches the box until it opens again.
//
//   CTS -> input 0 (remote start contact)   DSR -> input 1 (arming switch)
//   DCD -> input 2 (start button)           RI  -> input 5 (capture switch)
//   DTR <- output 0 (lamp)
#include "Kit_board.h"
#include "Modem_port.h"

#include <QObject>

#include <array>
#include <memory>
#include <mutex>

class QThread;
class QTimer;

namespace controlbox {

class Serial_board final : public Kit_board {
public:
    static constexpr int32_t Inputs = 6;
    static constexpr int32_t Outputs = 1;
    static constexpr int32_t Poll_Interval_ms = 10;
    static constexpr int32_t Reopen_Polls = 100;  // a second of polls between attempts to open
    // The input each status line feeds, in the order of Modem_port::Line's bits.
    struct Wire {
        Modem_port::Line line;
        int32_t input;
    };
    static constexpr std::array<Wire, 4> Wiring{{{Modem_port::CTS, 0}, {Modem_port::DSR, 1},
                                                 {Modem_port::DCD, 2}, {Modem_port::RI, 5}}};

    explicit Serial_board(std::unique_ptr<Modem_port> port);
    // Waits for the poll in progress; the lamp goes off and the port closes on the polling thread.
    ~Serial_board() override;

    // The first open starts the polling thread and waits for its first look at the port, so an opener
    // hears at once of a box that is there; a later open of a detached board tries the port again at once.
    void Open(Listener* opener) override;
    bool Attached() const override { return attached_; }
    int32_t Serial_Number() const override { return attached_ ? serial_ : 0; }
    int32_t Input_Count() const override { return Inputs; }
    int32_t Output_Count() const override { return Outputs; }
    bool Input(int32_t index) const override;
    bool Output(int32_t index) const override { return index == 0 && dtr_; }
    // The lamp is switched on the polling thread: true where the board is attached; a port that fails the
    // write is found at the next poll.
    bool Set_Output(int32_t index, bool state) override;
    std::string Fault() const override;

private:
    // What a poll found, for the thread that made the board.
    struct Event {
        enum Kind { attach, detach, change } kind = change;
        int32_t index = 0;
        bool state = false;
        sys::Moment at;
        int32_t serial = 0;                // of an attach
        std::array<bool, Inputs> inputs{};  // at an attach
    };
    // ---- on the polling thread ----
    // One look at the port: attach, detach, or the input changes since the last look, in input order.
    void Poll();
    void Post(const Event& event);
    std::string Reason() const;
    // ---- on the thread that made the board ----
    void Apply(const Event& event);

    std::unique_ptr<Modem_port> port_;
    // Its events are queued here, on the thread that made the board, and die with it.
    QObject home_;
    std::unique_ptr<QThread> thread_;
    std::unique_ptr<QObject> poller_;  // lives on thread_
    QTimer* timer_ = nullptr;          // the poller's
    // The polling thread's view of the port.
    bool open_ = false;
    int32_t polls_to_reopen_ = 0;
    std::array<bool, Inputs> read_{};
    mutable std::mutex fault_guard_;
    std::string fault_;
    // What the events heard so far report.
    bool attached_ = false;
    bool dtr_ = false;
    int32_t serial_ = 0;
    std::array<bool, Inputs> inputs_{};
};

// The serial number a kit reports for an adapter: its serial number text when that is a decimal number
// that fits, else 0.
int32_t Serial_From_Text(const std::string& text);

}  // namespace controlbox
