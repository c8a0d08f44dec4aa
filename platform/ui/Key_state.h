#pragma once
// The keyboard and mouse as the system reads them: Windows virtual-key codes ("A" 65, Left 37, F1 112,
// Shift 16, Ctrl 17, Alt 18; mouse buttons 1, 2 and 4) and which of them are held at this moment.
#include "platform/sys/Sys_clock.h"

#include <QtCore/qnamespace.h>
#include <cstdint>
#include <functional>

class QInputEvent;
class QKeyEvent;
class QObject;

namespace ui {

bool Shift_Held();
bool Ctrl_Held();
bool Alt_Held();

// Whether the key or mouse button is held. Keys other than Shift, Ctrl and Alt are known from the key
// events the program has received since Track_Keys.
bool Key_Held(int16_t virtual_key);
// Follows every key press and release of the application; the application object calls it once.
void Track_Keys();
// `heard` hears every press of a key that has a code (not its repeats) in any window of the program, once, as it
// comes and before a window has it, the key held already; for as long as `owner` lives. It runs inside the
// event's delivery: what takes longer than a look is queued.
void On_Key_Press(QObject& owner, std::function<void(int16_t virtual_key, const QKeyEvent& event)> heard);

// When an input event came: its own timestamp where the window system gives it in the tick's clock, else (no
// timestamp, one of another clock, one that has not been seen to agree with the tick yet) now, as it is handled.
// Whether the window system's clock is the tick's is learnt from the events Track_Keys follows: one that comes a
// moment after its timestamp shows it.
sys::Moment Input_Moment(const QInputEvent& event);

// The virtual-key code of a Qt key event; 0 for a key without one.
int16_t Key_Code_Of(const QKeyEvent& event);
// The shift state of key and mouse events: 1 Shift, 2 Ctrl, 4 Alt, added together.
int16_t Shift_Of(Qt::KeyboardModifiers modifiers);

}  // namespace ui
