/*
 * Checks the tick and time-of-day helpers: tick differences and moments across their wraps, the
 * tick over a sleep, and date-time text.
 */
#include "platform/sys/Sys_clock.h"

#include <gtest/gtest.h>

namespace {

TEST(Sys_clock, Tick_differences_hold_across_the_wrap) {
    // 0xFFFFFFF0 is -16 as int32_t, so 5 - (-16) gives 21; an earlier tick given first gives a
    // negative difference.
    struct Row { uint32_t later, earlier; int32_t expected; } rows[] = {
        {1000, 400, 600}, {5, 0xFFFFFFF0u, 21}, {0x80000010u, 0x7FFFFFF0u, 32}, {400, 1000, -600},
    };
    for (const Row& r : rows)
        EXPECT_EQ(sys::Tick_Diff(static_cast<int32_t>(r.later), static_cast<int32_t>(r.earlier)), r.expected);
}

// A moment gone by, in both clocks: the tick across its wrap, the time of day across midnight.
TEST(Sys_clock, A_moment_before_goes_back_in_both_clocks) {
    // {100, 200} back 500 takes the tick to -400 and the time of day to 200 - 500 + 86400000 =
    // 86399700; a negative back moves forward.
    struct Row { sys::Moment at; int32_t back; sys::Moment expected; } rows[] = {
        {{5000, 3600000}, 1500, {3500, 3598500}},
        {{100, 200}, 500, {-400, 86399700}},
        {{INT32_MIN + 10, 86399990}, -20, {INT32_MIN + 30, 10}},
        {{INT32_MAX - 5, 43200000}, -10, {INT32_MIN + 4, 43200010}},
    };
    for (const Row& r : rows) {
        const sys::Moment m = sys::Moment_Before(r.at, r.back);
        EXPECT_EQ(m.tick, r.expected.tick) << r.back;
        EXPECT_EQ(m.local, r.expected.local) << r.back;
    }
}

TEST(Sys_clock, The_tick_advances_over_a_sleep) {
    int32_t before = sys::timeGetTime();
    sys::Sleep(20);
    EXPECT_GE(sys::Tick_Diff(sys::timeGetTime(), before), 20);
}

TEST(Sys_clock, Date_time_text) {
    sys::Local_Time t;
    t.year = 2016; t.month = 7; t.day = 2; t.hour = 9; t.minute = 5; t.second = 7;
    EXPECT_EQ(sys::Date_Time_Text(t), "2016-07-02 09:05:07");
}

}  // namespace
