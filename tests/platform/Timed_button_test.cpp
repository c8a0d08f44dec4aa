// When an input came: an event's own time where the window system gives it in the tick's clock, else the moment
// it is handled; and the Start button's click keeps the time of the input that made it.
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Key_state.h"
#include "platform/ui/Timed_button.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

std::unique_ptr<QMouseEvent> Mouse(QEvent::Type type, QWidget& on, int32_t tick) {
    const QPointF inside(on.width() / 2.0, on.height() / 2.0);
    auto event = std::make_unique<QMouseEvent>(type, inside, on.mapToGlobal(inside), Qt::LeftButton,
                                               type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                                               Qt::NoModifier);
    event->setTimestamp(static_cast<uint32_t>(tick));
    return event;
}

int32_t Ago(int32_t ms) { return sys::Tick_Add(sys::timeGetTime(), -ms); }

// Whether `moment` is of the event's timestamp `tick`, or of the moment it was handled (between `before` and after).
testing::AssertionResult Of(const sys::Moment& moment, std::optional<int32_t> tick, int32_t before) {
    const int32_t after = sys::timeGetTime();
    if (tick ? moment.tick == *tick
             : sys::Tick_Diff(moment.tick, before) >= 0 && sys::Tick_Diff(after, moment.tick) >= 0) {
        // The time of day goes with the tick, to the reading of the two clocks.
        const int32_t local_then = sys::Local_Mill_Time() - sys::Tick_Diff(after, moment.tick);
        if (std::abs(moment.local - local_then) <= 2) return testing::AssertionSuccess();
        return testing::AssertionFailure() << "time of day " << moment.local << ", not " << local_then;
    }
    return testing::AssertionFailure() << "tick " << moment.tick << " (handled from " << before << " to " << after << ")";
}

}  // namespace

TEST(Input_moment, An_events_own_time_counts_once_the_window_systems_clock_is_seen_to_be_the_ticks) {
    QWidget window;
    window.resize(100, 50);
    window.show();
    const auto moment_of = [&](int32_t tick) { return ui::Input_Moment(*Mouse(QEvent::MouseMove, window, tick)); };
    // Not yet seen: a test's made-up times, or a platform that counts from its own start, are not the tick's.
    int32_t before = sys::timeGetTime();
    int32_t old = Ago(1500);
    EXPECT_TRUE(Of(moment_of(old), std::nullopt, before));
    // An event that comes a moment after its own time shows the clocks agree.
    QApplication::sendEvent(&window, Mouse(QEvent::MouseMove, window, sys::timeGetTime()).get());
    struct Row {
        std::string what;
        int32_t tick;
        bool own;  // its own time counts
    } rows[] = {
        {"handled 1.5 s after it came", Ago(1500), true},
        {"handled at once", Ago(0), true},
        {"no time", 0, false},
        {"a time to come", Ago(-1000), false},
        {"older than a minute: another clock's", Ago(61000), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        before = sys::timeGetTime();
        EXPECT_TRUE(Of(moment_of(row.tick), row.own ? std::optional<int32_t>(row.tick) : std::nullopt, before));
    }
}

TEST(Input_moment, A_buttons_click_keeps_the_time_of_the_input_that_made_it) {
    ui::Timed_button button("Start");
    button.resize(100, 40);
    button.show();
    QApplication::sendEvent(&button, Mouse(QEvent::MouseMove, button, sys::timeGetTime()).get());
    std::optional<sys::Moment> clicked;
    QObject::connect(&button, &QPushButton::clicked, [&] { clicked = button.Click_Moment(); });
    // Pressed and let go 2 s ago, handled now.
    const int32_t pressed = Ago(2000), released = Ago(1900);
    QApplication::sendEvent(&button, Mouse(QEvent::MouseButtonPress, button, pressed).get());
    QApplication::sendEvent(&button, Mouse(QEvent::MouseButtonRelease, button, released).get());
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(Of(*clicked, released, 0));
    // A click of the program's own: now. Outside a click: now.
    clicked.reset();
    int32_t before = sys::timeGetTime();
    button.click();
    ASSERT_TRUE(clicked);
    EXPECT_TRUE(Of(*clicked, std::nullopt, before));
    before = sys::timeGetTime();
    EXPECT_TRUE(Of(button.Click_Moment(), std::nullopt, before));
}
