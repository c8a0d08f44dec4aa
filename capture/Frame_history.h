#pragma once
// The frames the recorder took lately, each with the tick it took it at and the camera's tick and count, and no
// picture: which frame was the last at a moment gone by, so that a signal seen at once but handled later starts
// its heat at the frame of its moment. Its owner's lock guards it.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

class Frame_history {
public:
    struct Frame {
        int32_t arrival = 0;  // the tick the recorder took it at
        int32_t tick = 0;     // the camera's tick of the frame
        int32_t events = 0;   // the camera's frame count
    };
    // More than a minute of frames at 50 a second.
    static constexpr size_t Kept = 4096;

    void Add(const Frame& frame);
    // The last frame taken at or before the tick `at`; nothing where none had been taken by then. A moment before
    // every frame kept, where older ones were let go, gets the oldest kept: the nearest known.
    std::optional<Frame> At(int32_t at) const;

private:
    std::array<Frame, Kept> frames_{};
    size_t next_ = 0;  // where the next frame goes
    size_t count_ = 0;
};
