/*
 * Checks the timing diagnostics by their results alone. Frame_arrival_counter turns each frame's
 * tick into received and expected counts against a frame period. Frame_arrival_poll turns
 * successive device readings into one interval per frame, and Interval_Counts bins intervals into
 * buckets and bar lengths. Timing_self_tests walks a review window's fields through a
 * Field_stepper, and Clock_calibration turns a count and tick against its Start into a rate and
 * texts. The table-driven tests build a fresh object for each row, so no state carries between
 * rows, and the shared Test_dialogs gets one queued answer before each expected message.
 */
#include "Checked_items.h"
#include "Test_dialogs.h"
#include "diagnostics/Clock_calibration.h"
#include "diagnostics/Frame_arrival_counter.h"
#include "diagnostics/Interval_Counts.h"
#include "diagnostics/Timing_self_tests.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace {

// Frames against one every 40 ms on a fake clock: the counts after the last frame.
TEST(Frame_arrival_counter, Counts_against_one_frame_every_40_ms) {
    struct Row {
        const char* name;
        int32_t reset;
        std::vector<int32_t> frames;  // ticks of the frames
        Frame_arrival_counter::Counts last;
    };
    std::vector<int32_t> steady, stalled;
    // The last steady frame is 2000 ticks after the reset, and 2000 / 40 = 50 expected against 50
    // received.
    for (int32_t i = 1; i <= 50; ++i) steady.push_back(1000 + 40 * i);
    // Frames 26 to 50 come 1000 ms late, so the last one is 3000 ticks after the reset: 3000 / 40
    // = 75 expected against 50 received.
    for (int32_t i = 1; i <= 50; ++i) stalled.push_back(1000 + 40 * i + (i > 25 ? 1000 : 0));
    // In every row, expected is the ticks since the reset over 40, rounded half to even (60 is 1.5
    // → 2, 100 is 2.5 → 2, 140 is 3.5 → 4). Lost is received minus expected, for example 1 − 2 =
    // −1.
    const Row rows[] = {
        {"first frame right after a reset", 1000, {1000}, {1, 0, 1}},
        {"60 ms: 1.5 rounds to 2", 1000, {1060}, {1, 2, -1}},
        {"100 ms: 2.5 rounds to 2", 1000, {1100}, {1, 2, -1}},
        {"140 ms: 3.5 rounds to 4", 1000, {1100, 1140}, {2, 4, -2}},
        {"steady 40 ms", 1000, steady, {50, 50, 0}},
        {"one-second stall", 1000, stalled, {50, 75, -25}},
        {"the tick passes 2^31", INT32_MAX - 20, {INT32_MIN + 19}, {1, 1, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Frame_arrival_counter counter;
        // The wrap row needs the tick difference taken around 2^31: 20 ticks up to INT32_MAX, 1 on
        // to INT32_MIN and 19 more make 40, one period, so expected is 1.
        counter.Reset(row.reset);
        Frame_arrival_counter::Counts counts;
        // Each call returns the running totals since the reset, and only the last call's totals
        // are compared.
        for (int32_t tick : row.frames) counts = counter.Frame(tick);
        EXPECT_EQ(counts.received, row.last.received);
        EXPECT_EQ(counts.expected, row.last.expected);
        EXPECT_EQ(counts.lost, row.last.lost);
    }
    // A second Reset mid-run clears the received count. A frame at the reset tick itself then
    // gives 1 received against 0 expected.
    Frame_arrival_counter counter;
    counter.Reset(0);
    counter.Frame(40);
    counter.Reset(5000);
    EXPECT_EQ(counter.Frames_Received(), 0);
    EXPECT_EQ(counter.Frame(5000).lost, 1);
}

// The expected count follows the camera's rate: at 50 frames a second none is lost when all arrive.
TEST(Frame_arrival_counter, Counts_against_the_cameras_frame_period) {
    struct Row {
        double frame_ms;
        int32_t every_ms;
        Frame_arrival_counter::Counts last;
    } rows[] = {{20, 20, {1152, 1152, 0}}, {1000.0 / 30, 33, {1152, 1140, 12}}, {40, 40, {1152, 1152, 0}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.frame_ms);
        Frame_arrival_counter counter;
        counter.Reset(1000, row.frame_ms);
        Frame_arrival_counter::Counts counts;
        for (int32_t i = 1; i <= 1152; ++i) counts = counter.Frame(1000 + row.every_ms * i);
        EXPECT_EQ(counts.received, row.last.received);
        EXPECT_EQ(counts.expected, row.last.expected);
        EXPECT_EQ(counts.lost, row.last.lost);
        counter.Reset(0);  // a reset without a period keeps the camera's
        EXPECT_EQ(counter.Frame_ms(), row.frame_ms);
    }
}

// Readings of the device's frame count, last tick and last interval become one interval per new frame.
TEST(Frame_arrival_poll, One_interval_for_every_new_frame) {
    using R = Frame_arrival_poll::Reading;
    struct Row {
        const char* name;
        std::vector<R> readings;
        std::vector<int32_t> intervals;  // of the last reading
    };
    // A reading is the frame count, the last frame's tick and the device's last interval. In the
    // three-frame row, 160 ticks pass for 3 frames: the last frame takes the reported 80 and the
    // other two share the remaining 80 as 40 each. A count below the base (500, then 3) gives no
    // frames.
    const Row rows[] = {
        {"the first reading only sets the base", {{10, 400, 40}}, {}},
        {"no new frame", {{10, 400, 40}, {10, 400, 40}}, {}},
        {"one frame", {{10, 400, 40}, {11, 440, 40}}, {40}},
        {"three frames: the last interval known, the others share the rest",
         {{10, 400, 40}, {13, 560, 80}},
         {40, 40, 80}},
        {"a restarted camera sets a new base", {{500, 400, 40}, {3, 520, 40}}, {}},
        {"an interval the device could not measure plots 0", {{10, 400, 40}, {11, 440, 0}}, {0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Frame_arrival_poll poll;
        std::vector<Frame_arrival_poll::Frame> frames;
        for (const R& reading : row.readings) frames = poll.New_Frames(reading);
        std::vector<int32_t> intervals;
        for (const Frame_arrival_poll::Frame& frame : frames) intervals.push_back(frame.interval);
        EXPECT_EQ(intervals, row.intervals);
        // Each frame arrived its interval after the one before; the last at the reading's tick.
        if (!frames.empty()) EXPECT_EQ(frames.back().tick, row.readings.back().last_tick);
        // In the three-frame row the ticks come out as 440, 480 and 560, so each step equals the
        // later frame's interval.
        for (size_t k = 1; k < frames.size(); ++k) EXPECT_EQ(frames[k].tick - frames[k - 1].tick, frames[k].interval);
    }
}

// Intervals land in the bucket of their value, with 100 and above in bucket 100 and anything below
// 0 in bucket 0. Bar_Length scales a count by the full height over the largest count, rounding
// halves to even: 3 × 100 / 6 = 50, and 1 × 100 / 8 = 12.5 gives 12. With nothing counted, Max and
// the bar are both 0.
TEST(Interval_Counts, Buckets_and_bar_lengths) {
    struct Row {
        const char* name;
        std::vector<int32_t> intervals;
        int bucket;
        int32_t count;
        int32_t max;
        int32_t bar;  // of that bucket at a full height of 100 pixels
    };
    const Row rows[] = {
        {"all 40 ms", std::vector<int32_t>(30, 40), 40, 30, 30, 100},
        {"80 ms bars shorter by their count", {40, 40, 40, 40, 40, 40, 80, 80, 80}, 80, 3, 6, 50},
        {"rounded, halves to even", {40, 40, 40, 40, 40, 40, 40, 40, 80}, 80, 1, 8, 12},
        {"100 ms and more at 100", {100, 101, 5000, 40}, 100, 3, 3, 100},
        {"a stored 0 has its own bucket", {0, 40, 40}, 0, 1, 2, 50},
        {"below 0 counts as 0", {-3, 40}, 0, 1, 1, 100},
        {"nothing counted", {}, 40, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Interval_Counts histogram;
        for (int32_t interval : row.intervals) histogram.Add(interval);
        EXPECT_EQ(histogram.Count(row.bucket), row.count);
        EXPECT_EQ(histogram.Max(), row.max);
        EXPECT_EQ(histogram.Bar_Length(row.bucket, 100), row.bar);
    }
}

// A review window made of field times: field v (from 1) has the times given for it.
struct Fake_review {
    // Field v's two times sit at index v − 1. shown is the field the stepper is on, and visited
    // records every field it is moved to.
    std::vector<int32_t> by_count, by_stamps;
    int32_t shown = 1;
    std::vector<int32_t> visited;
    // The first two callables return 1 and the vector size, the third moves to field v, and the
    // last three read the shown field's times, the third of them from by_count again.
    Timing_self_tests::Field_stepper Stepper() {
        return {[] { return 1; },
                [this] { return static_cast<int32_t>(by_count.size()); },
                [this](int32_t v) {
                    shown = v;
                    visited.push_back(v);
                },
                [this] { return by_count.at(static_cast<size_t>(shown - 1)); },
                [this] { return by_stamps.at(static_cast<size_t>(shown - 1)); },
                [this] { return by_count.at(static_cast<size_t>(shown - 1)); }};
    }
};

TEST(Timing_self_tests, Method_and_increment_checks) {
    Test_dialogs& dialogs = Test_dialogs::Instance();
    {
        SCOPED_TRACE("a correctly timed file gives no message");
        // For a correct file the method test moves only to fields 1, 3 and 5. Every step of 20
        // between fields passes the increment test without a message.
        Fake_review review{{0, 20, 40, 60, 80}, {0, 20, 40, 60, 80}, 1, {}};
        EXPECT_TRUE(Timing_self_tests::Timing_Method_Analyze(review.Stepper()));
        EXPECT_EQ(review.visited, (std::vector<int32_t>{1, 3, 5}));
        review.shown = 1;
        EXPECT_EQ(Timing_self_tests::Timing_Increment_analyze(review.Stepper()), 0);
        EXPECT_TRUE(dialogs.Shown_Dialogs().empty());
    }
    {
        SCOPED_TRACE("the first difference stops the method test");
        // The two time lists first differ at field 3 (40 against 41). The test stops there after
        // one message and never reaches the difference at field 5.
        Fake_review review{{0, 20, 40, 60, 80}, {0, 20, 41, 60, 99}, 1, {}};
        dialogs.Answer(ui::vbOK);
        EXPECT_FALSE(Timing_self_tests::Timing_Method_Analyze(review.Stepper()));
        EXPECT_EQ(Last(dialogs.Shown_Prompts()), "Timing mis-match!");
        EXPECT_EQ(review.shown, 3);
    }
    {
        SCOPED_TRACE("every field out of step gives one message and the test goes on");
        // The steps are 20, 40, 20 and 0. The 40 at field 3 and the 0 at field 5 each bring one
        // message, hence two queued answers and a result of 2. by_stamps is empty, so any read of
        // it here would throw from at().
        Fake_review review{{0, 20, 60, 80, 80}, {}, 1, {}};
        dialogs.Answer(ui::vbOK);
        dialogs.Answer(ui::vbOK);
        EXPECT_EQ(Timing_self_tests::Timing_Increment_analyze(review.Stepper()), 2);
        EXPECT_EQ(Last(dialogs.Shown_Prompts()), "Timing increment error!");
        EXPECT_EQ(review.shown, 5);
    }
}

TEST(Clock_calibration, Ticks_per_second_and_texts) {
    Clock_calibration calibration;
    calibration.Start(1000000, 5000);
    // Counts are in ten-thousandths and ticks in milliseconds. 30000000000 counts are 3000000
    // units over the 1 s from tick 5000 to 6000. With 7600, the 2.6 s rounds to 3, giving 1000000.
    // The count needs more than 32 bits.
    EXPECT_EQ(calibration.Per_Second(1000000 + 30000000000, 6000).value(), 3000000.0);
    EXPECT_EQ(calibration.Per_Second(1000000 + 30000000000, 7600).value(), 1000000.0);  // 2.6 s counts as 3
    // A tick less than half a second after Start (Start pressed while running) has no value, never a
    // division by zero.
    EXPECT_FALSE(calibration.Per_Second(2000000, 5400).has_value());
    EXPECT_FALSE(calibration.Per_Second(2000000, 5500).has_value());  // 0.5 rounds to 0
    // 501 ms rounds to 1 s, so an unchanged count gives a rate of 0 rather than no value.
    EXPECT_EQ(calibration.Per_Second(1000000, 5501).value(), 0.0);
    // Count_Text divides by 10000 and drops trailing zeros and a bare decimal point. The sign
    // stays in front.
    EXPECT_EQ(Clock_calibration::Count_Text(123456789), "12345.6789");
    EXPECT_EQ(Clock_calibration::Count_Text(120000), "12");
    EXPECT_EQ(Clock_calibration::Count_Text(125000), "12.5");
    EXPECT_EQ(Clock_calibration::Count_Text(5), "0.0005");
    EXPECT_EQ(Clock_calibration::Count_Text(-125000), "-12.5");
    // Whole rates have no decimal point, and a third shows 15 significant digits.
    EXPECT_EQ(Clock_calibration::Rate_Text(3000000.0), "3000000");
    EXPECT_EQ(Clock_calibration::Rate_Text(1.0 / 3), "0.333333333333333");
}

}  // namespace
