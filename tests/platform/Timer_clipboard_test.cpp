/*
 * Checks two UI helpers against a running Qt event loop: a callback timer that ticks only while it
 * is enabled and has a nonzero interval, and a clipboard that gives back the text and images put
 * on it and is empty after Clear. Run_Events_Until processes events, waiting up to 20 ms on each
 * pass, until its condition holds or the time limit passes.
 */
#include "Event_wait.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Timer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <gtest/gtest.h>

namespace {

// Runs events until `done` or `limit_ms` have passed.
template <class Done>
void Run_Events_Until(Done done, int limit_ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limit_ms) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
}

TEST(Timer, fires_only_while_enabled_with_an_interval) {
    int ticks = 0;
    ui::Timer Timer_play([&] { ++ticks; });
    EXPECT_TRUE(Timer_play.Enabled());
    Run_Events_Until([] { return false; }, 100);  // Interval 0: never fires
    EXPECT_EQ(ticks, 0);

    Timer_play.Set_Interval(10);
    EXPECT_TRUE(Wait_For([&] { return ticks >= 3; }));

    Timer_play.Set_Enabled(false);
    int stopped_at = ticks;
    // stopped_at is taken before this call, so a tick that was already queued when the timer was
    // disabled must not fire here either.
    QCoreApplication::processEvents();
    Run_Events_Until([&] { return ticks > stopped_at; }, 100);
    EXPECT_EQ(ticks, stopped_at);
}

TEST(Clipboard, keeps_text_and_pictures) {
    ui::Clipboard::Set_Text("Heat 3\t1:02,45");
    EXPECT_EQ(ui::Clipboard::Get_Text(), "Heat 3\t1:02,45");
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(Qt::red);
    ui::Clipboard::Set_Data(picture);
    QImage back = ui::Clipboard::Get_Data();
    ASSERT_EQ(back.size(), picture.size());
    EXPECT_EQ(back.pixelColor(3, 2), QColor(Qt::red));
    ui::Clipboard::Clear();
    EXPECT_TRUE(ui::Clipboard::Get_Data().isNull());
}

}  // namespace
