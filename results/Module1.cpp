/*
 * A single application-wide event filter object holds the hooked window and the target its wheel
 * turns go to. Hook_Mouse_Wheel creates and installs it, Unhook_Mouse_Wheel removes and deletes
 * it, and Wheel_Window_Proc is the filter's body. The one `hook` pointer is the state they share.
 */
#include "Module1.h"

#include <QApplication>
#include <QPointer>
#include <QWheelEvent>
#include <QWidget>

namespace Module1 {

namespace {

int32_t Key_State(const QWheelEvent& e) {
    int32_t keys = 0;
    if (e.buttons() & Qt::LeftButton) keys |= 1;
    if (e.buttons() & Qt::RightButton) keys |= 2;
    if (e.modifiers() & Qt::ShiftModifier) keys |= 4;
    if (e.modifiers() & Qt::ControlModifier) keys |= 8;
    if (e.buttons() & Qt::MiddleButton) keys |= 16;
    return keys;
}

class Wheel_filter : public QObject {
public:
    Wheel_filter(QWidget* window, Mouse_wheel_target* target) : window_(window), target_(target) {}

    bool eventFilter(QObject* receiver, QEvent* event) override { return Wheel_Window_Proc(receiver, event); }

    // A QPointer becomes null when the window is destroyed, so from then on Wheel_Window_Proc
    // passes every event on, even though the filter stays installed.
    QPointer<QWidget> window_;
    Mouse_wheel_target* target_;
};

// At most one filter exists at a time: it is created only in Hook_Mouse_Wheel, after
// Unhook_Mouse_Wheel has deleted the previous one.
Wheel_filter* hook = nullptr;

}  // namespace

void Hook_Mouse_Wheel(QWidget* window, Mouse_wheel_target* target) {
    // The old hook goes first, so a call with a null window or target still leaves no hook behind.
    Unhook_Mouse_Wheel();
    if (!window || !target || !qApp) return;
    hook = new Wheel_filter(window, target);
    qApp->installEventFilter(hook);
}

void Unhook_Mouse_Wheel() {
    if (!hook) return;
    if (qApp) qApp->removeEventFilter(hook);
    delete hook;
    hook = nullptr;
}

bool Is_Hooked(const QWidget* window) { return hook && window && hook->window_ == window; }

bool Wheel_Window_Proc(QObject* receiver, QEvent* event) {
    if (!hook || event->type() != QEvent::Wheel || !hook->window_ || !receiver->isWidgetType()) return false;
    // Wheel turns over another top-level window, or over its controls, reach their own handlers.
    if (static_cast<QWidget*>(receiver)->window() != hook->window_) return false;
    auto* wheel = static_cast<QWheelEvent*>(event);
    int32_t keys = Key_State(*wheel);
    // Only the vertical turn is passed on; a horizontal turn gives 0 here.
    int32_t rotation = wheel->angleDelta().y();
    const QPoint at = wheel->globalPosition().toPoint();
    int32_t x = at.x(), y = at.y();
    hook->target_->MouseWheel(keys, rotation, x, y);
    return true;
}

}  // namespace Module1
