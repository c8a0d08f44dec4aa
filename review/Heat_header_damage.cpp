/*
 * Checks each header value that opening a heat for review reads, by doing the read and turning a
 * failed read or an out-of-range number into a message line that names the file, the value and
 * what follows. The constructor goes in a fixed order. Timing comes first, and a failure there
 * ends the checks. Then come the lane count and marks, the segment count, the goal line and each
 * lane's result record. The lane range it settles picks each result line's text and which records
 * the two refusal methods report. Start_Refusal runs the timing checks alone.
 */
#include "Heat_header_damage.h"

#include "Module_Vantorel_results.h"
#include "header/Cls_XML_header.h"
#include "store/cls_VideoFile_handler.h"

#include <cstdint>
#include <optional>

namespace {

// A count above this is reported before any mark is read, so at most sixteen marks are checked.
constexpr int32_t Most_Lane_Marks = 16;

// `what` with the text the header holds for it when `read` cannot take it; nothing when it can.
template <class Read>
std::optional<std::string> Unreadable(const std::string& what, Read&& read) {
    // Only the two error kinds caught below become text. A VbError with another number, and any
    // other exception, passes on to the caller.
    try {
        read();
        return std::nullopt;
    } catch (const Cls_XML_header::Value_error& e) {
        return what + " \"" + e.Text() + "\"";
    } catch (const VbError& e) {
        if (e.Number() != vb::Err_Object_Not_Set) throw;
        return what + ", which it lacks";
    }
}

std::string Quoted(const std::string& what, int64_t value) { return what + " \"" + std::to_string(value) + "\""; }

bool In_16_Bits(int64_t value) { return value >= INT16_MIN && value <= INT16_MAX; }
bool In_32_Bits(int64_t value) { return value >= INT32_MIN && value <= INT32_MAX; }

// A correction that every time shown from it takes: the corrected start, the correction's size and each
// result below ten million (a time, not a code) less the correction.
bool Correction_Fits(int64_t correction, int64_t start) {
    // Worked case: a correction of 2,147,483,647 passes the first test, and 10,000,000 less it is
    // -2,137,483,647, which fits. But -10,000,000 less it is -2,157,483,647, below INT32_MIN, so
    // it is refused. INT32_MIN fails at once, since its negation is one past INT32_MAX.
    constexpr int64_t Times = 10000000;
    return In_32_Bits(-correction) && In_32_Bits(start + correction) && In_32_Bits(Times - correction) &&
           In_32_Bits(-Times - correction);
}

// The start or its tick when one cannot be read; `start` takes the start.
std::optional<std::string> Unreadable_Start(Cls_XML_header& h, int32_t& start) {
    if (auto bad = Unreadable("its start", [&] { start = h.Start_local_mill(1); })) return bad;
    return Unreadable("its start tick", [&] { h.Start_PC_mill(1); });
}

// The first lane mark value the course cannot take, counting `count` marks from the first lane's number.
std::optional<std::string> Unreadable_Mark(Cls_XML_header& h, int16_t count) {
    int16_t start = 0;
    if (auto bad = Unreadable("its first lane's number", [&] { start = h.Start_lane(); })) return bad;
    // Summed in 64 bits so the last lane number is tested before it is formed in 16. A first lane
    // of 32,760 with 16 lanes ends at 32,775 and is refused. A count of zero or less skips the
    // marks.
    if (!In_16_Bits(int64_t{start} + count - 1)) return Quoted("its first lane's number", start);
    for (int16_t mark = 1; mark <= count; ++mark) {
        for (const char* axis : {"x", "y"}) {
            const std::string what = "lane mark " + std::to_string(mark) + "'s " + axis;
            int32_t value = 0;
            if (auto bad = Unreadable(what, [&] { value = *axis == 'x' ? h.Lane_pos_X(mark) : h.Lane_pos_Y(mark); }))
                return bad;
            if (!In_16_Bits(value)) return Quoted(what, value);
        }
    }
    return std::nullopt;
}

}  // namespace

Heat_header_damage::Heat_header_damage(cls_VideoFile_handler& file) : path_(file.File_name()) {
    Cls_XML_header& h = file.Header();
    int32_t start = 0, correction = 0;
    std::optional<std::string> timing = Unreadable_Start(h, start);
    if (!timing) timing = Unreadable("its start correction", [&] { correction = h.Heat_Correction_mill(1); });
    if (!timing && !Correction_Fits(correction, start)) timing = Quoted("its start correction", correction);
    // This returns before any later check, so a refused heat has one line, the other flags false
    // and the shown range at its default.
    if (timing) {
        refused_ = true;
        Add(*timing, "every time shown is counted from it, so the heat is not opened");
        return;
    }

    int16_t count = 0;
    std::optional<std::string> course = Unreadable("its lane count", [&] { count = h.Num_Lanes(); });
    if (!course && count > Most_Lane_Marks) course = Quoted("its lane count", count);
    if (!course) course = Unreadable_Mark(h, count);
    if (course) {
        // The shown range stays at its default, every lane from 0, when the course cannot be read.
        // It also stays there when the count is zero or less.
        without_marks_ = true;
        Add(*course, "it is shown without its lane marks");
    } else if (count > 0) {
        // Start_lane was already read without error inside Unreadable_Mark, and the cast below
        // cannot overflow because that function tested the same sum.
        first_shown_ = h.Start_lane();
        last_shown_ = static_cast<int16_t>(first_shown_ + count - 1);
    }

    // The segment count and goal line are read only to test them. Their values are discarded.
    if (auto bad = Unreadable("its segment count", [&] { h.Segments_no(); })) {
        without_segments_ = true;
        Add(*bad, "its file size is shown without it");
    }

    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (auto bad = Unreadable("its goal line", [&] { h.Get_Goalline(x1, y1, x2, y2); })) {
        without_goal_ = true;
        Add(*bad, "it is shown without its goal line");
    }

    // This runs after the shown range is settled, since Shown picks each line's outcome from it.
    for (int16_t lane = 0; lane < Module_Vantorel::Result_Lanes; ++lane) {
        const std::string what = "lane " + std::to_string(lane) + "'s result record";
        if (auto bad = Unreadable(what, [&] { Module_Vantorel::Read_Lane_Record(file, 1, lane); })) {
            unreadable_results_.push_back({lane, *bad});
            // Every write keeps such a record as it stands; off the course it holds back no result.
            Add(*bad, Shown(lane) ? "that lane shows no result, and the heat takes no new result until that record "
                                    "is repaired and the heat is opened again"
                                  : "that lane is not on the course, so the record is kept as it is and the lanes "
                                    "of the course take their results");
        }
    }
}

bool Heat_header_damage::Shown(int16_t lane) const { return lane >= first_shown_ && lane <= last_shown_; }

std::string Heat_header_damage::Start_Refusal(cls_VideoFile_handler& file, const std::string& outcome) {
    // A capture's start is a time of its day, and comes with the tick of a frame, which a capture never writes
    // as 0.
    constexpr int32_t Day_ms = 86400000;
    Cls_XML_header& h = file.Header();
    int32_t start = 0;
    std::optional<std::string> bad = Unreadable_Start(h, start);
    // The start must lie in [0, 86,400,000) ms, so exactly 86,400,000 is refused. A start of 0
    // passes with any tick. A later start needs a nonzero tick.
    if (!bad && (start < 0 || start >= Day_ms)) bad = Quoted("its start", start);
    if (!bad && start > 0 && h.Start_PC_mill(1) == 0) bad = Quoted("its start tick", 0);
    return bad ? Line(file.File_name(), *bad, outcome) : std::string();
}

std::string Heat_header_damage::Line(const std::string& path, const std::string& value, const std::string& outcome) {
    return "The heat " + path + " holds a value no capture writes, " + value + ": " + outcome + ".";
}

void Heat_header_damage::Add(const std::string& value, const std::string& outcome) {
    lines_.push_back(Line(path_, value, outcome));
}

std::string Heat_header_damage::Results_Refusal(int16_t lane, const std::string& outcome) const {
    // Records are stored in lane order, so this names the lowest lane that is shown or is `lane`
    // itself. Other lanes off the course never stop a result.
    for (const Unreadable_record& record : unreadable_results_)
        if (Shown(record.lane) || record.lane == lane) return Line(path_, record.value, outcome);
    return {};
}

std::string Heat_header_damage::Shown_Results_Refusal(const std::string& outcome) const {
    for (const Unreadable_record& record : unreadable_results_)
        if (Shown(record.lane)) return Line(path_, record.value, outcome);
    return {};
}

std::string Heat_header_damage::Message() const {
    std::string text;
    for (const std::string& line : lines_) text += (text.empty() ? "" : "\r\n") + line;
    return text;
}
