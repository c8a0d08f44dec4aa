// The review window's results: a press on the shown field and the lane keys give lanes their results,
// which the heat result model keeps in the file's header; the results window's rows show them sorted.
#include "Frm_kanot_2.h"

#include "Module_Vantorel_course.h"
#include "Module_Vantorel_results.h"
#include "Module_Vantorel_results_windows.h"
#include "platform/gdi/Gdi_draw.h"
#include "platform/gdi/Gdi_objects.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Picture_box.h"
#include "platform/ui/Text_fit.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "results/Frm_results.h"
#include "results/Review_window_commands.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant_windows.h"
#include "shell/Non_dependant.h"

#include <QApplication>
#include <QCursor>
#include <QLabel>
#include <QMenu>

#include <algorithm>

using namespace Module_Vantorel;

namespace {

// Converts a std::string to the QString the labels take.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The type of the results window's rows.
constexpr int Row_Points = 12;

}  // namespace

// The result is stored through Attach_Result. The window is refreshed only when the outcome is
// Stored, and a No_Time outcome beeps. Timed_Result_Count is recounted by Fill_Results inside
// Complete_Result_Array, so a value of 1 after that means this store made the heat's first timed
// result.
void Frm_kanot_2::Attach_Time(int16_t Lane, int32_t Heat_result, bool plus_time) {
    vb::Trap(
        Is_Compiled, "Attach_Time of Form frm_kanot_2",
        [&] {
            if (!File_open()) {
                QApplication::beep();
                return;
            }
            std::optional<int32_t> shown;
            // The shown field's time is passed only when it is known. Otherwise Attach_Result gets
            // an empty optional.
            if (Shown_Field_Time_Known) shown = Shown_Field_Time;
            // Codes at or above First_Code carry no field number. Timed results take the frame
            // number shown in Lbl_frameno.
            const int32_t field = Heat_result >= First_Code ? 0 : vb::CLng(Lbl_frameno->text().toStdString());
            const Attach_Outcome outcome = Attach_Result(Replay_File, Lane, Heat_result, plus_time, shown, field,
                                                         sys::timeGetTime());
            if (outcome == Attach_Outcome::No_Time) QApplication::beep();
            if (outcome != Attach_Outcome::Stored) return;
            Complete_Result_Array();
            New_Graphics();
            if (Timed_Result_Count == 1) Lbl_delta_time_Click();
            SliderPlay_Focus();
            Slider_play_Scroll();
        },
        "p_Active_Result = 1Lane = " + std::to_string(Lane));
}

// The order matters. The heat's lanes are loaded from the file, copied into the active array and
// sorted, and only then are the results window and the graphics rebuilt from that sorted array.
void Frm_kanot_2::Complete_Result_Array() {
    vb::Trap(Is_Compiled, "Complete_Result_Array of Form frm_kanot_2", [this] {
        if (!File_open()) return;
        // A lane record no capture writes was told as the heat opened: that lane shows no result.
        try {
            // A VbError from loading is swallowed, so the copy, sort and display still run on
            // whatever the arrays hold.
            Module_Vantorel::Load_All_Heats_Array_from_File(Replay_File, 1);
        } catch (const VbError&) {
        }
        Copy_Active_Heat();
        Heat_Correction_Mill = Replay_File.Heat_Start_Correction(1);
        Lane_Active_Heat_Array_Sort();
        Frm_results::Instance().Display_Compensate_Mill();
        Frm_results::Instance().Clear_Results();
        Fill_Results();
        New_Graphics();
        Slider_play_Scroll();
    });
}

// This wrapper and the three after it route the module's array routines through this form's error
// trap.
void Frm_kanot_2::Load_All_Heats_Array_from_File(int16_t heat) {
    vb::Trap(Is_Compiled, "Load_All_Heats_Array_from_File of Form frm_kanot_2",
             [&] { Module_Vantorel::Load_All_Heats_Array_from_File(Replay_File, heat); });
}

void Frm_kanot_2::Copy_Active_Heat() {
    vb::Trap(Is_Compiled, "Copy_Active_Heat of Form frm_kanot_2", [] { Module_Vantorel::Copy_Active_Heat(); });
}

void Frm_kanot_2::Lane_Active_Heat_Array_Sort() {
    vb::Trap(Is_Compiled, "Lane_Active_Heat_Array_Sort of Form frm_kanot_2",
             [] { Module_Vantorel::Lane_Active_Heat_Array_Sort(); });
}

void Frm_kanot_2::Lane_all_Heats_Array_Initalize() {
    vb::Trap(Is_Compiled, "Lane_all_Heats_Array_Initalize of Form frm_kanot_2",
             [] { Module_Vantorel::Lane_all_Heats_Array_Initalize(); });
}

// Lane marks and the timed count are reset first, so lanes that no longer have a result lose their
// colour. The count covers only timed places that have a row in the results window.
void Frm_kanot_2::Fill_Results() {
    vb::Trap(Is_Compiled, "Fill_Results of Form frm_kanot_2", [this] {
        Timed_Result_Count = 0;
        if (!File_open()) return;
        for (Cls_lane& mark : Lane_Collection) mark.time(0);
        Frm_results& results = Frm_results::Instance();
        const int32_t correction = Replay_File.Heat_Start_Correction(1);
        // Place 1 after sorting is taken as the reference for the "behind" column.
        const int32_t winner = Lane_Active_Heat_Array[1].Heat_result;
        for (int16_t place = 1; place <= Result_Lanes; ++place) {
            const Lane_Heat_Result& r = Lane_Active_Heat_Array[place];
            // The loop stops at the first place with No_Result or a higher code. Places after it
            // are neither shown nor given to the marks.
            if (r.Heat_result >= No_Result) break;
            const int16_t row = static_cast<int16_t>(place - 1);
            if (results.Lbl_result_rank.Exists(row)) {
                // Places 10 to 12 take a smaller type in their narrow box rather than losing a digit.
                ui::Show_Fitted(results.Lbl_result_rank(row), QString::number(place), Row_Points);
                ui::Show_Fitted(results.Lbl_result_lane(row), QString::number(r.Lane), Row_Points);
                if (r.Heat_result < 10000000) {
                    // The subtraction is done in 64 bits before narrowing. Example: result 67500,
                    // correction 1000 and winner 65000 show 66500 and +2500.
                    const int32_t shown = vb::To_Int32(int64_t{r.Heat_result} - correction);
                    const int32_t behind = vb::To_Int32(int64_t{r.Heat_result} - winner);
                    // A time of an hour or more takes a smaller type rather than losing its end.
                    ui::Show_Fitted(results.Lbl_result_time(row), Q(Non_dependant::Display_Mill_Time(shown, false)),
                                    Row_Points);
                    ui::Show_Fitted(results.Lbl_result_delta_time(row),
                                    Q("+" + Non_dependant::Display_Mill_Time(behind, true)), Row_Points);
                    ++Timed_Result_Count;
                } else if (r.Heat_result == Disqualified) {
                    ui::Show_Fitted(results.Lbl_result_time(row), "DSQ", Row_Points);
                } else if (r.Heat_result == Did_Not_Start) {
                    ui::Show_Fitted(results.Lbl_result_time(row), "DNS", Row_Points);
                } else if (r.Heat_result == Did_Not_Finish) {
                    ui::Show_Fitted(results.Lbl_result_time(row), "DNF", Row_Points);
                }
            }
            // Places beyond the rows still colour their marks.
            for (Cls_lane& mark : Lane_Collection)
                if (mark.Lane_number() == r.Lane) mark.time(r.Heat_result);
        }
        results.Lbl_capture_time->setText(QString::number(Replay_File.Capture_mill_time()));
        const std::string heat = Replay_File.Heat_ID(1);
        // The scratch box takes the heat label's size, so Max_Font measures the heat text in the
        // label's space. A result under 1 is raised to 1.
        results.Pict_temp->resize(results.Lbl_heat->width(), results.Lbl_heat->height());
        // The size the box's own measure gives, made smaller where the label's font needs more room.
        const int largest = std::max<int16_t>(1, Module_dependant::Max_Font(*results.Pict_temp, heat));
        ui::Show_Fitted(*results.Lbl_heat, Q(heat), largest);
        results.Lbl_heat->setToolTip(Q(heat));
    });
}

void Frm_kanot_2::Clear_Results() {
    vb::Trap(Is_Compiled, "Clear_results of Form frm_kanot_2", [] {
        Frm_results& results = Frm_results::Instance();
        // This walks every row that has a rank label and clears the same row in the lane, time and
        // delta columns.
        for (auto& [row, label] : results.Lbl_result_rank) {
            label->clear();
            results.Lbl_result_lane(row).clear();
            results.Lbl_result_time(row).clear();
            results.Lbl_result_delta_time(row).clear();
        }
        results.Lbl_heat->clear();
        results.Lbl_capture_time->clear();
    });
}

void Frm_kanot_2::Set_Captions() {
    vb::Trap(Is_Compiled, "Set_Captions of Form frm_kanot_2", [this] {
        // With a file open the caption shows the file's event name, otherwise the program's
        // Event_Name. The tooltip keeps the full text where the fitted type is small.
        const std::string name = File_open() ? Replay_File.Event_name() : Event_Name;
        QLabel* label = Frm_results::Instance().lbl_event_name;
        ui::Show_Fitted(*label, Q(name), Row_Points);
        label->setToolTip(Q(name));
    });
}

void Frm_kanot_2::Print_Place_string(const std::string& Place) {
    vb::Trap(Is_Compiled, "Print_Place_string of Form frm_kanot_2", [&] {
        const double w = Picture_large->ScaleWidth(), h = Picture_large->ScaleHeight();
        // The stamp box spans 80–97% across and 80–95% down. Example: a 640×480 scale gives
        // 512,384 to 621,456. That is 72 high, so the height is 62; "12" would fit 97 across, so
        // the height stays 62.
        const gdi::Rect box{vb::CLng(0.8 * w), vb::CLng(0.8 * h), vb::CLng(0.97 * w), vb::CLng(0.95 * h)};
        gdi::Device_context* dc = Picture_large->hDC();
        // As large as the corner holds: the low corner of a wide picture, or a place of two digits on a
        // narrow one, would otherwise be cut at the picture's edge (an Arial line is 1.15 times its
        // height, a digit 0.56 times as wide).
        const double fits = std::min((box.bottom - box.top) / 1.15,
                                     (box.right - box.left) / (0.56 * static_cast<double>(std::max<size_t>(1, Place.size()))));
        const int32_t height = std::clamp(static_cast<int32_t>(fits), 1, 120);
        // A negative height asks for the character height itself, not the cell height, in GDI's
        // CreateFont.
        gdi::Font* font = gdi::CreateFontA(-height, 0, 0, 0, 400, false, false, false, 1, 0, 0, 2, 0, "Arial");
        gdi::Gdi_object* previous = gdi::SelectObject(dc, font);
        const int32_t colour = gdi::SetTextColor(dc, 0xFFFFFF);
        const int32_t mode = gdi::SetBkMode(dc, gdi::TRANSPARENT);
        gdi::DrawTextA(dc, Place, box, gdi::DT_CENTER | gdi::DT_TOP | gdi::DT_SINGLELINE | gdi::DT_NOCLIP);
        // The device context's mode, colour and font are restored in reverse order. The font is
        // deleted only after it is deselected, since GDI objects should not be deleted while
        // selected.
        gdi::SetBkMode(dc, mode);
        gdi::SetTextColor(dc, static_cast<gdi::COLORREF>(colour));
        gdi::SelectObject(dc, previous);
        gdi::DeleteObject(font);
        P_Large_refresh();
    });
}

// With a left press in zoom mode, only the zoom point is set. Otherwise the press point is kept,
// and the lane under it decides what happens.
void Frm_kanot_2::Picture_large_MouseDown(int16_t Button, int16_t, float X, float Y) {
    vb::Trap(Is_Compiled, "Picture_large_MouseDown of Form frm_kanot_2", [&] {
        if (!File_open()) return;
        if (Button == 1 && Zoom_Mode) {
            Zoom_X = X;
            Zoom_Y = Y;
            DO_RGB_Zoom();
            return;
        }
        Mouse_Down_X = vb::CLng(X);
        Mouse_Down_Y = vb::CLng(Y);
        Set_Focus();
        // In video pixels with the scale and the stretch the overlay is drawn with.
        const Review_geometry::Point video = Video_Point(X, Y);
        // With Esc held, the press point in video pixels is written into the header's spare field.
        // A failed header write returns without the beep or the redraw.
        if (Non_dependant::Esc_Down()) {
            // What the file does not take the store takes back from memory too.
            Replay_File.Hdr_spare1(vb::CStr(video.X) + "," + vb::CStr(video.Y));
            if (!Replay_File.Write_XML_Header()) return;
            QApplication::beep();
            New_Graphics();
            return;
        }
        Check_within_lanes(video.X, video.Y);
        // While lanes are unlocked, a left press on a lane only starts dragging its mark from the
        // mark's current position. No result is touched.
        if (!Replay_File.Lanes_locked()) {
            if (Button == 1 && Current_Lane >= 0) {
                // Current_Lane_Index counts from 1, and at() throws when it is outside the
                // collection.
                const Cls_lane& mark = Lane_Collection.at(static_cast<size_t>(Current_Lane_Index - 1));
                Drag_Start_X = mark.X();
                Drag_Start_Y = mark.Y();
                Drag_Lane = Current_Lane;
            }
            return;
        }
        // With key 70 held, a press on a lane attaches a time before the button is handled.
        if (Non_dependant::Key_Down(70) && Current_Lane >= 0) Attach_Time(Current_Lane, 0, false);
        if (Button == 1 && Current_Lane >= 0) {
            // A place of 0 or less means the lane has no place, and the field is not moved.
            const int16_t place = Lane_To_Place(Current_Lane);
            if (place > 0) {
                Set_Slider_Value(Go_to_Goal_field(place));
                Slider_play_Scroll();
                Set_Focus();
                Print_Place_string(std::to_string(place));
            }
        } else if (Button == 2 && Current_Lane >= 0 && File_open()) {
            Pict_lane_result->hide();
            menu_Result.Menu()->exec(QCursor::pos());
        }
    });
}

// The menu items act on Current_Lane as the last press on the picture left it. Each item passes
// its own code, 0 with or without plus_time, or No_Result for clearing.
void Frm_kanot_2::item_set_time_Click() { Attach_Time(Current_Lane, 0, false); }
void Frm_kanot_2::item_set_disq_Click() { Attach_Time(Current_Lane, Disqualified, false); }
void Frm_kanot_2::item_set_did_not_finish_Click() { Attach_Time(Current_Lane, Did_Not_Finish, false); }
void Frm_kanot_2::item_set_did_not_start_Click() { Attach_Time(Current_Lane, Did_Not_Start, false); }
void Frm_kanot_2::item_set_time_plus_Click() { Attach_Time(Current_Lane, 0, true); }
void Frm_kanot_2::item_clear_lane_Click() { Attach_Time(Current_Lane, No_Result, false); }

// Every installed command captures this form, so the form has to outlive any use of the commands.
// Right_Edge gives the form's left edge plus its width.
void Frm_kanot_2::Install_Results_Window_Commands() {
    Review_window_commands::Install({
        .Replay_File = [this]() -> cls_VideoFile_handler& { return Replay_File; },
        .Fill_Results = [this] { Fill_Results(); },
        .Complete_Result_Array = [this] { Complete_Result_Array(); },
        .Clear_All_Results = [] { Module_Vantorel::Clear_All_Results(); },
        .Draw_Graphics = [this](bool Refresh, bool StartCam) { Draw_Graphics(Refresh, StartCam); },
        .Show_Field =
            [this](int32_t n) {
                Set_Slider_Value(n);
                Slider_play_Scroll();
            },
        .Set_Focus = [this] { Set_Focus(); },
        .Print_Place_string = [this](const std::string& Place) { Print_Place_string(Place); },
        .SliderPlay_Focus = [this] { SliderPlay_Focus(); },
        .Set_Footer_Y_position = [this](int32_t y) { Footer_Y_position = y; },
        .Print_Series_HD = [this] { Print_Series_HD(); },
        .Handle_Print_results = [this] { Handle_Print_results(); },
        .Handle_Print_Series = [this] { Handle_Print_Series(); },
        .Handle_Print_Single = [this] { Handle_Print_Single(); },
        .Right_Edge = [this] { return Left() + Width(); },
    });
}
