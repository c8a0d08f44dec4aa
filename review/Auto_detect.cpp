/*
 * Tests pixel colours against trigger limits, reads the limits and the extra reference point from
 * texts, and scans the goal line span by span. A Detector keeps its spans between fields.
 * Test_Auto_Lanes builds them from the lane marks on first use and clears each unfired span's hit
 * count for every field. A span that fires stays fired until Reset or a new set-up.
 */
#include "Auto_detect.h"

#include "Cls_lane.h"
#include "imaging/Class_line.h"
#include "platform/vb/Vb_convert.h"

#include <limits>

namespace Auto_detect {

bool Triggers(const Non_dependant::HSL_Color& hsl, const Trigger_levels& levels) {
    // Every bound is strict: with the default limits, a hue of exactly 40 or 88, a saturation of
    // exactly 40 or a luminance of exactly 50 does not trigger.
    return levels.Hue_min < hsl.Hue && hsl.Hue < levels.Hue_max && hsl.Sat > levels.Sat_min && hsl.Lum > levels.Lum_min;
}

std::optional<Trigger_levels> Levels_From_Texts(const std::string& hue_min, const std::string& hue_max,
                                                const std::string& sat_min, const std::string& lum_min) {
    // All four texts are checked before any is converted, so one bad text gives nothing rather
    // than a partial set of limits.
    for (const std::string* text : {&hue_min, &hue_max, &sat_min, &lum_min})
        if (!vb::Is_Numeric(*text)) return std::nullopt;
    return Trigger_levels{vb::CDbl(hue_min), vb::CDbl(hue_max), vb::CDbl(sat_min), vb::CDbl(lum_min)};
}

bool Read_Extra_line(const std::string& spare, int16_t& Extra_X, int16_t& Extra_Y) {
    // "0000" is refused before any parsing, and both outputs stay untouched.
    if (spare == "0000") return false;
    const size_t comma = spare.find(',');
    if (comma == std::string::npos) return false;
    const std::string x = spare.substr(0, comma);
    std::string y = spare.substr(comma + 1);
    // Only the piece between the first and second comma is y; anything after a second comma is
    // dropped, so "12,34,5" reads as 12 and 34.
    if (const size_t next = y.find(','); next != std::string::npos) y.resize(next);
    if (!vb::Is_Numeric(x) || !vb::Is_Numeric(y)) return false;
    const double vx = vb::CDbl(x), vy = vb::CDbl(y);
    // The range reaches half a unit past each int16 end because CInt rounds: 32767.4 is taken and
    // rounds to 32767, while 32767.5 would round to 32768 and is refused.
    constexpr double low = std::numeric_limits<int16_t>::min() - 0.5, high = std::numeric_limits<int16_t>::max() + 0.5;
    // On refusal neither output is written, because both assignments come after this check.
    if (!(vx > low && vx < high && vy > low && vy < high)) return false;
    Extra_X = vb::CInt(vx);
    Extra_Y = vb::CInt(vy);
    return true;
}

void Detector::Setup_Lanes_Auto_Detect(const std::vector<Cls_lane>& lanes) {
    // assign drops any earlier spans, so hit counts and fired flags all start afresh.
    Lane_Spans.assign(lanes.size(), Lane_Span{});
    for (size_t i = 0; i < lanes.size(); ++i) {
        Lane_Spans[i].Bottom_Y = vb::To_Int16(lanes[i].Y());
        // Span i runs from the previous mark's row down to its own row. The first lane uses
        // Extra_Y. Marks at rows 100 and 160 with Extra_Y 40 give spans 40–100 and 100–160,
        // sharing row 100. Extra_Y is read only here, so a later change reaches the spans only
        // after Reset.
        Lane_Spans[i].Top_Y = i == 0 ? Extra_Y : vb::To_Int16(lanes[i - 1].Y());
    }
}

std::vector<int16_t> Detector::Test_Auto_Lanes(const std::vector<Cls_lane>& lanes, Field_pixels& field,
                                               const Goal_line& line,
                                               const std::function<bool(int32_t pixel)>& pixel_test,
                                               const std::function<void(int16_t span)>& fire) {
    // Set-up happens on the first test after construction or Reset.
    if (Lane_Spans.empty()) Setup_Lanes_Auto_Detect(lanes);
    // Ends on one row give X_Coord_by_Y no column for a row, so sampling is skipped.
    const bool sampled = line.y1 != line.y2;
    Class_line goal;
    goal.Start_Point(line.x1, line.y1);
    goal.End_Point(line.x2, line.y2);
    goal.Length();
    std::vector<int16_t> fired;
    for (size_t i = 0; i < Lane_Spans.size(); ++i) {
        Lane_Span& span = Lane_Spans[i];
        if (span.Triggered) continue;
        // Hits are counted per field: an unfired span restarts at 0 on each call, so all of its
        // hits must come from one field.
        span.Hits = 0;
        if (!sampled) continue;
        for (int32_t y = span.Top_Y; y <= span.Bottom_Y; ++y) {
            // The line's member takes the row as an offset from its first end.
            const int32_t offset = y - line.y1;
            // A row whose offset from y1 does not fit the int16 argument is skipped rather than
            // wrapped.
            if (offset < std::numeric_limits<int16_t>::min() || offset > std::numeric_limits<int16_t>::max()) continue;
            const int16_t x = goal.X_Coord_by_Y(static_cast<int16_t>(offset));
            if (pixel_test(field.Get_Field_Pixel(x, static_cast<int16_t>(y)))) ++span.Hits;
        }
        // Three hits fire the span. A fired span is skipped on later calls and keeps its last hit
        // count.
        if (span.Hits > 2) {
            span.Triggered = true;
            fired.push_back(static_cast<int16_t>(i));
            // The returned list holds the same indexes that fire sees, in the same order.
            if (fire) fire(static_cast<int16_t>(i));
        }
    }
    return fired;
}

void Run(int32_t num_fields, const std::function<void(int32_t field)>& show, const std::function<bool()>& stop,
         const std::function<void()>& test) {
    // Fields count from 1. stop is asked after a field is shown and before it is tested, so a stop
    // leaves the shown field untested.
    for (int32_t field = 1; field <= num_fields; ++field) {
        show(field);
        if (stop()) return;
        test();
    }
}

}  // namespace Auto_detect
