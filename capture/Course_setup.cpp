/*
 * Moves the live preview's course to and from the program-wide course values, so its own copy can
 * be lent to them and then taken back.
 */
#include "Course_setup.h"

#include <utility>

using namespace Module_Vantorel;

Course_setup Course_setup::Take() {
    // Aggregate order must follow the fields' declaration: count, lanes, goal, then lane_zero,
    // show_lanes, flip_lanes and show_goalline.
    return {Lane_Count, Lane_Collection, Setup_Goalline, Lane_Zero, Show_Lanes, Flip_Lanes, Show_Goalline};
}

void Course_setup::Swap() {
    std::swap(lane_count, Lane_Count);
    std::swap(lanes, Lane_Collection);
    std::swap(goal, Setup_Goalline);
    std::swap(lane_zero, Lane_Zero);
    std::swap(show_lanes, Show_Lanes);
    std::swap(flip_lanes, Flip_Lanes);
    std::swap(show_goalline, Show_Goalline);
}
