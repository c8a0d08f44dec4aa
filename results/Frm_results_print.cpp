// The results window's printing: the Printer | Preview choice, the page furniture every printout
// carries, the result sheet, and the developer menu's printer test and position test.
#include "Frm_results.h"

#include "Module_Vantorel_export.h"
#include "Module_Vantorel_print.h"
#include "Results_export.h"
#include "Review_window_commands.h"
#include "platform/printer/Page_image.h"
#include "platform/printer/System_printer.h"
#include "platform/ui/Dialog_service.h"
#include "platform/ui/Picture_box.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "resources/Resources.h"
#include "review/Heat_header_damage.h"
#include "review/Module_Vantorel_results.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant_windows.h"
#include "shell/Non_dependant.h"
#include "store/cls_VideoFile_handler.h"

#include <QLabel>
#include <QRadioButton>

#include <algorithm>

namespace Review = Review_window_commands;
using namespace Module_Vantorel;

namespace {

// Of all trapped errors, Print_Static_Content shows only this number as a plain "Printer error"
// box; every other number gets the usual report.
constexpr int32_t Err_Printer = 482;
constexpr int32_t Black = 0;
constexpr int32_t Blue = 255 << 16;

// Read from the program's resources. Bytes that hold no image give a null QImage, not an error.
QImage Product_Logo() {
    const std::vector<uint8_t> bytes = resources::Load_Res_Data("bitmap", "VANTOREL_LOGGA");
    return QImage::fromData(bytes.data(), static_cast<int>(bytes.size()));
}

// The event logo file as a picture; error 481 ("Invalid picture") when it is none.
QImage Picture_File(const std::string& path) {
    QImage picture(QString::fromStdString(path));
    if (picture.isNull()) vb::Raise(481, "Invalid picture");
    return picture;
}

}  // namespace

void Frm_results::Handle_Preview() {
    vb::Trap(Is_Compiled, "Handle_Preview of Form Frm_results", [this] {
        // In preview mode the preview's page picture is the target.
        if (Print_Preview_Mode) {
            Print_Target = Picture_preview.get();
            return;
        }
        Print_Preview_Mode = false;
        // Without a printer the system printer makes a PDF file.
        Print_Target = &System_Printer();
    });
}

void Frm_results::Opt_printer_Click(int16_t Index) {
    vb::Trap(Is_Compiled, "Opt_printer_Click of Form Frm_results", [&] {
        (void)Index;
        // Index is not used: only the state of button 0 ("Preview") decides the mode, so either
        // button's click sets it the same way.
        Print_Preview_Mode = Opt_printer(0).isChecked();
        Handle_Preview();
    });
}

bool Frm_results::Print_Static_Content() {
    // done becomes true only when the body runs to its end. An error anywhere leaves it false, and
    // Print_Results then stops the printout.
    bool done = false;
    const auto body = [&] {
        printer::Print_target& target = *Print_Target;
        printer::Page_image& scratch = *Pict_temp_page;
        const double L = Print_Left, T = Print_Top, R = Print_Right, B = Print_Bottom;
        const double target_height = target.ScaleHeight();
        // The scratch starts empty and tiny. It is loaded with the logo only to measure it:
        // logo_height and the logo's width come from its scale afterwards.
        scratch.Picture(QImage());
        scratch.Resize(1, 1);

        target.ForeColor(Black);
        target.DrawWidth(2);
        target.Box(vb::CLng(L), vb::CLng(T), vb::CLng(R), vb::CLng(B));

        const QImage logo = Product_Logo();
        scratch.Picture(logo);
        const int32_t logo_height = scratch.ScaleHeight();
        // The logo's left edge, 100 twips inside the page box's right side. For example, with R =
        // 11308.8 and a logo 2000 wide, X_logo is 9209.
        const int32_t X_logo = vb::CLng(R - scratch.ScaleWidth() - 100);
        target.PaintPicture(logo, X_logo, 0.03 * target_height);

        scratch.FontName("Arial");
        scratch.FontSize(28);
        scratch.FontBold(true);
        scratch.Picture(QImage());
        scratch.Cls();
        // The header's room: from 300 twips inside the left edge up to the logo. For example, with
        // L = 595.2 and X_logo 9209, W_avail is 8314.
        const int32_t W_avail = vb::CLng(X_logo - (L + 300));

        QImage header;
        if (Event_Logo_Loaded) {
            // An unreadable logo file raises 481 here, which the trap reports; the printout then
            // stops.
            header = Picture_File(Event_Logo_Path);
            scratch.Picture(header);
        } else {
            const std::string name = Review::Replay_File().Event_name();
            scratch.ForeColor(Blue);
            scratch.Resize(W_avail, logo_height);
            // The size is fitted in the window's scratch box, in screen pixels, as the screen shows it.
            const int32_t twips = ui::Twips_Per_Pixel_X();
            // Twips are turned into screen pixels, with at least 1 pixel per side, so the fitting
            // box is never empty.
            Pict_temp->resize(std::max(1, W_avail / twips), std::max(1, logo_height / ui::Twips_Per_Pixel_Y()));
            Pict_temp->FontBold(true);
            scratch.FontName("Arial");
            // The size is measured with three characters more than the name itself.
            scratch.FontSize(Module_dependant::Max_Font(*Pict_temp, name + "xxx"));
            // The scratch is cut to the name's height, so the header picture is as high as its
            // text.
            scratch.Resize(W_avail, vb::CLng(scratch.TextHeight(name)));
            scratch.Cls();
            scratch.Print(name);
            header = scratch.Image();
        }
        const double width = scratch.ScaleWidth(), height = scratch.ScaleHeight();
        // The header is only scaled down, never up. For example, a header 10000 wide with W_avail
        // 8314 is drawn at f ≈ 0.8314.
        const double f = width > W_avail ? W_avail / width : 1.0;
        target.PaintPicture(header, L + 100, 0.03 * target_height, width * f, height * f);
        // Taken from the unscaled height, so a header drawn smaller still reserves its full
        // height.
        const int32_t header_bottom = vb::CLng(height + T + 100);

        scratch.FontName("Arial");
        scratch.FontSize(8);
        scratch.FontBold(false);
        scratch.Picture(QImage());
        scratch.Cls();
        scratch.ForeColor(Black);
        const cls_VideoFile_handler& file = Review::Replay_File();
        const auto [line1, line2] = File_Name_Lines(file.File_name());
        scratch.Resize(1, 1);
        // The block is as wide as the first line plus "xx" and 50 twips, and five text lines high:
        // room for up to four lines (the name's two, creation, last change).
        scratch.Resize(vb::CLng(scratch.TextWidth(line1 + "xx") + 50), vb::CLng(5 * scratch.TextHeight(line1)));
        scratch.Cls();
        scratch.CurrentX(50);
        scratch.Print(line1);
        if (!line2.empty()) {
            scratch.CurrentX(50);
            scratch.Print(line2);
        }
        scratch.CurrentX(50);
        scratch.Print("File created at: " + file.DateCreated());
        scratch.Print("File last modified at: " + file.DateLastModified());
        scratch.DrawWidth(1);
        // The frame sits 1 twip inside the block and stops 20 twips short of its bottom.
        scratch.Box(1, 1, scratch.ScaleWidth() - 1, scratch.ScaleHeight() - 20);
        target.PaintPicture(scratch.Image(), R - scratch.ScaleWidth() - 100, 0.14 * target_height,
                            scratch.ScaleWidth(), scratch.ScaleHeight());
        const int32_t file_bottom = vb::CLng(0.12 * target_height + scratch.ScaleHeight());

        // The body starts below whichever ends lower, the header or the file block.
        Header_Bottom = vb::To_Int16(std::max(header_bottom, file_bottom));

        target.FontName("Arial");
        target.FontSize(8);
        target.FontBold(false);
        target.FontUnderline(false);
        target.CurrentX(L + 100);
        // The footer stands 200 twips above the page box's bottom; that position is handed to the
        // review window.
        target.CurrentY(B - 200);
        Review::Set_Footer_Y_position(vb::CLng(target.CurrentY()));
        // The time of printing, not of the program's start.
        target.Print(Print_Footer_Text.Text(Non_dependant::Now_Text()));
        done = true;
    };
    // Either way the error ends the body early, so done stays false.
    vb::Trap_With(Is_Compiled, body, [](const VbError& e) {
        if (e.Number() == Err_Printer) ui::MsgBox("Printer error", ui::vbOKOnly);
        else vb::Report_Error(e, "Print_Static_Content of Form Frm_results");
    });
    return done;
}

void Frm_results::Print_Results(bool with_pictures) {
    vb::Trap(Is_Compiled, "Print_Results of Form Frm_results", [&] {
        // The rows and the series show the heat as this program read it: a result another program stored
        // since would be missing from the page, and so would a lane of the course whose record it cannot read.
        cls_VideoFile_handler& file = Review::Replay_File();
        // The checks run in order and the first refusal stops the printout, before any page is
        // begun.
        std::string refusal = file.Changed_Refusal("nothing is printed");
        if (refusal.empty())
            refusal = Heat_header_damage(file).Shown_Results_Refusal(
                "a printout cannot print that lane's result; nothing is printed");
        if (!refusal.empty()) {
            Module_Vantorel::Tell_Heat_Refusal(refusal, file.File_name());
            return;
        }
        const std::string heat = file.Heat_ID(1);
        const std::string kind = with_pictures ? "Series" : "Results";
        Begin_Printout(Strip_Diacritics(Event_Name + " Heat: " + heat + " " + kind));
        // A printout whose page furniture failed ends here, without Printer_End.
        if (!Print_Static_Content()) return;
        printer::Print_target& target = *Print_Target;
        target.CurrentX(Print_Left);
        target.CurrentY(Header_Bottom);
        target.FontSize(16);
        target.Print("Results for Heat: " + heat);
        target.FontSize(10);
        target.CurrentX(Print_Left);
        target.Print("\r\n");
        // A fixed-width font, so that the padding Result_Sheet_Line adds lines the columns up
        // under this header.
        target.FontName("Courier New");
        target.FontSize(15);
        target.FontUnderline(true);
        target.CurrentX(Print_Left);
        target.FontBold(true);
        target.Print("Place Lane       Time   Diff.");
        target.FontUnderline(false);
        std::vector<Results_export::Result_Row> shown;
        // Every shown row is collected; Export_Rows stops at the first one without a place.
        for (auto& [row, label] : Lbl_result_rank)
            shown.push_back({label->text().toStdString(), Lbl_result_lane(row).text().toStdString(),
                             Lbl_result_time(row).text().toStdString(), Lbl_result_delta_time(row).text().toStdString()});
        // Places 13 to 16, which the window has no rows for, follow the shown ones.
        for (const Results_export::Result_Row& row : Results_export::Export_Rows(shown, Heat_Correction_Mill)) {
            target.CurrentX(Print_Left);
            target.Print(Result_Sheet_Line(row));
        }
        // The body ends 300 twips below the last result line, and Y_Pos_After_Results keeps that
        // position.
        target.CurrentY(target.CurrentY() + 300);
        Y_Pos_After_Results = vb::CInt(target.CurrentY());
        if (with_pictures) Review::Print_Series_HD();
        Printer_End();
    });
}

void Frm_results::item_printer_test_Click() {
    // The printer test draws only the page furniture, and ends the printout only when that
    // succeeded.
    if (Print_Static_Content()) Printer_End();
}

// The window moves to the review window's right edge and keeps its own top.
void Frm_results::item_test_position_Click() { Move(Review::Right_Edge(), Top()); }
