#pragma once
// The counts of a heat's capture segments that its header did not take at their end (another program held the
// heat, the disk refused the header): owed to that heat until a write of its header takes them, whatever the slot
// that recorded them does meanwhile, and kept in the ini file across a restart of the program.
#include <cstdint>
#include <optional>
#include <string>

class cls_VideoFile_handler;

struct Owed_counts {
    std::string path;  // the heat's capture file
    int32_t segments = 0;
    int32_t smallest = 999999, largest = 0;
    int32_t reductions = 0;
    int16_t fps = -1;  // -1: none measured
    std::string last_capture_time;

    // Puts `more`, of later segments, behind these: the latest segment's rate and time hold.
    void Add(const Owed_counts& more);
    // Into the open heat's header document, onto what it counts already.
    void Put_Into(cls_VideoFile_handler& store) const;
    // As the ini file keeps them: "<segments>,<smallest>,<largest>,<reductions>,<fps>,<last capture time>,<path>",
    // the path last, whatever it holds.
    std::string Text() const;
    // Counts read back from Text; nothing where the text is not one of its.
    static std::optional<Owed_counts> From_Text(const std::string& text);
};
