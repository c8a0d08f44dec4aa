/*
 * Counts frame arrivals against elapsed time, and splits the new frames of a poll into one
 * interval per frame.
 */
#include "Frame_arrival_counter.h"

#include "platform/sys/Sys_clock.h"
#include "platform/vb/Vb_convert.h"

#include <algorithm>

void Frame_arrival_counter::Reset(int32_t now_tick, double frame_ms) {
    if (frame_ms > 0) frame_ms_ = frame_ms;
    start_ = now_tick;
    received_ = 0;
}

Frame_arrival_counter::Counts Frame_arrival_counter::Frame(int32_t now_tick) {
    ++received_;
    // For example, with start 1000, now 1100 and a 40 ms period, 2.5 rounds to 2; a third frame
    // received then gives lost = 1.
    const int32_t expected = vb::CLng(sys::Tick_Diff(now_tick, start_) / frame_ms_);
    return {received_, expected, received_ - expected};
}

std::vector<Frame_arrival_poll::Frame> Frame_arrival_poll::New_Frames(const Reading& reading) {
    std::vector<Frame> frames;
    if (!have_base_ || reading.frames < base_.frames) {
        have_base_ = true;
        base_ = reading;
        return frames;
    }
    const int64_t count = reading.frames - base_.frames;
    if (count > 0) {
        const int32_t last = std::max(reading.last_delta, 0);
        if (count > 1) {
            // For example, base 10 frames at tick 1000 and a reading of 13 at 1120 with last delta
            // 40: span 80, share 40, frames at 1040, 1080 and 1120. Any remainder of the division
            // is dropped.
            const int32_t span = std::max(sys::Tick_Diff(reading.last_tick, base_.last_tick) - last, 0);
            const auto share = static_cast<int32_t>(span / (count - 1));
            int32_t tick = base_.last_tick;
            for (int64_t k = 1; k < count; ++k) frames.push_back({tick = sys::Tick_Add(tick, share), share});
        }
        frames.push_back({reading.last_tick, last});
    }
    base_ = reading;
    return frames;
}
