#include "Module_Vantorel_results.h"

#include "Heat_header_damage.h"
#include "Module_Vantorel_course.h"
#include "header/Cls_XML_header.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "shell/Module_Vantorel.h"
#include "store/cls_VideoFile_handler.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <string>
#include <utility>
#include "platform/vb/Program_state.h"

namespace Module_Vantorel {

namespace {

constexpr int16_t Heat = 1;
static_assert(Result_Lanes == Cls_XML_header::Extra_Lane + 1, "the records end at the header's extra lane");

bool Holds_Nothing(const Lane_Heat_Result& r) {
    return (r.Heat_result == 0 || r.Heat_result == No_Result) && r.Click_time == 0 && r.Goal_field == 0;
}

// The header's copy of a lane's record; none where it cannot be read.
std::optional<Lane_Heat_Result> Held_Record(cls_VideoFile_handler& file, int16_t lane) {
    try {
        return Read_Lane_Record(file, Heat, lane);
    } catch (const VbError&) {
        return std::nullopt;
    }
}

std::array<Lane_Heat_Result, Result_Lanes> No_Results() {
    std::array<Lane_Heat_Result, Result_Lanes> records{};
    for (int16_t lane = 0; lane < Result_Lanes; ++lane) records[static_cast<size_t>(lane)] = {lane, No_Result, 0, 0};
    return records;
}

// Place i + 1 follows place i.
bool In_Order(const Lane_Heat_Result& a, const Lane_Heat_Result& b) {
    return !(b.Heat_result < a.Heat_result || (b.Heat_result == a.Heat_result && b.Click_time < a.Click_time));
}

}  // namespace

Lane_Heat_Result Read_Lane_Record(cls_VideoFile_handler& file, int16_t heat, int16_t lane) {
    Lane_Heat_Result r{lane, 0, 0, 0};
    r.Heat_result = file.Heat_time(heat, lane);
    if (r.Heat_result == 0) r.Heat_result = No_Result;
    r.Click_time = file.Heat_Clicktime(heat, lane);
    r.Goal_field = file.Heat_Goalfield(heat, lane);
    return r;
}

void Load_All_Heats_Array_from_File(cls_VideoFile_handler& file, int16_t heat) {
    // A record that cannot be read (a damaged file) leaves its lane without a result, never the zeros a close
    // leaves (a time of 0 ms each) nor what the heat held before; the lanes after it are read all the same.
    // The first failure is raised once every lane is read.
    const std::array<Lane_Heat_Result, Result_Lanes> none = No_Results();
    std::exception_ptr first_failure;
    for (int16_t lane = 0; lane < Result_Lanes; ++lane) {
        try {
            Lane_all_Heats_Array[static_cast<size_t>(lane)] = Read_Lane_Record(file, heat, lane);
        } catch (...) {
            Lane_all_Heats_Array[static_cast<size_t>(lane)] = none[static_cast<size_t>(lane)];
            if (!first_failure) first_failure = std::current_exception();
        }
    }
    if (!first_failure) return;
    Copy_Active_Heat();
    Lane_Active_Heat_Array_Sort();
    std::rethrow_exception(first_failure);
}

void Copy_Active_Heat() {
    for (int16_t lane = 0; lane < Result_Lanes; ++lane) {
        Lane_Active_Heat_Array[static_cast<int16_t>(lane + 1)] = Lane_all_Heats_Array[static_cast<size_t>(lane)];
        Lane_Active_Heat_Array[static_cast<int16_t>(lane + 1)].Lane = lane;
    }
}

void Lane_all_Heats_Array_Initalize() {
    for (Lane_Heat_Result& r : Lane_Active_Heat_Array.Items) r.Heat_result = No_Result;
}

void Lane_Active_Heat_Array_Sort() {
    auto& places = Lane_Active_Heat_Array.Items;
    bool exchanged = true;
    while (exchanged) {
        exchanged = false;
        for (size_t i = 0; i + 1 < places.size(); ++i) {
            if (!In_Order(places[i], places[i + 1])) {
                std::swap(places[i], places[i + 1]);
                exchanged = true;
            }
        }
    }
}

bool Update_File_from_Array(cls_VideoFile_handler& file, std::string_view refused) {
    const auto records = Lane_all_Heats_Array;
    const std::string header = file.XML_Header_string();
    // What the file did not take is taken back from memory too, so that the next change of another lane
    // does not carry it into the file: the document as it was, and the records as it holds them.
    auto restore = [&] {
        if (header.empty()) return;
        file.XML_Header_string(header);
        try {
            Load_All_Heats_Array_from_File(file, Heat);
        } catch (...) {
            // Unreadable records were unreadable before the change too: they stay without result.
        }
    };
    bool written = false;
    const bool done = vb::Trap(Is_Compiled, "Update_File_from_Array of Module Module_Vantorel", [&] {
        try {
            for (int16_t lane = 0; lane < Result_Lanes; ++lane) {
                const Lane_Heat_Result& r = records[static_cast<size_t>(lane)];
                // A record the header cannot read holds what another program or a hand stored there, and no
                // result read here: it is kept as it stands. The extra lane's record is written only when it
                // carries something, or the header's copy does: a header written without it stays as it was.
                const std::optional<Lane_Heat_Result> held = Held_Record(file, lane);
                if (!held || (lane == Cls_XML_header::Extra_Lane && Holds_Nothing(r) && Holds_Nothing(*held))) continue;
                file.Heat_result(Heat, lane, r.Heat_result);
                file.Heat_Clicktime(Heat, lane, r.Click_time);
                file.Heat_Goalfield(Heat, lane, r.Goal_field);
            }
            written = file.Write_XML_Header(refused);
        } catch (...) {
            restore();
            throw;
        }
    });
    if (done && written) return true;
    if (done) restore();
    return false;
}

void Clear_Lane_Results() {
    Clear_Lane_Objects();
    for (Lane_Heat_Result& r : Lane_all_Heats_Array) {
        r.Heat_result = 0;
        r.Click_time = 0;
        r.Goal_field = 0;
    }
}

bool Clear_All_Results(cls_VideoFile_handler& file) {
    Clear_Lane_Results();
    return !file.File_open() || Update_File_from_Array(file, "nothing is cleared");
}

void Tell_Heat_Refusal(const std::string& told, const std::string& heat, int32_t buttons) {
    std::string line = told;
    for (size_t at = 0; (at = line.find("\r\n", at)) != std::string::npos;) line.replace(at, 2, " ");
    if (line.find(heat) == std::string::npos) line += ": " + heat;
    Write_Event_Log(line);
    ui::MsgBox(told, buttons);
}

bool Tell_Header_Refused(const cls_VideoFile_handler& file, const std::string& read_only, std::string_view refused) {
    // A heat opened for reading whose file may be written is told why: the file's being read-only is not true of it.
    std::string refusal = file.Read_Only_Refusal(refused);
    if (refusal.empty()) refusal = file.Read_only() ? read_only : file.Header_Write_Refusal(refused);
    if (refusal.empty()) return false;
    Tell_Heat_Refusal(refusal, file.File_name());
    return true;
}

Attach_Outcome Attach_Result(cls_VideoFile_handler& file, int16_t Lane, int32_t Heat_result, bool plus_time,
                             std::optional<int32_t> shown_time, int32_t shown_field, int32_t tick) {
    if (Tell_Header_Refused(file, "File is read-only!")) return Attach_Outcome::Read_Only;
    if (Lane < 0 || Lane >= Result_Lanes)
        vb::Raise(vb::Err_Subscript, "Subscript out of range: there is no lane " + std::to_string(Lane));
    const bool code = Heat_result >= First_Code;
    if (!code && !shown_time) return Attach_Outcome::No_Time;
    const int32_t time = code ? 0 : vb::To_Int32(int64_t{*shown_time} + (plus_time ? 10 : 0));
    if (!code && time == 0) {
        ui::MsgBox("A time of 0 ms cannot be stored: the file reads it as no result. Give the lane the time of "
                   "another field, or this time + 1/100.",
                   ui::vbExclamation);
        return Attach_Outcome::Zero_Time;
    }
    // The records as the file holds them. One that cannot be read (a value that is no number, a record the
    // header lacks: a damaged file, no fault of the program) is kept as it stands by the write, so of a lane
    // off the course it stops nothing; of a lane of the course it stops every result, which would stand
    // without that lane's, told as the opening told it.
    try {
        Load_All_Heats_Array_from_File(file, Heat);
    } catch (const VbError&) {
        const Heat_header_damage damage(file);
        if (!damage.Lane_Records_Unreadable()) throw;
        const std::string refusal = damage.Results_Refusal(
            Lane, "the heat takes no new result until that record is repaired and the heat is opened again");
        if (!refusal.empty()) {
            Tell_Heat_Refusal(refusal, file.File_name());
            return Attach_Outcome::Read_Only;
        }
    }
    Lane_Heat_Result& record = Lane_all_Heats_Array[static_cast<size_t>(Lane)];
    if (record.Heat_result != 0 && record.Heat_result != No_Result &&
        ui::MsgBox("Override existing result?", ui::vbOKCancel) == ui::vbCancel)
        return Attach_Outcome::Kept;
    if (code) {
        record.Heat_result = Heat_result;
        record.Goal_field = 0;
    } else {
        record.Heat_result = time;
        record.Goal_field = shown_field;
    }
    record.Click_time = tick;
    return Update_File_from_Array(file) ? Attach_Outcome::Stored : Attach_Outcome::Not_Written;
}

int16_t Lane_To_Place(int16_t lane) {
    for (int16_t place = 1; place <= Result_Lanes; ++place) {
        const Lane_Heat_Result& r = Lane_Active_Heat_Array[place];
        if (r.Lane == lane) return r.Heat_result >= First_Code ? 0 : place;
    }
    return 0;
}

int32_t Go_to_Goal_field(double place) {
    if (!(std::fabs(place) < 1e9)) return 0;
    const int32_t p = vb::CLng(place);
    if (p < 1 || p > Result_Lanes) return 0;
    return Lane_Active_Heat_Array[static_cast<int16_t>(p)].Goal_field;
}

int16_t Find_Place(double lane) {
    const auto marks = static_cast<int16_t>(std::min<size_t>(Lane_Collection.size(), Result_Lanes));
    for (int16_t place = 1; place <= marks; ++place)
        if (static_cast<double>(Lane_Active_Heat_Array[place].Lane) == lane) return place;
    return 0;
}

}  // namespace Module_Vantorel

namespace Module_Vantorel {

std::array<Lane_Heat_Result, Result_Lanes> Lane_all_Heats_Array{};
Heat_places Lane_Active_Heat_Array;
int32_t Heat_Correction_Mill = 0;

namespace {
// What a new process starts with.
[[maybe_unused]] const bool state_reset = vb::On_Program_Reset([] {
    Lane_all_Heats_Array = {};
    Lane_Active_Heat_Array = {};
    Heat_Correction_Mill = 0;
});
}  // namespace

}  // namespace Module_Vantorel
