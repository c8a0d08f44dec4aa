#pragma once
// The lane marks a heat's header holds: lane number, x and y of each, in header order (none when the
// heat cannot be opened).
#include "store/cls_VideoFile_handler.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

inline std::vector<std::array<int32_t, 3>> Header_Marks(const std::string& heat) {
    std::vector<std::array<int32_t, 3>> marks;
    cls_VideoFile_handler reader;
    reader.File_name(heat);
    reader.Open_RGB_File();
    if (!reader.File_open()) return marks;
    for (int16_t i = 1; i <= reader.Lane_count(); ++i)
        marks.push_back({reader.Start_lane() + i - 1, reader.LaneX(i), reader.LaneY(i)});
    reader.Close_File();
    return marks;
}
