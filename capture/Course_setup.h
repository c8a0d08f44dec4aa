#pragma once
// The course the operator set up in the live preview: lane count, marks, goal line, first lane and the
// overlay options. The review window shows its open heat's course in the same program-wide values, so
// the live preview keeps its own copy: it lends it to those values only for the time of one of its own
// operations, and a new heat is made from that copy, never from what the review window holds.
#include "review/Module_Vantorel_course.h"

#include <cstdint>
#include <vector>

struct Course_setup {
    int16_t lane_count = 0;
    std::vector<Cls_lane> lanes;
    Module_Vantorel::Goal_line goal;
    bool lane_zero = false, show_lanes = false, flip_lanes = false, show_goalline = false;

    // The course as the program-wide values hold it now.
    static Course_setup Take();
    // Exchanges this course with the program-wide values: done twice, both are as they were.
    void Swap();
};
