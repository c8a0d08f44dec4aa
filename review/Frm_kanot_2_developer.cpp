// The review window's developer commands: reports, traces, test runs, the file-copy test and the intro.
#include "Frm_kanot_2.h"

#include "diagnostics/Class_disk_mem_perf.h"
#include "diagnostics/Form_KD3_Timing.h"
#include "diagnostics/Module_OS_Version.h"
#include "diagnostics/Timing_self_tests.h"
#include "platform/fs/File_system.h"
#include "platform/gdi/Device_context.h"
#include "platform/gdi/Gdi_blit.h"
#include "platform/jpeg/Jpeg_codec.h"
#include "platform/printer/Printer.h"
#include "platform/ui/Dialog_service.h"
#include "platform/ui/Handler_guard.h"
#include "platform/ui/Picture_box.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/VbError.h"
#include "resources/Resources.h"
#include "results/Module_Vantorel_print.h"
#include "shell/Module_AppUserData.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant.h"
#include "shell/Non_dependant.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QImage>
#include <QLabel>
#include <QSlider>
#include <QScreen>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <vector>

using namespace Module_Vantorel;

namespace {

// The exported pictures are for looking at: a quality that shows no blocks.
constexpr int32_t Export_Quality = 90;

// Every number in the size report goes through this one conversion, so all the values are written
// alike.
std::string Number(double value) { return vb::CStr(value); }

}  // namespace

// The click has already turned the check mark. Slider_play_Scroll reads that mark and draws the
// sample-data panel over the field only while it is set, so redrawing the shown field makes the
// panel appear or disappear at once.
void Frm_kanot_2::item_display_sample_data_Click() { Slider_play_Scroll(); }

// The three queries are all made before the box opens, and their answers go on separate CR LF
// lines.
void Frm_kanot_2::item_computer_model_Click() {
    const std::string model = Module_OS_Version::GetComputerModel();
    const std::string os = Module_OS_Version::OS_version_WMI();
    const std::string maker = Module_OS_Version::GetManufacturer();
    ui::MsgBox("Computer model : " + model + "\r\nOS_version_WMI : " + os + "\r\nGetManufacturer : " + maker);
}

// The bench figures shown are whatever text the heat file holds as its first comment.
void Frm_kanot_2::item_display_jpeg_bench_Click() { ui::MsgBox(Replay_File.File_comment1()); }

void Frm_kanot_2::item_dump_xml_header_Click() { Replay_File.Dump_XML_Header(""); }

// Sizes from the window are in twips and are divided by the twips per pixel to give pixels. Sizes
// from the picture box and the screen are already in pixels.
void Frm_kanot_2::item_sizes_Click() {
    const double twips_y = ui::Twips_Per_Pixel_Y();
    const double window_height = Height() / twips_y;
    // A window not yet placed on a screen has no screen of its own, so the primary screen is used.
    // With neither, the screen height reads 0.
    const QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    ui::MsgBox("Picture_large.ScaleWidth/Picture_large.ScaleHeight= " + Number(Picture_large->ScaleWidth()) + "/" +
               Number(Picture_large->ScaleHeight()) + "\r\nPicture_large.Width/Picture_large.Height= " +
               Number(Picture_large->width()) + "/" + Number(Picture_large->height()) +
               "\r\nFrm_kanot_2.ScaleHeight= " + Number(Scale_Height()) + "\r\nFrm_kanot_2.Scalewidth= " +
               Number(Scale_Width()) + "\r\nFrm_kanot_2.height= " + Number(window_height) +
               "\r\nFrm_kanot_2.Height / Screen.TwipsPerPixelY = " + Number(window_height) +
               "\r\nScreen.Height / Screen.TwipsPerPixelY = " + Number(screen ? screen->geometry().height() : 0));
}

void Frm_kanot_2::item_display_positions_Click() {
    Set_Caption("me.top: " + std::to_string(Top()) + " me.left: " + std::to_string(Left()));
}

// isVisibleTo asks about the picture relative to this window, so the toggle works even while the
// window itself is hidden.
void Frm_kanot_2::item_hide_large_picture_Click() { Picture_large->setVisible(!Picture_large->isVisibleTo(this)); }

void Frm_kanot_2::item_rename_ini_Click() {
    // Only the file's own name: an "ini" in a folder's name would move the file into a folder that is not there.
    const size_t name_at = Ini_file_path.find_last_of('/') + 1;
    // Every "ini" from the start of the file name onward becomes "inx". With no '/' in the path,
    // find_last_of returns npos and npos + 1 wraps to 0, so the whole path is searched.
    std::string renamed = Ini_file_path;
    // The search goes on past each replacement. For example "mini.ini" first becomes "minx.ini" at
    // position 1, then "minx.inx" at position 5.
    for (size_t at = renamed.find("ini", name_at); at != std::string::npos; at = renamed.find("ini", at + 3))
        renamed.replace(at, 3, "inx");
    std::error_code error;
    // The error_code overload reports a failure instead of throwing, and the failure is raised as
    // a vb error that carries the system message.
    std::filesystem::rename(Ini_file_path, renamed, error);
    if (error) vb::Raise(vb::Err_File_Not_Found, "The settings file " + Ini_file_path + " cannot be renamed: " + error.message());
    fs::Sync_Folder(fs::Folder_Of(renamed));
}

void Frm_kanot_2::item_printer_test_Click() {
    // The printer takes the application title as the document name, so a long title is set for the
    // test. It is set back to App_Title before any message is shown.
    Application_Title = "Print_test a very long document name shall be tested here ";
    printer::Printer page(Module_AppUserData::Get_AppData_Folder(), Application_Title);
    page.Print("Testing A,B,C");
    page.Print("Testing 1,2,3");
    // A nonzero result from End_Doc is a failure code, which is passed to Print_Failure_Text. If
    // there is neither an error nor an output file, nothing is shown.
    const int error = page.End_Doc();
    QCoreApplication::processEvents();
    Application_Title = App_Title;
    if (error) ui::MsgBox(printer::Print_Failure_Text(page.Output_File(), error), ui::vbExclamation);
    else if (!page.Output_File().empty()) ui::MsgBox("The test page was written to " + page.Output_File());
}

void Frm_kanot_2::Timing_Analyze() { Form_KD3_Timing::Timing_Analyze(Replay_File, Lbl_Frame_size->text().toStdString()); }

namespace {

// Steps the window through its fields; setting the slider to its present value shows nothing of itself,
// so that field is shown directly.
Timing_self_tests::Field_stepper Stepper(Frm_kanot_2& w) {
    // The stepper holds six callables: first field, last field, show a field, and three time
    // readers. They capture the window by reference, so the stepper is valid only while the window
    // lives; here it lives only for one analysis call.
    return {[&w] { return w.Slider_play->minimum(); },
            [&w] { return w.Slider_play->maximum(); },
            [&w](int32_t v) {
                // Setting a QSlider to the value it already holds emits no change, so the field
                // would not be drawn again without the direct call.
                if (w.Slider_play->value() == v)
                    w.Slider_play_Scroll();
                else
                    w.Slider_play->setValue(v);
            },
            [&w] { return w.Get_Elapsed_HDMI_events_mill(); },
            [&w] { return w.Get_Elapsed_Rounded_mill(); },
            [&w] { return w.Shown_Field_Time; }};
}

}  // namespace

void Frm_kanot_2::Timing_Method_Analyze() { Timing_self_tests::Timing_Method_Analyze(Stepper(*this)); }
void Frm_kanot_2::Timing_Increment_analyze() { Timing_self_tests::Timing_Increment_analyze(Stepper(*this)); }

void Frm_kanot_2::Save_Jpeg(const std::string& Filename) {
    // The grab is the picture box as drawn on screen, overlays included, not the raw field.
    const QImage picture = Picture_large->grab().toImage();
    // A null grab raises an error instead of writing an empty file.
    if (picture.isNull()) vb::Raise(vb::Err_Invalid_Call, "No picture to save as " + Filename);
    // The codec takes bottom-up blue-green-red rows.
    const QImage rows = picture.convertToFormat(QImage::Format_BGR888).mirrored(false, true);
    // The buffer is sized to the largest stream the codec can produce for this width and height,
    // so encoding cannot run past it.
    std::vector<uint8_t> stream(static_cast<size_t>(jpeg::Max_Stream_Size(rows.width(), rows.height())));
    // size goes in as the buffer's capacity and holds the bytes actually encoded afterwards; only
    // that many are written.
    uint64_t size = stream.size();
    // A nonzero result from Encode is a failure, and the codec's last error text is added to the
    // raised message.
    if (jpeg::Encode(rows.constBits(), rows.width(), static_cast<int32_t>(rows.bytesPerLine()), rows.height(),
                     Export_Quality, stream.data(), size) != 0)
        vb::Raise(vb::Err_Invalid_Call, "The picture for " + Filename + " cannot be encoded: " + jpeg::Last_Error_Text());
    // Written and synced as every other file the operator is told is saved; a folder made here survives a
    // power cut as the pictures in it do.
    int error = fs::Create_Folders(fs::Folder_Of(Filename));
    // The file is written only once its folders exist. Either step returns an errno-style code,
    // which becomes error 75 with the strerror text.
    if (!error) error = fs::Write_File_Atomic(Filename, {reinterpret_cast<const char*>(stream.data()), static_cast<size_t>(size)});
    if (error) vb::Raise(75, "Path/File access error: " + Filename + ": " + std::strerror(error));
}

// A temporary measuring object is made for each click, and its report is shown as text.
void Frm_kanot_2::item_disk_perf_Click() { ui::MsgBox(Class_disk_mem_perf().DiskPerf()); }

void Frm_kanot_2::item_browse_for_folder_Click() {
    // The chosen folder is discarded; only the dialog itself is exercised.
    vb::Trap(Is_Compiled, "item_browse_for_folder_Click of Form frm_kanot_2",
             [] { ui::Dialogs().Browse_Folder("Example", Module_AppUserData::Get_AppData_Folder()); });
}

void Frm_kanot_2::item_misbehave_Click() {
    // Trapping is forced on, so the raised error always takes the trap's path whatever Is_Compiled
    // says.
    vb::Trap(true, "item_misbehave_Click of Form frm_kanot_2",
             [] { vb::Raise(vb::Err_Division_By_Zero, "Misbehave (trapped): a raised error inside the trap"); });
}

void Frm_kanot_2::item_misbehave_uncaptured_Click() {
    // No trap here: the error goes up to whatever handles the menu event.
    vb::Raise(vb::Err_Division_By_Zero, "Misbehave (untrapped): a raised error that reaches the event handling");
}

void Frm_kanot_2::item_induce_crash_Click() {
    // A zero-delay single shot runs only after the current event has returned, so the error comes
    // from a timer handler and not from the click.
    QTimer::singleShot(0, this, [] {
        ui::Run_Handler([] { vb::Raise(vb::Err_Internal, "Induce_crash: a raised error in a timer handler"); },
                        "Timer of Form frm_kanot_2");
    });
}

void Frm_kanot_2::File_Copy() {
    vb::Trap(Is_Compiled, "File_Copy of Form frm_kanot_2", [] {
        // The destination is entry 1 of Capture_Folders. An empty or missing folder gets a message
        // and no copy.
        const std::string folder = Capture_Folders[1];
        if (folder.empty() || !Module_dependant::FolderExists(folder)) {
            ui::MsgBox("Can't find destination folder for file copy!");
            return;
        }
        // The destination name is the part of Last_Captured_File that ParsePath returns for 0,
        // joined to the folder.
        const std::string destination = folder + "/" + Non_dependant::ParsePath(Last_Captured_File, 0);
        // UpdateFileCopyStatus is called back during the copy. A nonzero result reports "Copy
        // Failed".
        if (fs::Copy_File(Last_Captured_File, destination, &UpdateFileCopyStatus) != 0) ui::MsgBox("Copy Failed");
        // The 2000 ms pause follows every attempted copy, whether it succeeded or failed.
        Non_dependant::Do_Sleep(2000, false);
    });
}

void Frm_kanot_2::Run_Intro() {
    vb::Trap(Is_Compiled, "Run_Intro of Form Frm_kanot_2", [this] {
        QImage intro;
        // If the resource cannot be decoded, intro stays null and the picture is resized to an
        // empty size.
        const std::vector<uint8_t> data = resources::Load_Res_Data("bitmap", "INTRO");
        intro.loadFromData(data.data(), static_cast<int>(data.size()));
        // The picture box takes the image's size before the picture is set, so that its scale
        // matches the bitmap that the 5% title offsets are taken from.
        Picture_intro_2->resize(intro.size());
        Picture_intro_2->Picture(intro);
        Picture_intro_2->CurrentX(0.05 * Picture_intro_2->ScaleWidth());
        Picture_intro_2->CurrentY(0.05 * Picture_intro_2->ScaleHeight());
        Picture_intro_2->FontName("Arial");
        Picture_intro_2->FontSize(128);
        gdi::SetTextColor(Picture_intro_2->hDC(), 0xFF0000);
        Picture_intro_2->Print("Vantorel");
        // The growing zoom of the titled picture plays out in full before the subtitle is typed.
        Run_Intro_Loop();
        Picture_intro->FontName("Arial");
        Picture_intro->FontSize(36);
        gdi::SetTextColor(Picture_intro->hDC(), 0xFF0000);
        const std::string subtitle = "Regatta Timing & Photofinish";
        for (size_t n = 0; n < subtitle.size(); ++n) {
            // Each letter starts where the text before it ends, measured with TextWidth, so the
            // letters drawn one at a time line up as one string.
            Picture_intro->CurrentX(0.05 * Picture_intro_2->ScaleWidth() + Picture_intro->TextWidth(subtitle.substr(0, n)));
            Picture_intro->CurrentY(0.6 * Picture_intro_2->ScaleHeight());
            Picture_intro->Print(subtitle.substr(n, 1));
            Picture_intro->Refresh();
            Non_dependant::Do_Sleep(60, false);
        }
        // The finished intro stays up for a second, then the shown picture is hidden.
        Non_dependant::Do_Sleep(1000, false);
        Picture_intro->hide();
    });
}

void Frm_kanot_2::Run_Intro_Loop() {
    vb::Trap(Is_Compiled, "Run_Intro_Loop of Form Frm_kanot_2", [this] {
        // The intro is centred on the middle of the window.
        const int centre_x = vb::CInt(width() / 2.0);
        const int centre_y = vb::CInt(height() / 2.0);
        for (int i = 1; i <= 30; ++i) {
            // The box is hidden while it is moved and resized, then shown and raised above the
            // window's other children once the new frame has been stretched into it.
            Picture_intro->hide();
            // Step i scales the source by i/35, so the last of the 30 steps reaches 30/35 of its
            // size. For a 700-pixel-wide source that is 20 pixels at step 1 and 600 at step 30.
            const int width = Picture_intro_2->width() * i / 35;
            const int height = Picture_intro_2->height() * i / 35;
            Picture_intro->setGeometry(centre_x - width / 2, centre_y - height / 2, width, height);
            gdi::StretchBlt(Picture_intro->hDC(), 0, 0, width, height, Picture_intro_2->hDC(), 0, 0,
                            vb::CLng(Picture_intro_2->ScaleWidth()), vb::CLng(Picture_intro_2->ScaleHeight()),
                            gdi::SRCCOPY);
            Picture_intro->Refresh();
            Picture_intro->show();
            Picture_intro->raise();
            // repaint paints at once instead of queueing a paint event, so each step is seen
            // before the sleep.
            repaint();
            Non_dependant::Do_Sleep(60, false);
        }
    });
}
