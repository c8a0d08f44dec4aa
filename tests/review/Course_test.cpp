/*
 * Tests the course state kept in Module_Vantorel globals: lane marks and lane count read from the
 * ini file's [Canoe] section, the goal line, the display options, hit tests on marks and goal-line
 * ends, and marks and goal line taken from a capture header. Each test starts with an empty
 * Lane_Collection, a count of 7 and a setup goal line of (100,100)-(505,100). A failed read can
 * leave some of these values in place, so tests compare against them. Errors raised through vb are
 * collected in reports, so each test can check exactly which errors were raised.
 */
#include "Test_dialogs.h"
#include "Test_errors.h"
#include "header/Cls_XML_header.h"
#include "Header_course.h"
#include "platform/vb/Error_trap.h"
#include "review/Module_Vantorel_course.h"
#include "shell/Module_Vantorel.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace {

using namespace Module_Vantorel;

// A lane mark reduced to its number and position, so a whole collection can be compared in one
// check.
struct Mark {
    int16_t number;
    int32_t x, y;
};

class Course : public testing::Test {
protected:
    // Points the app data folder and ini path at the test folder, so the loaders read only what
    // Ini writes. The globals are reset here because they outlive each test.
    void SetUp() override {
        AppData_Folder = Test_folder() + "/data/vantorel";
        std::filesystem::create_directories(AppData_Folder);
        Ini_file_path = AppData_Folder + "/Vantorel_HDMI.ini";
        Is_Compiled = true;
        Lane_Collection.clear();
        Lane_Count = 7;
        Setup_Goalline = {100, 100, 505, 100};
        // Each error raised through vb becomes one entry "location: number", e.g. "Load_Lanes:
        // 13"; the message and the other arguments are dropped.
        vb::Set_Error_Reporter([this](const std::string&, int32_t number, int32_t, const std::string& location,
                                      const std::string&) { reports.push_back(location + ": " + std::to_string(number)); });
    }
    // Removes the reporter, since its lambda captures this fixture and would otherwise write into
    // a destroyed vector.
    void TearDown() override { vb::Set_Error_Reporter(nullptr); }
    std::vector<std::string> reports;
    // Overwrites the ini file with a [Canoe] section followed by the given lines, which the caller
    // ends with \r\n.
    void Ini(const std::string& canoe_lines) { std::ofstream(Ini_file_path) << "[Canoe]\r\n" << canoe_lines; }
    static std::vector<Mark> Marks() {
        std::vector<Mark> marks;
        for (const Cls_lane& l : Lane_Collection) marks.push_back({l.Lane_number(), l.X(), l.Y()});
        return marks;
    }
    // The default course: sixteen marks numbered 0 to 15 at (15n, 20n), e.g. mark 3 at (45, 60).
    static void Expect_Defaults() {
        auto marks = Marks();
        ASSERT_EQ(marks.size(), 16u);
        for (int16_t i = 0; i < 16; ++i) {
            EXPECT_EQ(marks[i].number, i);
            EXPECT_EQ(marks[i].x, 15 * i);
            EXPECT_EQ(marks[i].y, 20 * i);
        }
    }
    // The whole event log as text; empty when the file does not exist.
    std::string Event_Log() {
        std::ifstream in(AppData_Folder + "/Vantorel_eventlog.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
};

TEST_F(Course, Lanes_from_the_ini_file) {
    // The value is read in four-digit pieces, x then y for each mark: 0120 0300 gives mark 0 at
    // (120, 300), and 0150 0350 gives mark 1 at (150, 350).
    Ini("Lanes=0120030001500350\r\nLane_num=6\r\n");
    Load_Lanes();
    auto marks = Marks();
    ASSERT_EQ(marks.size(), 16u);
    EXPECT_EQ(marks[0].x, 120);
    EXPECT_EQ(marks[0].y, 300);
    EXPECT_EQ(marks[1].x, 150);
    EXPECT_EQ(marks[1].y, 350);
    // Marks the value does not reach are expected at (20, 30), not at the (15n, 20n) default.
    for (int16_t i = 2; i < 16; ++i) {
        EXPECT_EQ(marks[i].number, i);
        EXPECT_EQ(marks[i].x, 20);
        EXPECT_EQ(marks[i].y, 30);
    }
    EXPECT_EQ(Lane_Count, 6);
    EXPECT_NE(Event_Log().find("Load_Lanes_from_ini: 0120030001500350"), std::string::npos);
}

TEST_F(Course, Missing_or_broken_lanes_give_the_default_course_and_keep_the_count) {
    // No key: the default course, the count unread. A piece that is no number: the marks before it
    // stay, the count is not read, and the error is reported. A count that is no number: reported.
    struct Case {
        const char* lines;
        std::vector<Mark> marks;  // empty: the sixteen default marks
        int16_t count;
        const char* report;
    } cases[] = {
        {"", {}, 7, nullptr},
        {"Lanes=01200300015x0350\r\nLane_num=6\r\n", {{0, 120, 300}}, 7, "Load_Lanes: 13"},
        {"Lanes=01200300abcd\r\nLane_num=6\r\n", {{0, 120, 300}}, 7, "Load_Lanes: 13"},
        {"Lanes=0120030001500350\r\nLane_num=six\r\n", {}, 7, "Load_Lanes: 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        // Reset for each case, so a count still at 7 shows it was not read.
        Lane_Count = 7;
        reports.clear();
        Ini(c.lines);
        Load_Lanes();
        // No marks and no report means the default course; given marks must match exactly;
        // otherwise the count failed after every mark was read.
        if (c.marks.empty() && c.report == nullptr) {
            Expect_Defaults();
        } else if (!c.marks.empty()) {
            auto marks = Marks();
            ASSERT_EQ(marks.size(), c.marks.size());
            for (size_t i = 0; i < marks.size(); ++i) {
                EXPECT_EQ(marks[i].number, c.marks[i].number);
                EXPECT_EQ(marks[i].x, c.marks[i].x);
                EXPECT_EQ(marks[i].y, c.marks[i].y);
            }
        } else {
            ASSERT_EQ(Marks().size(), 16u);  // every mark read before the count
            EXPECT_EQ(Marks()[1].x, 150);
        }
        EXPECT_EQ(Lane_Count, c.count);
        EXPECT_EQ(reports, c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
    }
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
}

TEST_F(Course, Goal_line_from_the_ini_file_end_by_end) {
    struct Case {
        const char* text;
        Goal_line expected;
        const char* report;
    } cases[] = {
        {"320,40,320,560", {320, 40, 320, 560}, nullptr},
        {"320,40,330", {320, 40, 330, 100}, "Load_Goalline: 9"},
        {"320,40,x,560", {320, 40, 505, 100}, "Load_Goalline: 13"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Reset for each case, because ends the text does not reach keep these values:
        // "320,40,330" leaves y2 at 100, and "320,40,x,560" leaves x2 and y2 at 505 and 100.
        Setup_Goalline = {100, 100, 505, 100};
        reports.clear();
        Ini(std::string("Goalline=") + c.text + "\r\n");
        Load_Goalline();
        EXPECT_EQ(Setup_Goalline.x1, c.expected.x1);
        EXPECT_EQ(Setup_Goalline.y1, c.expected.y1);
        EXPECT_EQ(Setup_Goalline.x2, c.expected.x2);
        EXPECT_EQ(Setup_Goalline.y2, c.expected.y2);
        EXPECT_EQ(reports, c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
    }
}

TEST_F(Course, Options_read_only_exact_True) {
    // Only the exact text True turns an option on, so "true" leaves Lane_Zero false; options the
    // ini leaves out are expected as asserted below.
    Ini("ShowLanes=False\r\nLane_Zero=true\r\n");
    Load_options();
    EXPECT_FALSE(Show_Lanes);
    EXPECT_FALSE(Flip_Lanes);
    EXPECT_TRUE(Show_Goalline);
    EXPECT_TRUE(Rotate_Preview);
    EXPECT_FALSE(Lane_Zero);
    EXPECT_FALSE(Loading_Options);
    EXPECT_NE(Event_Log().find("Load_Options_from_ini FalseFalseTrueTrueFalse"), std::string::npos);
}

TEST_F(Course, Mark_hit_test_is_strict_at_twelve_and_a_half_pixels) {
    Cls_lane lane;
    lane.Lane_pos_X(100);
    lane.Lane_pos_Y(200);
    struct Case {
        float x, y;
        bool within;
    } cases[] = {{112.4f, 200, true}, {112.5f, 200, false}, {87.6f, 187.6f, true},
                 {87.5f, 200, false}, {100, 212.5f, false}, {100, 187.6f, true}};
    // The test is a box, not a circle: each axis must be strictly less than 12.5 from the mark. So
    // (87.6, 187.6), about 17.5 away on the diagonal, is within, while (112.5, 200) is not.
    for (const Case& c : cases) EXPECT_EQ(lane.Within(c.x, c.y), c.within) << c.x << "," << c.y;
}

TEST_F(Course, First_mark_in_order_wins_and_a_miss_keeps_the_index) {
    // Mark 0 at (100, 200) and mark 1 at (105, 205) overlap. (103, 203) lies within both, and the
    // first in collection order wins; Current_Lane is the mark's number and Current_Lane_Index its
    // position from 1.
    Ini("Lanes=0100020001050205\r\nLane_num=2\r\n");
    Load_Lanes();
    Check_within_lanes(103, 203);
    EXPECT_EQ(Current_Lane, 0);
    EXPECT_EQ(Current_Lane_Index, 1);
    Check_within_lanes(116, 210);
    EXPECT_EQ(Current_Lane, 1);
    EXPECT_EQ(Current_Lane_Index, 2);
    // A miss sets Current_Lane to -1 but keeps the last index.
    Check_within_lanes(500, 500);
    EXPECT_EQ(Current_Lane, -1);
    EXPECT_EQ(Current_Lane_Index, 2);
}

TEST_F(Course, Goal_line_handles_reach_six_before_and_twelve_after_an_end) {
    Setup_Goalline = {300, 100, 300, 400};
    struct Case {
        float x, y;
        int16_t handle;
    } cases[] = {{294, 100, 0},      {294.5f, 100, 1}, {311.9f, 111.9f, 1}, {312, 100, 0},
                 {300, 394.5f, 2},   {311, 411, 2},    {300, 412, 0},       {300, 250, 0}};
    // Around the end (300, 100), x 294 (6 before) and x 312 (12 after) both miss, while 294.5 and
    // 311.9 hit, so both bounds are excluded. Handle 1 is the first end, 2 the second, and 0 is
    // none, which includes the middle of the line.
    for (const Case& c : cases) {
        Check_Within_Selection_Boxes(c.x, c.y);
        EXPECT_EQ(Selected_Goal_Handle, c.handle) << c.x << "," << c.y;
    }
}

// A header as the capture console writes it: marks at positions 1 to the lane count.
void Write_Course(Cls_XML_header& h, int16_t lanes, int16_t start) {
    // Mark i is placed at (50i, 300 + i), e.g. mark 3 at (150, 303), which the hit test in the
    // header test relies on.
    Vantorel_Mode = true;
    h.Vantorel(true);
    h.Create_Header();
    h.Num_Lanes(lanes);
    h.Start_lane(start);
    for (int16_t i = 1; i <= lanes; ++i) h.Lane_pos(i, 50 * i, 300 + i);
    h.Set_Goalline(320, 40, 330, 560);
}

TEST_F(Course, Lanes_and_goal_line_from_a_header) {
    struct Case {
        int16_t lanes, start;
    } cases[] = {{4, 0}, {4, 1}, {16, 1}, {0, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.lanes) + " from " + std::to_string(c.start));
        Cls_XML_header h;
        Write_Course(h, c.lanes, c.start);
        Header_course course(h);
        Load_Lanes_From_Header(course);
        auto marks = Marks();
        ASSERT_EQ(marks.size(), static_cast<size_t>(c.lanes));
        for (int16_t i = 1; i <= c.lanes; ++i) {
            // Numbers run from the header's start lane: start 0 gives 0 to 3, start 1 gives 1 to
            // 4, and zero lanes leave the collection empty.
            EXPECT_EQ(marks[i - 1].number, c.start + i - 1);
            EXPECT_EQ(marks[i - 1].x, 50 * i);
            EXPECT_EQ(marks[i - 1].y, 300 + i);
        }
        Load_File_Goalline(course);
        EXPECT_EQ(File_Goalline.x1, 320);
        EXPECT_EQ(File_Goalline.y2, 560);
    }
    // Hit tests on the marks the header gave.
    Cls_XML_header h;
    Write_Course(h, 4, 1);
    Header_course course(h);
    Load_Lanes_From_Header(course);
    // (150, 303) is exactly header mark 3, which with start lane 1 has number 3 and position 3.
    Check_within_lanes(150, 303);
    EXPECT_EQ(Current_Lane, 3);
    EXPECT_EQ(Current_Lane_Index, 3);
}

TEST_F(Course, A_header_goal_line_at_zero_is_none) {
    Cls_XML_header h;
    Write_Course(h, 2, 1);
    // An x1 of 0 clears all four ends, overwriting the earlier (1, 2, 3, 4).
    h.Set_Goalline(0, 40, 330, 560);
    Header_course course(h);
    File_Goalline = {1, 2, 3, 4};
    Load_File_Goalline(course);
    EXPECT_EQ(File_Goalline.x1, 0);
    EXPECT_EQ(File_Goalline.y1, 0);
    EXPECT_EQ(File_Goalline.x2, 0);
    EXPECT_EQ(File_Goalline.y2, 0);
}

TEST_F(Course, A_failing_header_leaves_the_marks_made_before) {
    Ini("");
    // Sixteen default marks come first, to show the header load replaces them rather than
    // appending: 17 marks follow, not 33.
    Load_Lanes();
    Cls_XML_header h;
    Write_Course(h, 16, 1);
    h.Num_Lanes(17);  // the header has no mark 17
    Header_course course(h);
    EXPECT_NE(Error_Of([&] { Load_Lanes_From_Header(course); }), 0);
    // Marks 1 to 16 with their numbers and positions, the last one where it was made.
    auto marks = Marks();
    ASSERT_EQ(marks.size(), 17u);
    for (int16_t i = 1; i <= 16; ++i) {
        EXPECT_EQ(marks[i - 1].number, i);
        EXPECT_EQ(marks[i - 1].x, 50 * i);
        EXPECT_EQ(marks[i - 1].y, 300 + i);
    }
    // Mark 17 is made at its default (15n, 20n), here (255, 340), before its position is read, and
    // stays there when the read fails.
    EXPECT_EQ(marks[16].number, 17);
    EXPECT_EQ(marks[16].x, 15 * 17);
    EXPECT_EQ(marks[16].y, 20 * 17);
}

}  // namespace
