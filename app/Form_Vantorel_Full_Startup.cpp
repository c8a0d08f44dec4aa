/*
 * Builds the start-up window in code: a menu bar, two program options, six crop presets, a custom
 * crop button, four JPEG quality options and a Go button. Form_Load puts the saved custom crop on
 * the sixth preset and calls Load_Crop_Params. There, checking a preset fires its toggled handler,
 * which writes the ini file and passes the crop to the capture and full-screen windows through
 * Set_My_Crop. In the built program the load also times JPEG compression for each preset into
 * JPEG_Bench_mess. Form_Unload copies that report to a file-level string, so Kept_JPEG_Bench_mess
 * can still return it after Go has unloaded the window.
 */
#include "Form_Vantorel_Full_Startup.h"

#include "Module_Vantorel_windows.h"
#include "capture/Form_capture_multi_file.h"
#include "capture/Form_select_Video.h"
#include "capture/Frm_fullscreen.h"
#include "diagnostics/Class_JPG_Bench.h"
#include "diagnostics/Class_disk_mem_perf.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialog_service.h"
#include "platform/ui/Handler_guard.h"
#include "platform/ui/Picture_box.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Program_state.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/Vb_text.h"
#include "results/modCloseBtn.h"
#include "review/Frm_kanot_2.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant.h"
#include "shell/Non_dependant.h"
#include "shell/mTrace.h"
#include "store/cls_VideoFile_handler.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

#include <memory>
#include <optional>

using namespace Module_Vantorel;
using Module_dependant::Trace_String;
using Non_dependant::Read_Ini;
using Non_dependant::Write_Ini;

namespace {

constexpr const char* CrLf = "\r\n";
// The place name that ui::Run_Handler is given for the menu and option handlers connected below.
constexpr const char* Where = "Form_Vantorel_Full_Startup";

// Turns a std::string into the QString that Qt captions take.
QString Q(const std::string& text) { return QString::fromStdString(text); }

// The report of the last unloaded start-up window: "Go" unloads the window while the console still
// needs the report for every heat file.
std::string left_bench_mess;
// Registers a reset hook that empties the kept report; the bool exists only so that the
// registration runs during static initialisation.
[[maybe_unused]] const bool state_reset = vb::On_Program_Reset([] { left_bench_mess.clear(); });

}  // namespace

// Members are built in the header's declaration order, which this list follows. So JPEG_Bench_mess
// starts from the report a previous window left behind, Menu_bar exists before menu_form takes it,
// and each menu exists before its items.
Form_Vantorel_Full_Startup::Form_Vantorel_Full_Startup()
    : ui::Form("Form_Vantorel_Full_Startup"),
      JPEG_Bench_mess(left_bench_mess),
      Menu_bar(new QMenuBar(this)),
      menu_form(Menu_bar, "Form"),
      item_select_source(menu_form, "Select Video Source/Property"),
      item_exit(menu_form, "Exit"),
      menu_diagnostics(Menu_bar, "Diagnostics"),
      item_JPG_bench(menu_diagnostics, "JPG_benchmark"),
      menu_help(Menu_bar, "Help"),
      item_about(menu_help, "About"),
      menu_debug(Menu_bar, "Debug"),
      item_diskperf(menu_debug, "Diskperf"),
      item_diskperfappdata(menu_debug, "Diskperf_appdata"),
      item(menu_debug, "Taskbar state"),
      item_kd3_header_test(menu_debug, "KD3_header_test") {
    Set_Caption("Vantorel Startup");
    item_select_source.On_Click([this] { item_select_source_Click(); });
    item_exit.On_Click([this] { item_exit_Click(); });
    item_JPG_bench.On_Click([this] { item_JPG_bench_Click(); });
    item_about.On_Click([this] { item_about_Click(); });
    item_diskperf.On_Click([this] { item_diskperf_Click(); });
    item_diskperfappdata.On_Click([this] { item_diskperfappdata_Click(); });
    item.On_Click([this] { item_Click(); });
    item_kd3_header_test.On_Click([this] { item_kd3_header_test_Click(); });
    // Opening the Form menu runs menu_form_Click, so holding Alt while the menu opens shows or
    // hides the Debug menu.
    QObject::connect(menu_form.Menu(), &QMenu::aboutToShow, this,
                     [this] { ui::Run_Handler([this] { menu_form_Click(); }, Where); });

    auto* layout = new QGridLayout(this);
    layout->setMenuBar(Menu_bar);
    Label1 = new QLabel("Welcome to Vantorel", this);
    QFont large = Label1->font();
    large.setPointSizeF(large.pointSizeF() * 1.6);
    large.setBold(true);
    Label1->setFont(large);
    layout->addWidget(Label1, 0, 0, 1, 2);

    Frame_capture_options = new QGroupBox("Program  option", this);
    auto* program = new QVBoxLayout(Frame_capture_options);
    // The control-array index, not the on-screen order, is what Option_capture_type_Click receives
    // and stores: "View recordings" is 2 and "Capture files" is 1.
    for (auto [index, caption] : {std::pair{2, "View recordings"}, std::pair{1, "Capture files"}}) {
        auto* option = new QRadioButton(caption, Frame_capture_options);
        Option_capture_type.Load(index, option);
        program->addWidget(option);
        // Only the button being switched on runs the click; the one being switched off reports
        // false and is ignored, so each choice runs once.
        QObject::connect(option, &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) ui::Run_Handler([this, index] { Option_capture_type_Click(static_cast<int16_t>(index)); }, Where);
        });
    }
    layout->addWidget(Frame_capture_options, 1, 0);

    Frame_camera_options = new QGroupBox("Cropping options", this);
    auto* camera = new QVBoxLayout(Frame_camera_options);
    Frame_Crop = new QGroupBox("Preset Crop", Frame_camera_options);
    auto* crop = new QVBoxLayout(Frame_Crop);
    // Index 5 starts with no caption; Form_Load gives it the custom crop from the ini file.
    const char* presets[] = {"332*756", "332*880", "440*1080", "400*1400", "600*1600", ""};
    for (int index = 0; index <= 5; ++index) {
        auto* option = new QRadioButton(presets[index], Frame_Crop);
        Option_crop.Load(index, option);
        crop->addWidget(option);
        QObject::connect(option, &QRadioButton::toggled, this, [this, index](bool on) {
            if (on) ui::Run_Handler([this, index] { Option_crop_Click(static_cast<int16_t>(index)); }, Where);
        });
    }
    camera->addWidget(Frame_Crop);
    Command_custom = new ui::Command_button("Enter custom crop", Frame_camera_options);
    Command_custom->On_Click([this] { Command_custom_Click(); });
    camera->addWidget(Command_custom);
    Label_ROTATED = new QLabel("Rotated camera!", Frame_camera_options);
    Label_ROTATED->setStyleSheet("color: red; font-weight: bold");
    Label_ROTATED->hide();
    camera->addWidget(Label_ROTATED);
    layout->addWidget(Frame_camera_options, 1, 1, 3, 1);

    Frame_initial_quality = new QGroupBox("Initial JPG quality", this);
    auto* quality = new QVBoxLayout(Frame_initial_quality);
    // Indexes 3 to 0 hold the captions 90, 85, 80 and 70; the caption itself is what gets saved.
    for (auto [index, caption] : {std::pair{3, "90"}, std::pair{2, "85"}, std::pair{1, "80"}, std::pair{0, "70"}}) {
        auto* option = new QRadioButton(caption, Frame_initial_quality);
        Option_quality.Load(index, option);
        quality->addWidget(option);
    }
    // "80" is checked before any handler is connected, so this default writes nothing to the ini
    // file.
    Option_quality(1).setChecked(true);
    for (const auto& [index, option] : Option_quality) {
        int16_t i = static_cast<int16_t>(index);
        QObject::connect(option, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on) ui::Run_Handler([this, i] { Option_quality_Click(i); }, Where);
        });
    }
    layout->addWidget(Frame_initial_quality, 2, 0);

    Command_go = new ui::Command_button("Go", this);
    Command_go->setMinimumHeight(40);
    Command_go->On_Click([this] { Command_go_Click(); });
    layout->addWidget(Command_go, 3, 0);
    Label_HDMI_test = new QLabel("HDMI test", this);
    layout->addWidget(Label_HDMI_test, 4, 0);
    // A red dot that Form_Load shows only in a development run.
    Shape_circle = new QLabel(QString::fromUtf8("\u25CF"), this);
    Shape_circle->setStyleSheet("color: red");
    Shape_circle->hide();
    layout->addWidget(Shape_circle, 4, 1, Qt::AlignRight);
}

Form_Vantorel_Full_Startup::~Form_Vantorel_Full_Startup() = default;

void Form_Vantorel_Full_Startup::Form_Load() {
    // A load that happens during shutdown does nothing.
    if (Is_Exiting) return;
    vb::Trap(Is_Compiled, "Form_Load of Form Form_Vantorel_Full_Startup", [this] {
        Trace_String("Form_Load, begin");
        Frm_kanot_2::Instance().hide();
        Full_Startup = true;
        // A development run shows the red dot; the built program hides the Debug menu, which Alt
        // plus the Form menu can bring back.
        if (!Is_Compiled) Shape_circle->show();
        else menu_debug.Set_Visible(false);
        // Warns whenever the taskbar state text does not contain "is in auto-hide".
        if (Non_dependant::Taskbar_State().find("is in auto-hide") == std::string::npos)
            ui::MsgBox("Taskbar in auto-hide mode is recommended!", ui::vbOKOnly, "TaskBar mode");
        // Both frame borders are taken from the style's sub-window frame width.
        Frame_Border_X = vb::To_Int16(style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth));
        Frame_Border_Y = Frame_Border_X;
        // Off the frame where the window manager takes it off; a close request it still sends is turned away.
        modCloseBtn::Remove_Close_Item(this, 0);
        std::string custom = Read_Ini("settings", "customcrop", Ini_file_path, "440*1080");
        // As an answer of "Enter custom crop" is: a crop without width or height (a hand-edited ini
        // file) would record no frame once chosen.
        if (Is_Empty_Crop(custom)) custom = "440*1080";
        // This must run before Load_Crop_Params, because that method checks and applies option 5's
        // caption.
        Option_crop(5).setText(Q(custom));
        Load_Crop_Params();
        // Only the built program measures. If a preset could not be measured, the report is stored
        // first and the error then reaches this trap.
        if (Is_Compiled) JPEG_bench_to_mess();
    });
}

// Keeps the report in the file-level string so that it outlives the window.
void Form_Vantorel_Full_Startup::Form_Unload(int16_t&) { left_bench_mess = JPEG_Bench_mess; }

std::string Form_Vantorel_Full_Startup::Kept_JPEG_Bench_mess() {
    // The Is_Loaded check keeps Instance() from loading the window just to read the report.
    return ui::Is_Loaded("Form_Vantorel_Full_Startup") ? Instance().JPEG_Bench_mess : left_bench_mess;
}

void Form_Vantorel_Full_Startup::Load_Crop_Params() {
    vb::Trap(Is_Compiled, "Load_Crop_Params of Form Form_Vantorel_Full_Startup", [this] {
        // With no preset chosen the camera crop stays 0 by 0 and "Go" would record no frame: a saved
        // index that names no preset, or a custom preset that is no crop size, takes the default one.
        std::string saved = Read_Ini("Settings", "cropsizeindex", Ini_file_path, "2");
        int16_t index = 2;
        // The range test keeps CInt from overflowing the 16-bit index. For example, a saved "7" is
        // inside the range but names no option, so index 2 is used. A saved "5" whose custom
        // caption is "abc" fails Is_Crop_Size, which also gives 2.
        if (vb::Is_Numeric(saved) && vb::CDbl(saved) > -32768.5 && vb::CDbl(saved) < 32767.5 &&
            Option_crop.Exists(vb::CInt(saved)) && Is_Crop_Size(Option_crop(vb::CInt(saved)).text().toStdString()))
            index = vb::CInt(saved);
        // If the option is not already checked, checking it fires Option_crop_Click, which applies
        // the crop and saves the index.
        Option_crop(index).setChecked(true);
        std::string kind = Read_Ini("Canoe", "capture_type", Ini_file_path, "1");
        mTrace::Trace("Load_Crop_params, temp_type = " + kind);
        // The direct call sets the camera frame's enabled state even when the option is already
        // checked, because in that case setChecked fires no toggled signal.
        Option_capture_type_Click(vb::CInt(kind));
        Option_capture_type(vb::CInt(kind)).setChecked(true);
    });
}

void Form_Vantorel_Full_Startup::Option_capture_type_Click(int16_t index) {
    vb::Trap(Is_Compiled, "Option_capture_type_Click of Form Form_Vantorel_Full_Startup", [&] {
        // Crop choices apply only to capturing, so the camera frame is enabled only for option 1,
        // "Capture files".
        Frame_camera_options->setEnabled(index == 1);
        Write_Ini("Canoe", "capture_type", std::to_string(index), Ini_file_path);
    });
}

void Form_Vantorel_Full_Startup::Option_crop_Click(int16_t index) {
    vb::Trap(Is_Compiled, "Option_crop_Click of Form Form_Vantorel_Full_Startup", [&] {
        Set_My_Crop(Option_crop(index).text().toStdString());
        // Needed when the method is called directly rather than from the button's own toggle.
        Option_crop(index).setChecked(true);
        Write_Ini("Settings", "cropsizeindex", std::to_string(index), Ini_file_path);
        Set_Capture_Rotated(false);
    });
}

void Form_Vantorel_Full_Startup::Set_Capture_Rotated(bool crt) { Form_capture_multi_file::Instance().Set_Capture_Rotate(crt); }

void Form_Vantorel_Full_Startup::Set_My_Crop(const std::string& capt) {
    vb::Trap(Is_Compiled, "Set_My_Crop of Form Form_Vantorel_Full_Startup", [&] {
        Create_obj_Capture();
        std::vector<std::string> parts = vb::Split(capt, "*");
        // Text with no "*" raises the subscript error, which the trap reports.
        if (parts.size() < 2) vb::Raise(vb::Err_Subscript);
        int16_t H = vb::CInt(parts[1]);
        // A height above 1080 means the camera is on its side. For example, "400*1400" gives a
        // crop of 1400 by 400 and shows the label, while "440*1080" gives a crop of 440 by 1080.
        if (H > 1080) {
            Label_ROTATED->show();
            Capture_Rotated = true;
            Crop_Width = H;
            Crop_Height = vb::CInt(parts[0]);
        } else {
            Label_ROTATED->hide();
            Capture_Rotated = false;
            Crop_Width = vb::CInt(parts[0]);
            Crop_Height = H;
        }
        // The display size always keeps the text's own order, rotated or not.
        Display_Width = vb::CInt(parts[0]);
        Display_Height = H;
        // The capture window is told the rotation before the full-screen window gets the display
        // size and before the capture crop is set.
        Form_capture_multi_file::Instance().Set_Capture_Rotate(Capture_Rotated);
        Frm_fullscreen::Instance().Set_Display_Crop(Display_Width, Display_Height);
        Form_capture_multi_file::Instance().Set_OBJ_Capture_Crop();
    });
}

bool Form_Vantorel_Full_Startup::Is_Empty_Crop(const std::string& capt) {
    std::vector<std::string> parts = vb::Split(capt, "*");
    // Text with no "*" does not count as empty here; Is_Crop_Size and Set_My_Crop reject it on
    // their own.
    if (parts.size() < 2) return false;
    for (int i = 0; i < 2; ++i)
        if (vb::Is_Numeric(parts[i]) && vb::CDbl(parts[i]) <= 0.5) return true;  // CInt makes 0.5 a 0
    return false;
}

bool Form_Vantorel_Full_Startup::Is_Crop_Size(const std::string& capt) {
    std::vector<std::string> parts = vb::Split(capt, "*");
    if (parts.size() < 2) return false;
    // CInt raises a VbError for a part that is not a number or does not fit in 16 bits, so
    // "440*40000" is no crop size.
    try {
        vb::CInt(parts[0]);
        vb::CInt(parts[1]);
    } catch (const VbError&) {
        return false;
    }
    return !Is_Empty_Crop(capt);
}

void Form_Vantorel_Full_Startup::Command_custom_Click() {
    // The box starts with option 5's current caption.
    std::string answer = ui::InputBox("Enter crop size!", "Custom crop size", Option_crop(5).text().toStdString());
    // A crop without width or height leaves the camera nothing to record: every frame would be lost.
    if (Is_Empty_Crop(answer)) {
        ui::MsgBox("\"" + answer + "\" gives no picture: width and height must be at least 1 pixel.",
                   ui::vbExclamation, "Custom crop size");
        return;
    }
    // Only the caption and the ini file change here; the crop itself is applied once
    // Option_crop_Click runs for option 5.
    Option_crop(5).setText(Q(answer));
    Write_Ini("settings", "customcrop", answer, Ini_file_path);
}

void Form_Vantorel_Full_Startup::Option_quality_Click(int16_t index) {
    // The caption, such as "85", is saved rather than the index, because Load_Initial_Quality
    // matches captions.
    Write_Ini("settings", "initial_q", Option_quality(index).text().toStdString(), Ini_file_path);
    Load_Initial_Quality();
}

void Form_Vantorel_Full_Startup::Command_go_Click() {
    vb::Trap(Is_Compiled, "Command_go_Click of Form Form_Vantorel_Full_Startup", [this] {
        mTrace::Trace("*Command_go_Click");
        // "View recordings": stop any capture, show the review window and unload this window.
        if (Option_capture_type(2).isChecked()) {
            mTrace::Trace("*Command_go_Click 1");
            Stop_All_Captures();
            Frm_kanot_2& review = Frm_kanot_2::Instance();
            // A heat the review window opened while it loaded (the command line's) has since had its
            // lane marks replaced by the live preview's course and its picture size by the crop chosen
            // here: opened again, it is shown as recorded and a click times the lane it shows.
            if (review.Replay_File.File_open()) review.Handle_Open_File(std::string(review.Current_File_Name));
            review.WindowState(ui::vbNormal);
            review.Show();
            // Unloading runs Form_Unload, which keeps the benchmark report for the capture files.
            Unload();
            return;
        }
        // A negative saved number sends the operator to Form_select_Video; this window then stays
        // loaded and the program must be restarted.
        if (vb::CLng(m_saved_Video_prop_num) >= 0) {
            Form_capture_multi_file::Instance().Show();
            Unload();
            mTrace::Trace("*Command_go_Click, end");
        } else {
            mTrace::Trace("*Command_go_Click 2");
            mTrace::Trace("*m_saved_Video_prop_num = " + m_saved_Video_prop_num);
            Form_select_Video::Instance().Show(ui::vbModeless);
            ui::MsgBox(std::string("Please select Video Source & Property on the form shown!") + CrLf +
                       "Then restart program!");
        }
    });
}

void Form_Vantorel_Full_Startup::JPEG_bench_to_mess() {
    std::string text = "JPG compression benchmark at: " + Non_dependant::Now_Text() + CrLf + "Computer name = " +
                       g_Computer_Name + CrLf + "CPU info: " + CPU_Info + " " + CrLf;
    auto bench = std::make_unique<Class_JPG_Bench>();
    // Only the first failure is kept, so the loop can still measure the remaining presets.
    std::optional<VbError> unmeasured;
    for (int index = 0; index <= 5; ++index) {
        std::string caption = Option_crop(index).text().toStdString();
        try {
            // A caption that is not two numbers raises its conversion error (a missing height: subscript).
            std::vector<std::string> parts = vb::Split(caption, "*");
            if (parts.size() < 2) vb::Raise(vb::Err_Subscript);
            const int16_t width = vb::CInt(parts[0]);
            const int16_t height = vb::CInt(parts[1]);
            // One line per preset, with the time JPG_Bench returns, in milliseconds.
            text += CrLf + caption + " =  " + std::to_string(bench->JPG_Bench(width, height)) + "ms";
        } catch (const VbError& e) {
            // Every capture file keeps the report: the other presets are measured, and this line says why
            // this one is not.
            text += CrLf + caption + " =  not measured, " + e.Description();
            if (!unmeasured) unmeasured = e;
        }
    }
    // Show_JPEG_Bench_Report uses this marker to cut the clipboard copy.
    text += std::string(CrLf) + "---Report end---";
    JPEG_Bench_mess = text;
    // The error is raised after the report is stored, so the report survives the error.
    if (unmeasured) throw *unmeasured;
}

void Form_Vantorel_Full_Startup::Show_JPEG_Bench_Report() {
    // The note is appended again on every call, so using the menu more than once repeats it in the
    // message box.
    JPEG_Bench_mess += std::string(CrLf) + CrLf + "This data is also in the Clipboard!" + CrLf +
                       "(To be pasted into report or mail...)";
    ui::Clipboard::Clear();
    // Only the text before "---Report" goes to the clipboard, without the marker or the note. If
    // the marker is missing, find gives npos and the whole text is copied.
    ui::Clipboard::Set_Text(JPEG_Bench_mess.substr(0, JPEG_Bench_mess.find("---Report")));
    ui::MsgBox(JPEG_Bench_mess, ui::vbOKOnly, "Vantorel HDMI JPEG compression timings");
}

void Form_Vantorel_Full_Startup::item_select_source_Click() { Form_select_Video::Instance().Show(ui::vbModeless); }
void Form_Vantorel_Full_Startup::item_exit_Click() { Vantorel_exit(); }
void Form_Vantorel_Full_Startup::item_JPG_bench_Click() { Show_JPEG_Bench_Report(); }
void Form_Vantorel_Full_Startup::item_about_Click() { Do_about(); }

void Form_Vantorel_Full_Startup::item_diskperf_Click() {
    ui::MsgBox("Diskperf = " + Class_disk_mem_perf().DiskPerf());
}

void Form_Vantorel_Full_Startup::item_diskperfappdata_Click() {
    ui::MsgBox("Diskperf appdata  = " + Class_disk_mem_perf().DiskPerf2());
}

// Shows the same taskbar state text that Form_Load checks for auto-hide.
void Form_Vantorel_Full_Startup::item_Click() { ui::MsgBox(Non_dependant::Taskbar_State(), ui::vbOKOnly, "TaskBar state"); }

void Form_Vantorel_Full_Startup::item_kd3_header_test_Click() {
    // Runs the header record's write and read paths once; the developer reads the file or the trace.
    const std::string path = Module_Vantorel::AppData_Folder + "/testfile.kd3";
    cls_VideoFile_handler store;
    // Starts from a fresh file each time.
    Module_dependant::Kill_File(path);
    store.Set_Screen_HDC(ui::Instance_Of<Frm_kanot_2>().Picture_large->hDC());
    store.File_name(path);
    store.Create_File();
    store.Create_KD3_header();
    store.SpecApp("kanot");
    store.Close_File();
    // Each later reopen writes one more header field: first rotated, then the event name. The
    // final open lets the trace show the event name read back.
    store.Open_RGB_File();
    store.rotated(false);
    store.Write_KD3_header();
    store.Close_File();
    store.Open_File(path, 0);
    store.Event_name("test_event");
    store.Write_KD3_header();
    store.Close_File();
    store.Open_File(path, 0);
    mTrace::Trace("KD3_header_test, Event_name = ", store.Event_name());
}

void Form_Vantorel_Full_Startup::menu_form_Click() {
    // Each time the Form menu opens with Alt held, the Debug menu flips between shown and hidden.
    if (Non_dependant::Alt_Down()) menu_debug.Set_Visible(!menu_debug.Visible());
}
