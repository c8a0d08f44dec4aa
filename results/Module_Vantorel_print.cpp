/*
 * Printing state shared by the results window and the preview window. Check_Printer and
 * Set_Printer_Page fix the page size, and Set_Page_Box derives the margins from it, so the page
 * box must be set after them. Begin_Printout and Printer_End bracket each printout drawn on
 * Print_Target. The helpers format the result sheet's rows and the file block's name lines, and a
 * program reset returns every value to its start.
 */
#include "Module_Vantorel_print.h"

#include "Form_LCS_preview.h"
#include "Frm_results.h"
#include "Module_Vantorel_export.h"
#include "platform/fs/File_system.h"
#include "platform/printer/Page_image.h"
#include "platform/printer/Printer.h"
#include "platform/printer/System_printer.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "results/Results_export.h"
#include "shell/Module_Vantorel.h"
#include "platform/vb/Program_state.h"

namespace Module_Vantorel {

namespace {

constexpr int16_t No_Printer_Width = 11904;
constexpr int16_t No_Printer_Height = 16834;

}  // namespace

// For example, "Printed by P at: T /V /Computer: C /Printer: X"; the printer part is left out when
// Printer is empty.
std::string Print_Footer::Text(const std::string& printed_at) const {
    if (!Made) return {};
    std::string text = "Printed by " + Program + " at: " + printed_at + " /" + Version + " /Computer: " + Computer;
    if (!Printer.empty()) text += " /Printer: " + Printer;
    return text;
}

void Check_Printer() {
    // Set before the trap, so an error while counting leaves the count at 0.
    Printers_Num = 0;
    vb::Trap_With(
        true,
        [] {
            Printers_Num = vb::To_Int16(static_cast<int64_t>(printer::Printer_Names().size()));
            if (Printers_Num < 1) {
                Printer_Width = No_Printer_Width;
                Printer_Height = No_Printer_Height;
                return;
            }
            // When a side does not fit, Set_Printer_Page falls back to the no-printer page on its
            // own.
            Set_Printer_Page(printer::Default_Page_Size());
            // One copy of every printout.
            System_Printer().Copies(1);
        },
        [](const VbError&) {
            Printer_Width = No_Printer_Width;
            Printer_Height = No_Printer_Height;
        });
}

void Set_Printer_Page(printer::Page_size page) {
    vb::Trap_With(
        true,
        [&] {
            // Both sides are replaced together: when either conversion fails, the handler sets
            // both to the default page.
            Printer_Width = vb::To_Int16(page.Width);
            Printer_Height = vb::To_Int16(page.Height);
        },
        [](const VbError&) {
            Printer_Width = No_Printer_Width;
            Printer_Height = No_Printer_Height;
        });
}

void Set_Page_Box() {
    // For example, an 11904 x 16834 page gives Left 595.2, Right 11308.8, Top 336.68 and Bottom
    // 15992.3.
    Print_Left = static_cast<float>(0.05 * Printer_Width);
    Print_Top = static_cast<float>(0.02 * Printer_Height);
    Print_Right = static_cast<float>(0.95 * Printer_Width);
    Print_Bottom = static_cast<float>(0.95 * Printer_Height);
}

printer::System_printer& System_Printer() {
    // One printer object lasts for the program's life. Its PDF folder is chosen again on every
    // call, so an export folder made later is used from then on.
    static printer::System_printer the_printer("");
    // Beside the exported results, where the operator looks for them; the data folder while there is
    // no export folder.
    the_printer.Pdf_Folder(fs::Folder_Exists(Export_Folder) ? Export_Folder : AppData_Folder);
    return the_printer;
}

void Begin_Printout(const std::string& title) {
    printer::System_printer& system = System_Printer();
    // A document still open from an earlier printout is dropped before the new one starts.
    if (system.Printing()) system.Abort_Doc();
    Frm_results& results = Frm_results::Instance();
    // The preview page is cleared only while it is the target; the printer's document was already
    // dropped above.
    if (Print_Target == results.Picture_preview.get()) Print_Target->Cls();
    Print_Job_Title = title;
    Application_Title = title;
    System_Printer().Job_Name(title);
}

void Printer_End() {
    vb::Trap(Is_Compiled, "Printer_End of Module Module_canoe", [] {
        Form_LCS_preview& preview = Form_LCS_preview::Instance();
        // The page image goes to the preview window and is then cleared, so the next printout
        // starts on a blank page.
        if (Print_Preview_Mode) {
            printer::Page_image& page = *Frm_results::Instance().Picture_preview;
            preview.Clear_Page();
            preview.Show();
            preview.Show_Page(page.Image());
            page.Picture(QImage());
            page.Cls();
            preview.activateWindow();
            preview.setFocus();
            return;
        }
        preview.Hide();
        printer::System_printer& system = System_Printer();
        // Read before End_Doc ends the document. A printout that went to a real printer has an
        // empty Output_File, and Tell_Pdf_File says nothing for it.
        const bool printed = system.Printing();
        const int error = system.End_Doc();
        Application_Title = App_Title;
        if (error) Tell_Print_Failure(system.Output_File(), error);
        else if (printed) Tell_Pdf_File(system.Output_File());
    });
}

void Tell_Pdf_File(const std::string& file) {
    if (!file.empty()) ui::MsgBox("No printer is installed: the printout is saved as " + file, ui::vbOKOnly);
}

void Tell_Print_Failure(const std::string& file, int error) {
    ui::MsgBox(printer::Print_Failure_Text(file, error), ui::vbExclamation);
}

printer::Page_size Preview_Window_Size(printer::Page_size page, int32_t work_height) {
    // Nothing is scaled when the page already fits or its height is not positive. For example, an
    // 11904 x 16834 page and a work area 12000 high give f ≈ 0.7128, so about 8486 x 12000.
    if (work_height >= page.Height || page.Height <= 0) return page;
    const float f = static_cast<float>(work_height) / static_cast<float>(page.Height);
    return {vb::CLng(f * static_cast<float>(page.Width)), vb::CLng(static_cast<float>(page.Height) * f)};
}

int16_t Mill_Time_Part(const std::string& Part, int32_t Mill) {
    // C++ % keeps the sign, so a negative Mill gives negative parts. For example, 45296789 ms
    // gives h 12, in_hour 2096789, m 34, s 56 and t 78.
    const int32_t d = Mill % 86400000;
    const int32_t in_hour = d % 3600000;
    if (Part == "h") return static_cast<int16_t>(d / 3600000);
    if (Part == "m") return static_cast<int16_t>(in_hour / 60000);
    if (Part == "s") return static_cast<int16_t>(in_hour % 60000 / 1000);
    if (Part == "t") {
        const int32_t ms = in_hour % 60000 % 1000;
        // Negative milliseconds round down: -5 ms gives -((5 + 9) / 10) = -1.
        return static_cast<int16_t>(ms >= 0 ? ms / 10 : -((-ms + 9) / 10));
    }
    return 0;
}

}  // namespace Module_Vantorel

namespace Module_Vantorel {

namespace {

std::string Right_Aligned(const std::string& text, int width) {
    // Length is counted in QString units, not UTF-8 bytes, so "Å" pads like "A". For example, "5"
    // at width 3 becomes "  5".
    const auto length = static_cast<int>(QString::fromStdString(text).size());
    return length >= width ? text : std::string(static_cast<size_t>(width - length), ' ') + text;
}

}  // namespace

std::string Result_Sheet_Line(const Results_export::Result_Row& row) {
    const std::string text = " " + Right_Aligned(row.Place, 3) + Right_Aligned(row.Lane, 6) + "  ";
    // A status row prints its words where the time and difference would stand.
    if (row.Time == "DSQ") return text + " Disqualified";
    if (row.Time == "DNF") return text + " Did not finish";
    if (row.Time == "DNS") return text + " Did not start";
    return text + row.Time + "  " + row.Delta;
}

std::pair<std::string, std::string> File_Name_Lines(const std::string& path) {
    const QString line = QString::fromStdString("File name: " + path);
    // The line is cut in QString units rather than bytes, so the cut does not fall inside a
    // multi-byte character's bytes. For example, a 70-character path makes an 81-character line:
    // its first 60 characters, then the other 21.
    if (line.size() <= 60) return {line.toStdString(), {}};
    return {line.left(60).toStdString(), line.mid(60).toStdString()};
}

}  // namespace Module_Vantorel

namespace Module_Vantorel {

int16_t Printers_Num = 0;
int16_t Printer_Width = 0;
int16_t Printer_Height = 0;
float Print_Left = 0;
float Print_Top = 0;
float Print_Right = 0;
float Print_Bottom = 0;
bool Print_Preview_Mode = true;
printer::Print_target* Print_Target = nullptr;
std::string Print_Job_Title;
std::string Application_Title;
std::string Event_Logo_Path;
bool Event_Logo_Loaded = false;
int16_t Header_Bottom = 0;
Print_Footer Print_Footer_Text;

namespace {
// What a new process starts with.
[[maybe_unused]] const bool state_reset = vb::On_Program_Reset([] {
    Printers_Num = 0;
    Printer_Width = 0;
    Printer_Height = 0;
    Print_Left = 0;
    Print_Top = 0;
    Print_Right = 0;
    Print_Bottom = 0;
    Print_Preview_Mode = true;
    Print_Target = nullptr;
    Print_Job_Title = {};
    Application_Title = {};
    Event_Logo_Path = {};
    Event_Logo_Loaded = false;
    Header_Bottom = 0;
    Print_Footer_Text = {};
});
}  // namespace

}  // namespace Module_Vantorel
