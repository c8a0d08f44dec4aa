/*
 * While QPushButton handles an input event, the event's moment is held in input_, and Click_Moment
 * reads it from inside a clicked handler.
 */
#include "Timed_button.h"

#include "Key_state.h"

#include <QInputEvent>

#include <utility>

namespace ui {

sys::Moment Timed_button::Click_Moment() const { return input_ ? *input_ : sys::Moment_Now(); }

bool Timed_button::event(QEvent* event) {
    if (!event->isInputEvent()) return QPushButton::event(event);
    // Puts the outer value back on every exit, including a throw, so nested events unwind in
    // order.
    struct Restore {
        std::optional<sys::Moment>& input;
        std::optional<sys::Moment> outer;
        ~Restore() { input = outer; }
    } restore{input_, std::exchange(input_, Input_Moment(static_cast<const QInputEvent&>(*event)))};
    return QPushButton::event(event);
}

}  // namespace ui
