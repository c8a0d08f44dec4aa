#include "Frame_history.h"

#include "platform/sys/Sys_clock.h"

void Frame_history::Add(const Frame& frame) {
    frames_[next_] = frame;
    next_ = (next_ + 1) % Kept;
    if (count_ < Kept) ++count_;
}

std::optional<Frame_history::Frame> Frame_history::At(int32_t at) const {
    // The newest first: a signal looks back a moment or two.
    for (size_t back = 1; back <= count_; ++back) {
        const Frame& frame = frames_[(next_ + Kept - back) % Kept];
        if (sys::Tick_Diff(at, frame.arrival) >= 0) return frame;
    }
    if (count_ == Kept) return frames_[next_];
    return std::nullopt;
}
