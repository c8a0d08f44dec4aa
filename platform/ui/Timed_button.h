#pragma once
// A push button that knows when the input that clicked it came: a click handled late, behind other work of the
// window, keeps the moment the operator gave it.
#include "platform/sys/Sys_clock.h"

#include <QPushButton>

#include <optional>

namespace ui {

class Timed_button : public QPushButton {
public:
    using QPushButton::QPushButton;

    // In its clicked handler: when the mouse or key input that clicked it came (Input_Moment); a click made by
    // the program's own code is now.
    sys::Moment Click_Moment() const;

protected:
    bool event(QEvent* event) override;

private:
    std::optional<sys::Moment> input_;  // while an input event is handled
};

}  // namespace ui
