#pragma once
// The board behind an interface kit: what it reports (attached, serial number, inputs, outputs) and the
// changes it announces. A board is used, and its events arrive, on the thread that made it (the user
// interface's). Each input change carries the moment the board saw it, taken where nothing of that thread
// delays it: the serial board reads its port on a thread of its own, the simulated board's changes are
// stamped as they are made. A listener also hears each change on the thread that read it, before it goes on.
// What the board reports follows the events heard so far.
#include "platform/sys/Sys_clock.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace controlbox {

class Kit_board {
public:
    class Listener {
    public:
        virtual void Board_Attached() = 0;
        virtual void Board_Detached() = 0;
        virtual void Board_Input_Changed(int32_t index, bool state, const sys::Moment& at) = 0;
        // The same change as the board read it, on the thread that read it, before Board_Input_Changed: it waits
        // for nothing, and adds or removes no listener.
        virtual void Board_Input_Read(int32_t, bool, const sys::Moment&) {}

    protected:
        ~Listener() = default;
    };

    virtual ~Kit_board() = default;
    // Starts watching the board for a listener just added: it hears an attach at once when the board is
    // there, and whenever it becomes so later.
    virtual void Open(Listener* opener) = 0;
    virtual bool Attached() const = 0;
    virtual int32_t Serial_Number() const = 0;
    virtual int32_t Input_Count() const = 0;
    virtual int32_t Output_Count() const = 0;
    virtual bool Input(int32_t index) const = 0;
    virtual bool Output(int32_t index) const = 0;
    // False when the board did not take the value.
    virtual bool Set_Output(int32_t index, bool state) = 0;
    // Why a board that should be there is not (a port that cannot be opened or went away); "" otherwise.
    virtual std::string Fault() const { return {}; }

    void Add_Listener(Listener* listener) {
        std::lock_guard lock(reading_);
        listeners_.push_back(listener);
    }
    // A listener removed hears nothing more once this returns, on any thread.
    void Remove_Listener(Listener* listener) {
        std::lock_guard lock(reading_);
        listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
    }

protected:
    // A listener may remove itself (or another) while it hears an event: each hears from a copy.
    void Raise_Attached() {
        for (Listener* l : Copy()) if (Listening(l)) l->Board_Attached();
    }
    void Raise_Detached() {
        for (Listener* l : Copy()) if (Listening(l)) l->Board_Detached();
    }
    void Raise_Input_Changed(int32_t index, bool state, const sys::Moment& at) {
        for (Listener* l : Copy()) if (Listening(l)) l->Board_Input_Changed(index, state, at);
    }
    // On the thread that read the change.
    void Raise_Input_Read(int32_t index, bool state, const sys::Moment& at) {
        std::lock_guard lock(reading_);
        for (Listener* l : listeners_) l->Board_Input_Read(index, state, at);
    }

private:
    std::vector<Listener*> Copy() const { return listeners_; }
    bool Listening(Listener* l) const { return std::find(listeners_.begin(), listeners_.end(), l) != listeners_.end(); }
    // The list changes on the thread that made the board, under this lock, which a reading thread holds while
    // its listeners hear a change.
    std::mutex reading_;
    std::vector<Listener*> listeners_;
};

}  // namespace controlbox
