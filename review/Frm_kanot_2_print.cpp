// The review window's printouts: the print commands, the single frame, the picture series with its
// grid, the page footer's parts and the event logo.
#include "Frm_kanot_2.h"

#include "platform/gdi/Gdi_objects.h"
#include "platform/printer/Page_image.h"
#include "platform/printer/System_printer.h"
#include "platform/ui/Dialog_service.h"
#include "platform/ui/Picture_box.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "results/Form_LCS_preview.h"
#include "results/Frm_results.h"
#include "results/Module_Vantorel_export.h"
#include "results/Module_Vantorel_print.h"
#include "review/Module_Vantorel_results.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant.h"
#include "shell/Non_dependant.h"

#include <QSlider>

#include <algorithm>
#include <cmath>

using namespace Module_Vantorel;

namespace {

// The review picture as it is shown: field, overlay and stamp.
QImage Shown_Picture(ui::Picture_box& box) {
    const gdi::Bitmap* surface = box.hDC()->Surface();
    if (!surface) return {};
    const QImage view(surface->Bits(), surface->Width(), surface->Height(), surface->Stride(), QImage::Format_BGR888);
    // Rows are stored bottom-up.
    return view.mirrored(false, true);
}

}  // namespace

bool Frm_kanot_2::Check_File_Open() {
    bool open = false;
    vb::Trap(Is_Compiled, "Check_File_Open of Form frm_kanot_2", [&] {
        open = File_open();
        if (!open) ui::MsgBox("No file open!", ui::vbOKOnly);
    });
    return open;
}

void Frm_kanot_2::Handle_Print_results() {
    if (Check_File_Open()) Frm_results::Instance().Print_Results(false);
}

// Print_Results(true) is sent first. After a half-second pause, the preview window is raised and
// focused, but only in preview mode and only when it is visible.
void Frm_kanot_2::Handle_Print_Series() {
    vb::Trap(Is_Compiled, "handle_print_series of Form Frm_kanot_2", [this] {
        if (!Check_File_Open()) return;
        Frm_results::Instance().Print_Results(true);
        Non_dependant::Do_Sleep(500, true);
        Form_LCS_preview& preview = Form_LCS_preview::Instance();
        if (Print_Preview_Mode && preview.Visible()) {
            preview.activateWindow();
            preview.setFocus();
        }
    });
}

void Frm_kanot_2::Handle_Print_Single() {
    if (Check_File_Open()) PrintSingle();
}

// Example: top 1000, footer 9000 and ratio 0.75 give height 8000 and width nearbyint(10666.7) =
// 10667. With left 600 and right 10000 the room is 9300, so the width drops to 9300 and the height
// becomes 6975.
printer::Page_size Frm_kanot_2::Single_Picture_Size(double top, double picture_ratio, double left, double right,
                                                    double footer) {
    double height = footer - top;
    double width = std::nearbyint(height / picture_ratio);
    // Fitted into the page box across too: a wide picture keeps its proportions and its right edge.
    const double room = right - 100 - left;
    if (width > room) {
        width = std::floor(room);
        height = width * picture_ratio;
    }
    return {vb::CLng(width), vb::CLng(height)};
}

// The order matters: the preview page is cleared, the printout is begun, the target is cleared
// when it is the preview box, and then the static content is printed. A failure in the static
// content leaves without painting and without Printer_End.
void Frm_kanot_2::PrintSingle() {
    vb::Trap(Is_Compiled, "PrintSingle of Form frm_kanot_2", [this] {
        const std::string heat = Replay_File.Heat_ID(1);
        Form_LCS_preview::Instance().Clear_Page();
        Begin_Printout(Strip_Diacritics(Event_Name + " Heat " + heat + " Single"));
        Frm_results& results = Frm_results::Instance();
        if (Print_Target == results.Picture_preview.get()) Print_Target->Cls();
        if (!results.Print_Static_Content()) return;
        printer::Print_target& target = *Print_Target;
        target.CurrentX(Print_Left + 100);
        target.CurrentY(Header_Bottom);
        target.FontSize(16);
        target.Print("Heat = " + heat);
        // This is measured after the font is set to 16, so that the picture's top (two line
        // heights under the header) clears both text lines.
        const int32_t line_height = vb::CLng(target.TextHeight("Heat"));
        target.CurrentX(Print_Left + 100);
        target.Print("Video field no: " + std::to_string(Slider_play->value()) + "\r\n");
        const QImage picture = Shown_Picture(*Picture_large);
        const double top = Header_Bottom + 2.0 * line_height;
        // This is height over width in the box's own scale, the ratio Single_Picture_Size keeps.
        const double ratio = Picture_large->ScaleHeight() / Picture_large->ScaleWidth();
        const printer::Page_size size =
            Single_Picture_Size(top, ratio, Print_Left + 100, Print_Right, Footer_Y_position);
        target.PaintPicture(picture, Print_Left + 100, top, size.Width, size.Height);
        Printer_End();
    });
}

// This counts cells of x_width plus a 5% gap. The last cell needs no trailing gap, so one gap is
// added to the space. Example: width 10000 and cells of 2000 give (10000 + 100) / 2100 = 4.8, so
// 4. It also sets X_gap, which Print_Series_HD uses to place columns.
int16_t Frm_kanot_2::Num_X_prints(int16_t x_width) {
    X_gap = 0.05F;
    return vb::To_Int16(static_cast<int64_t>(std::floor((Avail_Print_Width + 0.05 * x_width) / (x_width + 0.05 * x_width))));
}

// This works like Num_X_prints down the page and sets Y_gap, which Print_Series_HD uses to place
// rows.
int16_t Frm_kanot_2::Num_Y_prints(int16_t Y_height) {
    Y_gap = 0.05F;
    return vb::To_Int16(
        static_cast<int64_t>(std::floor((Avail_Print_Height + 0.05 * Y_height) / (Y_height + 0.05 * Y_height))));
}

// Each placed picture is re-rendered in Picture_large and captured from it, so the box's shown
// field and stamp change as a side effect. Example: width 9000, height 6000 and ratio 0.75 with k
// = 3 give cells of 3000 by 2250, but only 2 across and 2 down. Five places move on to k = 4: 2250
// by 1688 cells, 3 by 3, which is enough.
void Frm_kanot_2::Print_Series_HD() {
    vb::Trap(Is_Compiled, "Print_Series of Form frm_kanot_2", [this] {
        printer::Print_target& target = *Print_Target;
        Avail_Print_Width = vb::CLng(Print_Right - Print_Left);
        const float ratio = static_cast<float>(Picture_large->ScaleHeight() / Picture_large->ScaleWidth());
        const int32_t y0 = Frm_results::Instance().Y_Pos_After_Results;
        // The last row may reach over the footer line.
        Avail_Print_Height = Footer_Y_position + 500 - y0;
        int16_t count = 0;
        // Only places whose result is below Disqualified get a cell.
        for (int16_t place = 1; place <= Result_Places; ++place)
            if (Lane_Active_Heat_Array[place].Heat_result < Disqualified) ++count;
        int16_t width = 0, height = 0, across = 0, down = 0;
        // Smaller pictures, more to a row, until every place has its cell; at most nine to a row.
        for (int16_t k = 3; k <= 10; ++k) {
            width = vb::CInt(static_cast<double>(Avail_Print_Width) / k);
            height = vb::CInt(width * ratio);
            across = Num_X_prints(width);
            down = Num_Y_prints(height);
            if (across * down >= count) break;
        }
        // The cell list is rebuilt to match exactly the pictures painted in this run.
        Series_Cells.clear();
        int16_t place = 0;
        for (int16_t row = 1; row <= down; ++row) {
            for (int16_t column = 1; column <= across; ++column) {
                ++place;
                // The break leaves only the current row. The next row keeps counting places from
                // where this one stopped.
                if (place > Result_Places || Lane_Active_Heat_Array[place].Heat_result > Disqualified - 1) break;
                // The box is cleared, moved to the place's goal field, redrawn, stamped with the
                // place and refreshed. The capture below takes the picture as these steps leave
                // it.
                Picture_large->Picture(QImage());
                Picture_large->Cls();
                Set_Slider_Value(Go_to_Goal_field(place));
                Slider_play_Scroll();
                Print_Place_string(std::to_string(place));
                P_Large_refresh();
                const QImage picture = Shown_Picture(*Picture_large);
                // Example: width 2250 with a 5% gap in column 3 gives 2362.5 × 2 = 4725 past
                // Print_Left.
                const int32_t x = vb::CLng((width + width * X_gap) * (column - 1) + Print_Left);
                const int32_t y = vb::CLng((height + height * Y_gap) * (row - 1) + y0);
                target.PaintPicture(picture, x, y, width, height);
                Series_Cells.push_back({place, x, y, width, height});
                Non_dependant::Do_Sleep(100, false);
            }
        }
    });
}

void Frm_kanot_2::Make_Print_Footer() {
    // The printer name is left empty when Printers_Num is 0. Then no default printer is asked for.
    vb::Trap(Is_Compiled, "Make_Print_footer of Form frm_kanot_2", [] {
        // Composed with or without a printer; the time is filled in when a page is printed.
        Print_Footer_Text = {true, Program_Name, Version_String, Non_dependant::Get_Computer_Name(),
                              Printers_Num != 0 ? printer::Default_Printer_Name() : std::string()};
    });
}

void Frm_kanot_2::item_select_logo_file_Click() {
    // This trap is passed true where the others pass Is_Compiled.
    vb::Trap(true, "item_select_logo_file_Click of Form frm_kanot_2", [this] {
        // The drive's root by default; a switched-off (empty) logo starts there too.
        std::string logo = Non_dependant::Read_Ini("Canoe", "event_logo", Ini_file_path, "/");
        if (logo.find('/') == std::string::npos) logo = "/";
        const std::string folder = Non_dependant::ParsePath(logo, 16);
        ui::File_Request request{"Select Logo File", "Picture file (*.jpg;*.gif;*.bmp)|*.jpg;*.gif;*.bmp", folder, ""};
        // The chosen path goes to the ini file before Load_logo runs, because Load_logo reads the
        // path back from there, not from Event_Logo_Path.
        const std::optional<std::string> chosen = ui::Dialogs().Open_File(request);
        // Cancel switches the logo off.
        if (chosen) Event_Logo_Path = *chosen;
        Non_dependant::Write_Ini("Canoe", "event_logo", chosen ? Event_Logo_Path : std::string(), Ini_file_path);
        Load_logo();
        Arrange_Frames();
    });
}

void Frm_kanot_2::Load_logo() {
    vb::Trap(Is_Compiled, "Load_logo of Form frm_kanot_2", [this] {
        Picture_logo->Picture(QImage());
        // This overwrites Event_Logo_Path with the stored setting, whatever it held before.
        Event_Logo_Path = Non_dependant::Read_Ini("Canoe", "event_logo", Ini_file_path, "N/A");
        // Marked loaded only once the picture is in hand, so that a file that is no picture leaves the
        // page header with the event name.
        Event_Logo_Loaded = false;
        // A missing file hides the logo box and leaves Event_Logo_Loaded false, with no error
        // raised.
        if (!Module_dependant::FileExists(Event_Logo_Path)) {
            Picture_logo->hide();
            return;
        }
        const QImage logo(QString::fromStdString(Event_Logo_Path));
        if (logo.isNull()) {
            Picture_logo->hide();
            // Raising leaves the trapped block here, so a file that is not a picture never reaches
            // the scaling below.
            vb::Raise(481, "Invalid picture");
        }
        Event_Logo_Loaded = true;
        // The smaller of the two factors keeps the aspect ratio inside the box. Example: a 400×400
        // logo in a 200×100 box gives f = 0.25, so 100×100. The max(1, …) keeps a tiny factor from
        // asking for a zero size.
        const double f = std::min(static_cast<double>(Picture_logo->width()) / logo.width(),
                                  static_cast<double>(Picture_logo->height()) / logo.height());
        Picture_logo->Picture(logo.scaled(std::max(1, static_cast<int>(logo.width() * f)),
                                          std::max(1, static_cast<int>(logo.height() * f)), Qt::IgnoreAspectRatio,
                                          Qt::SmoothTransformation));
        Picture_logo->show();
    });
}
