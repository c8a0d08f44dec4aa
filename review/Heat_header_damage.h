#pragma once
// The values of an open heat's header that the review cannot take, in a header that parses: a number
// out of its range or no number, or a lane count no course has (a damaged file, or one edited by hand).
// A damaged file is no fault of the program: the heat is refused, or shown without that value, in one
// plain message that names the file and the value.
#include <cstdint>
#include <string>
#include <vector>

class cls_VideoFile_handler;

class Heat_header_damage {
public:
    // Reads every value of the open heat's header that opening it for review takes.
    explicit Heat_header_damage(cls_VideoFile_handler& file);
    // The open heat's start and start tick, which tell whether it holds a start: when one cannot be read, or
    // holds what no capture writes (a start outside its day, a start without its tick), what cannot take the
    // heat, told plainly with the heat and the value and `outcome`, what is left undone; else "".
    static std::string Start_Refusal(cls_VideoFile_handler& file, const std::string& outcome);

    // The start, its tick or its correction: every time shown is counted from them.
    bool Refused() const { return refused_; }
    bool Without_Lane_Marks() const { return without_marks_; }
    bool Without_Goal_Line() const { return without_goal_; }
    bool Without_Segment_Count() const { return without_segments_; }
    // A lane whose result record cannot be read shows no result (the loader reads on past it); every write
    // keeps the record as it stands.
    bool Lane_Records_Unreadable() const { return !unreadable_results_.empty(); }
    // What stops a result for `lane`: the first such record of a lane the heat shows (its course's lanes;
    // every lane where it has no course that can be read), since the heat's results would stand without that
    // lane's, or `lane`'s own, which the result would write over. Told plainly with the heat and the record
    // (`lane 2's result record "x"`) and `outcome`, what is left undone; "" when nothing stops it.
    std::string Results_Refusal(int16_t lane, const std::string& outcome) const;
    // The same of the first such record of a lane the heat shows: a printout or an export would leave that
    // lane out. A lane off the course takes no result here, so the others print without it.
    std::string Shown_Results_Refusal(const std::string& outcome) const;
    // The message, one line for each value left out; "" when every value can be taken.
    std::string Message() const;

private:
    static std::string Line(const std::string& path, const std::string& value, const std::string& outcome);
    bool Shown(int16_t lane) const;
    void Add(const std::string& value, const std::string& outcome);

    std::string path_;
    bool refused_ = false;
    bool without_marks_ = false;
    bool without_goal_ = false;
    bool without_segments_ = false;
    // The course's lanes, first to last; all where the heat has none that can be read.
    int16_t first_shown_ = 0, last_shown_ = INT16_MAX;
    struct Unreadable_record {
        int16_t lane;
        std::string value;
    };
    std::vector<Unreadable_record> unreadable_results_;
    std::vector<std::string> lines_;
};
