/*
 * Add clamps each interval into 0 to 100, so a negative interval counts at 0. Bar_Length scales
 * counter k against the largest and returns 0 when every counter is 0.
 */
#include "Interval_Counts.h"

#include "platform/vb/Vb_convert.h"

#include <algorithm>

void Interval_Counts::Add(int32_t interval_ms) {
    ++counts_[static_cast<size_t>(std::clamp(interval_ms, 0, Last))];
}

int32_t Interval_Counts::Max() const { return *std::max_element(counts_.begin(), counts_.end()); }

int32_t Interval_Counts::Bar_Length(int k, int32_t full) const {
    const int32_t max = Max();
    if (max == 0) return 0;
    return vb::CLng(static_cast<double>(Count(k)) / max * full);
}
