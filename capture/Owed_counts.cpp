/*
 * Keeps a heat's owed segment counts and moves them in three ways. Add joins later segments onto
 * earlier ones. Put_Into adds the totals onto the header of the open store. Text and From_Text
 * write and read the one-line ini form.
 */
#include "Owed_counts.h"

#include "platform/vb/Vb_convert.h"
#include "store/cls_VideoFile_handler.h"

#include <algorithm>
#include <charconv>
#include <vector>

void Owed_counts::Add(const Owed_counts& more) {
    segments += more.segments;
    // smallest starts at 999999, so merging an empty Owed_counts never lowers a real minimum.
    smallest = std::min(smallest, more.smallest);
    largest = std::max(largest, more.largest);
    reductions += more.reductions;
    // The rate and the time are replaced, not combined: the later segments' values win, even an
    // fps of -1.
    fps = more.fps;
    last_capture_time = more.last_capture_time;
}

void Owed_counts::Put_Into(cls_VideoFile_handler& store) const {
    Cls_XML_header& h = store.Header();
    // The sum is taken in 64 bits before To_Int32, so the addition itself cannot overflow int32.
    h.Segments_no(vb::To_Int32(int64_t{h.Segments_no()} + segments));
    // The header's size range can only widen, never narrow.
    if (largest > h.RGB_Compressed_max_Size()) h.RGB_Compressed_max_Size(largest);
    if (smallest < h.RGB_Compressed_min_Size()) h.RGB_Compressed_min_Size(smallest);
    // Clamped to int16, so for example 40000 reductions add 32767 and a negative count adds 0.
    store.Add_Reduced_Quality_num(static_cast<int16_t>(std::clamp(reductions, 0, 32767)));
    // -1 means no rate was measured, so the header keeps the rate it had.
    if (fps >= 0) store.Measured_fps(fps);
    store.Last_Capture_time(last_capture_time);
}

std::string Owed_counts::Text() const {
    return std::to_string(segments) + "," + std::to_string(smallest) + "," + std::to_string(largest) + "," +
           std::to_string(reductions) + "," + std::to_string(fps) + "," + last_capture_time + "," + path;
}

std::optional<Owed_counts> Owed_counts::From_Text(const std::string& text) {
    // Six numbers (the capture time among them), then the path.
    std::vector<int64_t> numbers;
    size_t at = 0;
    // Reads exactly six numbers, each ending at a comma. Whatever follows the sixth comma is the
    // path, commas included, so "12,3000,9000,2,25,4567,a,b.avi" gives the path "a,b.avi".
    while (numbers.size() < 6) {
        const size_t comma = text.find(',', at);
        if (comma == std::string::npos) return std::nullopt;
        int64_t value = 0;
        const auto [end, error] = std::from_chars(text.data() + at, text.data() + comma, value);
        // Rejects an empty field, a sign-only field or trailing characters such as "12x":
        // from_chars must stop exactly at the comma.
        if (error != std::errc() || end != text.data() + comma) return std::nullopt;
        numbers.push_back(value);
        at = comma + 1;
    }
    Owed_counts owed;
    owed.path = text.substr(at);
    const auto fits = [](int64_t value, int64_t low, int64_t high) { return value >= low && value <= high; };
    // There must be at least one segment, fps may be -1 (none) up to INT16_MAX, and an empty path
    // is refused.
    if (owed.path.empty() || !fits(numbers[0], 1, INT32_MAX) || !fits(numbers[1], 0, INT32_MAX) ||
        !fits(numbers[2], 0, INT32_MAX) || !fits(numbers[3], 0, INT32_MAX) || !fits(numbers[4], -1, INT16_MAX) ||
        !fits(numbers[5], 0, INT32_MAX))
        return std::nullopt;
    owed.segments = static_cast<int32_t>(numbers[0]);
    owed.smallest = static_cast<int32_t>(numbers[1]);
    owed.largest = static_cast<int32_t>(numbers[2]);
    owed.reductions = static_cast<int32_t>(numbers[3]);
    owed.fps = static_cast<int16_t>(numbers[4]);
    // The time comes back as decimal text, so a time that Text wrote with non-digits makes the
    // line unreadable here.
    owed.last_capture_time = std::to_string(numbers[5]);
    return owed;
}
