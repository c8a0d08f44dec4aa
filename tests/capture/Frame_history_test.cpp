// The recorder's history of the frames it took: the last frame at a moment gone by, across the tick's wrap and
// once older frames have been let go.
#include "capture/Frame_history.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>

namespace {

using Frame = Frame_history::Frame;

// Frames taken every 40 ms from `first` on, each 5 ms after its camera tick; the camera counts from 1.
Frame_history Taken(int32_t first, int32_t frames) {
    Frame_history history;
    for (int32_t n = 0; n < frames; ++n) {
        const int32_t arrival = static_cast<int32_t>(static_cast<uint32_t>(first) + 40u * static_cast<uint32_t>(n));
        history.Add({arrival, static_cast<int32_t>(static_cast<uint32_t>(arrival) - 5u), n + 1});
    }
    return history;
}

TEST(Frame_history, The_last_frame_at_a_moment_is_the_last_taken_by_then) {
    constexpr int32_t wrap = INT32_MAX - 100;  // the tick wraps between frames 3 and 4
    const auto at = [](int32_t tick, int32_t ms) {
        return static_cast<int32_t>(static_cast<uint32_t>(tick) + static_cast<uint32_t>(ms));
    };
    struct Row {
        std::string what;
        Frame_history history;
        int32_t moment;
        std::optional<int32_t> events;  // the frame's count; none where no frame had been taken
    } rows[] = {
        {"nothing taken yet", Frame_history{}, 1000, std::nullopt},
        {"before the first frame", Taken(1000, 10), 999, std::nullopt},
        {"at a frame's own tick", Taken(1000, 10), 1000 + 40 * 4, 5},
        {"between two frames", Taken(1000, 10), 1000 + 40 * 4 + 39, 5},
        {"after the last", Taken(1000, 10), 5000, 10},
        {"across the tick's wrap", Taken(wrap, 10), at(wrap, 40 * 3 + 1), 4},
        {"before the wrap", Taken(wrap, 10), at(wrap, 40 * 2 + 39), 3},
        {"older frames let go", Taken(0, int32_t{Frame_history::Kept} + 100), 40 * 150 + 1, 151},
        {"older than every frame kept", Taken(0, int32_t{Frame_history::Kept} + 100), 40 * 50, 101},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::optional<Frame> frame = row.history.At(row.moment);
        ASSERT_EQ(frame.has_value(), row.events.has_value());
        if (!frame) continue;
        EXPECT_EQ(frame->events, *row.events);
        EXPECT_EQ(frame->tick, static_cast<int32_t>(static_cast<uint32_t>(frame->arrival) - 5u));
    }
}

}  // namespace
