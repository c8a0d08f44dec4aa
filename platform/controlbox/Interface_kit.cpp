/*
 * Forwards a kit's queries to a shared Kit_board and relays the board's listener events to its
 * four handlers, calling each only when it is set. A kit on the simulated board points at that
 * board's single instance through an aliasing shared_ptr that owns nothing. Create picks the
 * simulated board for an empty port path, otherwise a Serial_board on a port from the installed
 * maker or a Serial_modem_port. Open registers the kit as a listener once, and the destructor
 * removes it only if Open ran.
 */
#include "Interface_kit.h"

#include "Serial_board.h"
#include "Serial_modem_port.h"
#include "Simulated_board.h"
#include "platform/vb/Program_state.h"
#include "platform/vb/VbError.h"

namespace controlbox {

namespace {

// The simulated board lives for the whole program; kits share it without owning it.
std::shared_ptr<Kit_board> Simulated_shared() { return {std::shared_ptr<Kit_board>{}, &Simulated_board::Instance()}; }

// One maker for the whole process; the reset hook clears it, so a test's maker does not outlive a
// program reset.
Interface_kit::Port_maker port_maker;
// The hook is registered during static initialization; the flag is kept only so the call runs.
[[maybe_unused]] const bool port_maker_reset = vb::On_Program_Reset([] { port_maker = nullptr; });

}  // namespace

Interface_kit::Interface_kit() : board_(Simulated_shared()) {}

// A null board gives the simulated one.
Interface_kit::Interface_kit(std::shared_ptr<Kit_board> board) : board_(board ? std::move(board) : Simulated_shared()) {}

Interface_kit::~Interface_kit() {
    // Once removed, the board raises nothing more to this kit on any thread.
    if (open_) board_->Remove_Listener(this);
}

std::unique_ptr<Interface_kit> Interface_kit::Create(const std::string& serial_port) {
    if (serial_port.empty()) return std::make_unique<Interface_kit>();
    std::unique_ptr<Modem_port> port =
        port_maker ? port_maker(serial_port) : std::make_unique<Serial_modem_port>(serial_port);
    return std::make_unique<Interface_kit>(std::make_shared<Serial_board>(std::move(port)));
}

void Interface_kit::Set_Port_Maker(Port_maker maker) { port_maker = std::move(maker); }

std::string Interface_kit::Library_Version() const {
    return std::string("Phidget COM Library 2.1.6 - Phidget21 - Version 2.1.6") +
           (Simulated() ? " (simulated interface kit)" : " (serial port control box)");
}

// A board counts as simulated only when it is the simulated instance itself.
bool Interface_kit::Simulated() const { return board_.get() == &Simulated_board::Instance(); }

// The serial argument is not used, and a second Open does nothing. The kit becomes a listener
// before the board opens, because the board raises its attach to its listeners.
void Interface_kit::Open(int32_t) {
    if (open_) return;
    open_ = true;
    board_->Add_Listener(this);
    board_->Open(this);
}

std::string Interface_kit::Fault() const { return board_->Fault(); }

bool Interface_kit::Attached() const { return board_->Attached(); }
int32_t Interface_kit::SerialNumber() const { return board_->Serial_Number(); }
int32_t Interface_kit::InputCount() const { return board_->Input_Count(); }
int32_t Interface_kit::OutputCount() const { return board_->Output_Count(); }

// The index is checked against the board's own count, raising a subscript error before the board
// is asked.
bool Interface_kit::InputState(int32_t index) const {
    if (index < 0 || index >= board_->Input_Count())
        throw VbError(vb::Err_Subscript, "The control box has no input " + std::to_string(index));
    return board_->Input(index);
}

bool Interface_kit::OutputState(int32_t index) const {
    if (index < 0 || index >= board_->Output_Count())
        throw VbError(vb::Err_Subscript, "The control box has no output " + std::to_string(index));
    return board_->Output(index);
}

void Interface_kit::OutputState(int32_t index, bool state) {
    if (index < 0 || index >= board_->Output_Count())
        throw VbError(vb::Err_Subscript, "The control box has no output " + std::to_string(index));
    // A board that refuses the value, for example a serial board that is not attached, raises an
    // invalid-call error.
    if (!board_->Set_Output(index, state))
        throw VbError(vb::Err_Invalid_Call, "The control box did not switch output " + std::to_string(index));
}

void Interface_kit::Board_Attached() {
    if (OnAttach) OnAttach();
}

void Interface_kit::Board_Detached() {
    if (OnDetach) OnDetach();
}

// The board's moment passes on unchanged, however late this thread hears of it.
void Interface_kit::Board_Input_Changed(int32_t index, bool state, const sys::Moment& at) {
    if (OnInputChange) OnInputChange(index, state, at);
}

void Interface_kit::Board_Input_Read(int32_t index, bool state, const sys::Moment& at) {
    if (OnInputRead) OnInputRead(index, state, at);
}

}  // namespace controlbox
