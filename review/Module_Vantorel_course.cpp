/*
 * Keeps the course as process-wide state. Lane marks and goal lines are filled from the ini file's
 * "Canoe" section or from an open heat's header. The hit tests read them to turn a point in video
 * pixels into a mark or a goal-line end, and a program reset restores their starting values. Each
 * ini loader runs under vb::Trap with its name, and a reading error stops it with whatever it had
 * already set.
 */
#include "Module_Vantorel_course.h"

#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/Vb_text.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "platform/vb/Program_state.h"

#include <algorithm>

namespace Module_Vantorel {

namespace {

constexpr int16_t Marks = 16;

std::string Canoe(const std::string& key, const std::string& default_value) {
    return Non_dependant::Read_Ini("Canoe", key, Ini_file_path, default_value);
}

Cls_lane Mark(int16_t number, int32_t x, int32_t y) {
    Cls_lane lane;
    lane.Lane_number(number);
    lane.Lane_pos_X(x);
    lane.Lane_pos_Y(y);
    return lane;
}

// The marks of a "Lanes" text appended one by one, and the ends of a "Goalline" text set one by one;
// each raises the error of the first piece it cannot take.
void Lanes_From_Text(const std::string& text, std::vector<Cls_lane>& lanes) {
    for (int16_t i = 0; i < Marks; ++i) {
        // Each mark takes eight characters counted from 1, four for x then four for y. Mark 2's x
        // is characters 17 to 20 and its y is 21 to 24. Marks here are numbered 0 to 15, unlike
        // the header's numbering from its start lane.
        const std::string x_text = vb::Mid(text, 8 * i + 1, 4);
        const std::string y_text = vb::Mid(text, 8 * i + 5, 4);
        // Only an empty piece gets 20 or 30. Any other piece goes through CLng and raises its
        // error if it is no number.
        const int32_t x = x_text.empty() ? 20 : vb::CLng(x_text);
        const int32_t y = y_text.empty() ? 30 : vb::CLng(y_text);
        lanes.push_back(Mark(i, x, y));
    }
}

void Goal_line_From_Text(const std::string& text, Goal_line& line) {
    const std::vector<std::string> pieces = vb::Split(text, ",");
    int32_t* ends[] = {&line.x1, &line.y1, &line.x2, &line.y2};
    for (size_t i = 0; i < 4; ++i) {
        // The first missing piece raises error 9 after the earlier ends are set. Pieces after the
        // fourth are ignored.
        if (i >= pieces.size()) vb::Raise(9, "Subscript out of range");
        *ends[i] = vb::CLng(pieces[i]);
    }
}

}  // namespace

std::vector<Cls_lane> Default_Lanes() {
    std::vector<Cls_lane> lanes;
    // Marks step 15 across and 20 down per number, so mark 3 sits at (45, 60) and mark 15 at (225,
    // 300).
    for (int16_t i = 0; i < Marks; ++i) lanes.push_back(Mark(i, 15 * i, 20 * i));
    return lanes;
}

void Load_Lanes_and_Goalline() {
    Load_Lanes();
    Load_Goalline();
}

void Load_Lanes() {
    vb::Trap(Is_Compiled, "Load_Lanes", [] {
        // Cleared first, so a failed reading leaves only the marks appended before the bad piece.
        // The default branch returns before Lane_num is read.
        Lane_Collection.clear();
        const std::string s = Canoe("Lanes", "None");
        Write_Event_Log("Load_Lanes_from_ini: " + s);
        if (s == "None") {
            Lane_Collection = Default_Lanes();
            return;
        }
        Lanes_From_Text(s, Lane_Collection);
        // Reached only after all sixteen marks were taken.
        Lane_Count = vb::CInt(Canoe("Lane_num", "5"));
    });
}

void Load_Goalline() {
    vb::Trap(Is_Compiled, "Load_Goalline", [] {
        const std::string s = Canoe("Goalline", "None");
        Write_Event_Log("Load_Goalline_from_ini: " + s);
        // Without the key, Setup_Goalline keeps whatever it held.
        if (s != "None") Goal_line_From_Text(s, Setup_Goalline);
    });
}

void Load_options() {
    vb::Trap(Is_Compiled, "Load_options", [] {
        Loading_Options = true;
        Show_Lanes = Non_dependant::Text_To_Bool(Canoe("ShowLanes", "True"));
        Flip_Lanes = Non_dependant::Text_To_Bool(Canoe("FlipLanes", "False"));
        Show_Goalline = Non_dependant::Text_To_Bool(Canoe("ShowGoalline", "True"));
        Rotate_Preview = Non_dependant::Text_To_Bool(Canoe("Rotate", "True"));
        Lane_Zero = Non_dependant::Text_To_Bool(Canoe("Lane_Zero", "1"));
        using Non_dependant::Bool_To_Text;
        Write_Event_Log("Load_Options_from_ini " + Bool_To_Text(Show_Lanes) + Bool_To_Text(Flip_Lanes) +
                        Bool_To_Text(Show_Goalline) + Bool_To_Text(Rotate_Preview) + Bool_To_Text(Lane_Zero));
        Loading_Options = false;
    });
}

void Check_within_lanes(float x, float y) {
    // A miss sets -1 here but leaves Current_Lane_Index at its last hit.
    Current_Lane = -1;
    for (size_t i = 0; i < Lane_Collection.size(); ++i) {
        if (Lane_Collection[i].Within(x, y)) {
            Current_Lane = Lane_Collection[i].Lane_number();
            Current_Lane_Index = static_cast<int16_t>(i + 1);
            return;
        }
    }
}

bool Course_Has_Lane(int16_t lane) {
    return Lane_Collection.empty() || std::any_of(Lane_Collection.begin(), Lane_Collection.end(),
                                                  [lane](const Cls_lane& mark) { return mark.Lane_number() == lane; });
}

void Check_Within_Selection_Boxes(float x, float y) {
    auto within = [x, y](int32_t ex, int32_t ey) {
        // Both edges are open. For an end at (100, 50), x must lie strictly between 94 and 112 and
        // y strictly between 44 and 62. Where the boxes overlap, the first end wins.
        return static_cast<float>(ex - 6) < x && x < static_cast<float>(ex + 12) && static_cast<float>(ey - 6) < y &&
               y < static_cast<float>(ey + 12);
    };
    Selected_Goal_Handle = 0;
    if (within(Setup_Goalline.x1, Setup_Goalline.y1))
        Selected_Goal_Handle = 1;
    else if (within(Setup_Goalline.x2, Setup_Goalline.y2))
        Selected_Goal_Handle = 2;
}

void Clear_Lane_Objects() {
    for (Cls_lane& lane : Lane_Collection) lane.time(0);
}

void Load_Lanes_From_Header(Course_header& header) {
    // A count of zero or less leaves the collection empty.
    const int16_t n = header.Lane_count();
    Lane_Collection.clear();
    for (int16_t i = 1; i <= n; ++i) Lane_Collection.push_back(Mark(i, 15 * i, 20 * i));
    for (int16_t i = 1; i <= n; ++i) {
        Cls_lane& mark = Lane_Collection[static_cast<size_t>(i - 1)];
        mark.Lane_number(vb::To_Int16(header.Start_lane() + i - 1));
        mark.Lane_pos_X(header.LaneX(i));
        mark.Lane_pos_Y(header.LaneY(i));
    }
}

void Load_File_Goalline(Course_header& header) {
    // Reset first, so a failing Get_Goalline leaves all four ends at 0. A first end such as (0,
    // 40) also gives all zeros, including the second end.
    File_Goalline = {};
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    header.Get_Goalline(x1, y1, x2, y2);
    if (x1 > 0 && y1 > 0) File_Goalline = {x1, y1, x2, y2};
}

}  // namespace Module_Vantorel

namespace Module_Vantorel {

std::vector<Cls_lane> Lane_Collection;
Goal_line Setup_Goalline;
Goal_line File_Goalline;
int16_t Lane_Count = 0;
bool Show_Lanes = false;
bool Flip_Lanes = false;
bool Show_Goalline = false;
bool Rotate_Preview = false;
bool Lane_Zero = false;
bool Loading_Options = false;
int16_t Current_Lane = -1;
int16_t Current_Lane_Index = 0;
int16_t Selected_Goal_Handle = 0;
int32_t Mouse_Down_X = 0;
int32_t Mouse_Down_Y = 0;
int32_t Drag_Start_X = 0;
int32_t Drag_Start_Y = 0;
Goal_line Press_Goalline;

namespace {
// What a new process starts with.
[[maybe_unused]] const bool state_reset = vb::On_Program_Reset([] {
    // Each value matches its definition above, so a reset gives the state a new process starts
    // with.
    Lane_Collection = {};
    Setup_Goalline = {};
    File_Goalline = {};
    Lane_Count = 0;
    Show_Lanes = false;
    Flip_Lanes = false;
    Show_Goalline = false;
    Rotate_Preview = false;
    Lane_Zero = false;
    Loading_Options = false;
    Current_Lane = -1;
    Current_Lane_Index = 0;
    Selected_Goal_Handle = 0;
    Mouse_Down_X = 0;
    Mouse_Down_Y = 0;
    Drag_Start_X = 0;
    Drag_Start_Y = 0;
    Press_Goalline = {};
});
}  // namespace

}  // namespace Module_Vantorel
