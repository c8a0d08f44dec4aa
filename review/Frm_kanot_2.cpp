/*
 * The review window of the video replay program. The constructor builds a large picture with
 * hidden helper boxes on it and a fixed-width column on its right holding file data, times, the
 * scroll slider and the display options. Form_Load prepares the data folder, ini file, instance
 * lock, fonts, lanes and any heat named on the command line, and the first activation sizes the
 * window to the screen. Layout runs from Set_Picture_Size or Form_Resize through
 * Review_geometry::Fit_Picture and Place_Picture into Arrange_Frames and Dock_Results. Resize_Self
 * and Skip_Next_Resize keep the window's own resizes from running that chain again. Qt events are
 * turned into handlers in the old form-event style, with a button mask of 1, 2 and 4. The overlay
 * is cleared, drawn and then blitted onto the picture by Draw_Graphics.
 */
#include "Frm_kanot_2.h"

#include "Module_Vantorel_course.h"
#include "Module_Vantorel_overlay.h"
#include "imaging/modAPIDraw.h"
#include "platform/fs/File_system.h"
#include "platform/gdi/Gdi_blit.h"
#include "platform/sys/Instance_lock.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Command_button.h"
#include "platform/ui/Dialog_service.h"
#include "platform/ui/Key_state.h"
#include "platform/ui/Picture_box.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Slider.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Program_state.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/Vb_text.h"
#include "results/Form_LCS_preview.h"
#include "results/Form_properties.h"
#include "results/Frm_results.h"
#include "results/Module_Vantorel_print.h"
#include "results/Review_window_commands.h"
#include "results/Results_export.h"
#include "results/modCloseBtn.h"
#include "shell/Failure_notices.h"
#include "shell/KDR_error_form.h"
#include "shell/Module_AppUserData.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_Vantorel_startup.h"
#include "shell/Module_dependant.h"
#include "shell/Non_dependant.h"
#include "shell/Non_dependant_windows.h"
#include "shell/Program_commands.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QSlider>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>

using namespace Module_Vantorel;
using Module_dependant::Trace_String;

namespace {

// Held from the review window's first load to the end of the process, whether the window stays loaded.
sys::Instance_lock& Program_instance_lock() {
    // A function-local static, so the lock is built at the first call and then lives to process
    // end unless the reset hook below releases it.
    static sys::Instance_lock lock;
    return lock;
}
// Runs at static initialisation. The flag exists only so the registration call happens, and a
// program reset releases the lock so a later claim can take it again.
[[maybe_unused]] const bool lock_reset = vb::On_Program_Reset([] { Program_instance_lock().Release(); });

// Width of the right-hand control column in pixels. Arrange_Frames resizes Frame_Controls to it,
// and the constructor also fixes the column at this width.
constexpr int Column_Width = 230;
constexpr int Value_Width = 90;  // the narrowest a value box is

// A sunken panel label used for every read-out in the column, with its tool tip and the minimum
// width of a value box.
QLabel* Value_Label(QWidget* parent, const char* tool_tip) {
    auto* label = new QLabel(parent);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setToolTip(tool_tip);
    label->setMinimumWidth(Value_Width);
    // Opaque, so a new value repaints the label alone and not the frame around it at every field step.
    label->setAutoFillBackground(true);
    return label;
}

// Key presses on the slider reach Slider_play_KeyDown before the slider's own handling; the digit and
// function keys of result entry and goal fields stop there.
class Slider_keys : public QObject {
public:
    // The handler is moved in. The parent passed is the slider, so Qt deletes the filter together
    // with the slider.
    Slider_keys(QObject* parent, std::function<bool(QKeyEvent&)> handler) : QObject(parent), handler_(std::move(handler)) {}

protected:
    // Only key presses reach the handler, and everything else goes on untouched. Returning true
    // swallows the press, so the slider never sees a key the handler took.
    bool eventFilter(QObject*, QEvent* event) override {
        return event->type() == QEvent::KeyPress && handler_(static_cast<QKeyEvent&>(*event));
    }

private:
    std::function<bool(QKeyEvent&)> handler_;
};

// A display option box: after the box's own handling of a mouse release (which clicks it when the
// release is over it), the window's redraw.
class Option_box : public QCheckBox {
public:
    // mouse_up runs after every release on the box, whether or not that release changed its check.
    Option_box(const char* caption, QWidget* parent, std::function<void()> mouse_up)
        : QCheckBox(caption, parent), mouse_up_(std::move(mouse_up)) {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        // The base handling comes first, so the check state has already turned when the window
        // redraws from it.
        QCheckBox::mouseReleaseEvent(event);
        mouse_up_();
    }

private:
    std::function<void()> mouse_up_;
};

// Creates a picture box that starts hidden. The constructor uses it for the lane result box, the
// text box the overlay renders into and the two intro boxes.
ui::Picture_box* Hidden_Box(QWidget* parent) {
    auto* box = new ui::Picture_box(parent);
    box->hide();
    return box;
}

}  // namespace

Frm_kanot_2::Frm_kanot_2()
    : ui::Form("Frm_kanot_2"),
      Menu_bar(new QMenuBar(this)) {
    Install_Results_Window_Commands();
    Set_Caption("Vantorel Video Replay ");
    Build_Menus();
    setAcceptDrops(true);
    // Moves without a button reach the window's background too ("Display X,Y").
    setMouseTracking(true);

    Picture_large = new ui::Picture_box(this);
    // 0x808080 is the same grey Form_Load later stores as Transparent_Color.
    Picture_large->BackColor(0x808080);
    Picture_large->Cls();
    Picture_large->MouseDown = [this](int16_t b, int16_t sh, float x, float y) { Picture_large_MouseDown(b, sh, x, y); };
    Picture_large->MouseMove = [this](int16_t b, int16_t sh, float x, float y) { Picture_large_MouseMove(b, sh, x, y); };
    Picture_large->MouseUp = [this](int16_t b, int16_t sh, float x, float y) { Picture_large_MouseUp(b, sh, x, y); };
    // A child of Picture_large. Its mouse-down is passed on with its own offset added, so the
    // large picture's handler sees the point in its own coordinates.
    Pict_lane_result = Hidden_Box(Picture_large);
    Pict_lane_result->MouseDown = [this](int16_t b, int16_t sh, float x, float y) { Pict_lane_result_MouseDown(b, sh, x, y); };
    Lbl_DVevents = new QLabel(Picture_large);
    Lbl_DVevents->hide();
    Label_cnt = new QLabel(Picture_large);
    Label_cnt->hide();
    Picture_Controlbox = new QWidget(this);
    auto* controlbox = new QGridLayout(Picture_Controlbox);
    // Four caption rows, each with a filled-circle indicator in column 1, all inside a group that
    // stays hidden.
    int state_row = 0;
    for (const char* caption : {"Video hold", "start", "first boat", "last boat"}) {
        controlbox->addWidget(new QLabel(caption, Picture_Controlbox), state_row, 0);
        controlbox->addWidget(new QLabel(QString::fromUtf8("\u25CF"), Picture_Controlbox), state_row++, 1);
    }
    Picture_Controlbox->hide();

    Frame_Controls = new QWidget(this);
    auto* column = new QVBoxLayout(Frame_Controls);
    column->setContentsMargins(0, 0, 0, 0);
    Command_resume_capture = new ui::Command_button("Resume Capture", Frame_Controls);
    // The button only forwards to the video-capture menu command.
    Command_resume_capture->On_Click([this] { Command_resume_capture_Click(); });
    column->addWidget(Command_resume_capture);
    Lbl_recording_paused = new QLabel(Frame_Controls);
    Lbl_recording_paused->setStyleSheet("color: rgb(255, 0, 0); font-weight: bold");
    Lbl_recording_paused->setWordWrap(true);
    // Stays hidden until Show_Recording_Paused gets a non-empty notice.
    Lbl_recording_paused->setVisible(false);
    column->addWidget(Lbl_recording_paused);

    frm_File_data = new QGroupBox("File data", Frame_Controls);
    auto* file_data = new QGridLayout(frm_File_data);
    Shape_circle = new QLabel(QString::fromUtf8("\u25CF"), frm_File_data);
    // Shown only in compiled builds; Form_Load sets its visibility from Is_Compiled.
    Shape_circle->setStyleSheet("color: red");
    file_data->addWidget(Shape_circle, 0, 1, Qt::AlignRight);
    Lbl_Frame_size = Value_Label(frm_File_data, "Captured frame size(X*Y,pixels)");
    Lbl_filesize = Value_Label(frm_File_data, "Size of the current file");
    file_data->addWidget(new QLabel("Image size", frm_File_data), 1, 0);
    file_data->addWidget(Lbl_Frame_size, 1, 1);
    file_data->addWidget(new QLabel("File size", frm_File_data), 2, 0);
    file_data->addWidget(Lbl_filesize, 2, 1);
    column->addWidget(frm_File_data);

    Frm_time = new QGroupBox("Time", Frame_Controls);
    auto* time = new QGridLayout(Frm_time);
    lbl_elapsed_time = Value_Label(Frm_time, "Display absolute heat time");
    Lbl_delta_time = Value_Label(Frm_time, "Displays delta time");
    Lbl_frameno = Value_Label(Frm_time, "Displays video field number");
    Label_start_time = Value_Label(Frm_time, "");
    Label_heatID = Value_Label(Frm_time, "");
    Label_heatID->setWordWrap(true);  // a heat's name may be longer than the column is wide
    // One line of text high, whatever they show: their width is fixed when the column is arranged.
    for (QLabel* value : {lbl_elapsed_time, Lbl_delta_time, Lbl_frameno}) {
        // A sample digit gives the size hint one text line's height. The label is emptied again
        // once that height is fixed.
        value->setText("0");
        value->setFixedHeight(value->sizeHint().height());
        value->clear();
    }
    // A button release on this label reaches eventFilter, which runs Lbl_delta_time_Click.
    Lbl_delta_time->installEventFilter(this);
    // Row counter for the five caption/value pairs placed in the grid below.
    int row = 0;
    for (auto [caption, label] : {std::pair{"Elapsed time", lbl_elapsed_time}, {"Delta time", Lbl_delta_time},
                                  {"Video field", Lbl_frameno}, {"Start time", Label_start_time},
                                  {"Heat ID", Label_heatID}}) {
        time->addWidget(new QLabel(caption, Frm_time), row, 0);
        time->addWidget(label, row++, 1);
    }
    column->addWidget(Frm_time);

    Frm_play = new QGroupBox("Video Scroll", Frame_Controls);
    auto* play = new QVBoxLayout(Frm_play);
    Slider_play = new ui::Slider(Qt::Horizontal, Frm_play);
    Slider_play->setTickPosition(QSlider::TicksBelow);
    // A range of 0 to 0 allows only the value 0 until code sets a wider range.
    Slider_play->setRange(0, 0);
    // StrongFocus lets the slider take keyboard focus by click and by tab, which SliderPlay_Focus
    // relies on to give it the keys.
    Slider_play->setFocusPolicy(Qt::StrongFocus);
    Slider_play->setAutoFillBackground(true);
    // The slider's own moves (arrows, page keys, dragging, its wheel) run the hub; the code's do not.
    QObject::connect(Slider_play, &QSlider::valueChanged, this, [this] { Slider_play_Scroll(); });
    // The filter is parented to the slider, so it lives exactly as long as the slider does.
    Slider_play->installEventFilter(new Slider_keys(Slider_play, [this](QKeyEvent& event) {
        const int16_t code = ui::Key_Code_Of(event);
        // Three code ranges from Key_Code_Of count as entry keys: 48–57, 96–105 and 121–123. For
        // example, code 50 is handled here, while code 37 falls outside every range and goes on to
        // the slider.
        const bool entry = (code >= 48 && code <= 57) || (code >= 96 && code <= 105) || (code >= 121 && code <= 123);
        if (!entry) return false;
        // The slider's own handling never sees a handled key, because the filter returns true
        // after passing it on with the shift state.
        Slider_play_KeyDown(code, ui::Shift_Of(event.modifiers()));
        return true;
    }));
    play->addWidget(Slider_play);
    Cmd_play = new ui::Command_button("Play", Frm_play);
    Cmd_play->On_Click([this] { Cmd_play_Click(); });
    play->addWidget(Cmd_play);
    column->addWidget(Frm_play);

    Frm_options = new QGroupBox("Options", Frame_Controls);
    auto* options = new QVBoxLayout(Frm_options);
    // One redraw handler is shared by the four option boxes, and Chk_Options_MouseUp runs after
    // every release on any of them.
    const auto redraws = [this] { Chk_Options_MouseUp(); };
    Chk_Flip_Lanemarks = new Option_box("Flip lane markers", Frm_options, redraws);
    Chk_Show_Goalline = new Option_box("Show goalline", Frm_options, redraws);
    Chk_Show_lanemarks = new Option_box("Show lane markers", Frm_options, redraws);
    Chk_invert_goalline = new Option_box("Invert goalline", Frm_options, redraws);
    // A plain box, not an Option_box. It is never added to the layout and is hidden below.
    Chk_reverse_lanes = new QCheckBox("Reverse lanes", Frm_options);
    for (QCheckBox* box : {Chk_Flip_Lanemarks, Chk_Show_Goalline, Chk_Show_lanemarks, Chk_invert_goalline})
        options->addWidget(box);
    Chk_reverse_lanes->hide();
    // clicked fires on the operator's clicks, not when code calls setChecked. A box's click
    // handler therefore runs before the shared redraw that follows the mouse release.
    QObject::connect(Chk_Show_Goalline, &QCheckBox::clicked, this, [this] { Chk_Show_Goalline_Click(); });
    QObject::connect(Chk_Show_lanemarks, &QCheckBox::clicked, this, [this] { Chk_Show_lanemarks_Click(); });
    QObject::connect(Chk_invert_goalline, &QCheckBox::clicked, this, [this] { Chk_invert_goalline_Click(); });
    column->addWidget(Frm_options);
    for (QWidget* frame : {static_cast<QWidget*>(frm_File_data), static_cast<QWidget*>(Frm_options)}) {
        // Mouse tracking sends moves without a button to the event filter, which resets the cursor
        // over these two groups.
        frame->setMouseTracking(true);
        frame->installEventFilter(this);
    }

    Label_mismatch = new QLabel(Frame_Controls);
    column->addWidget(Label_mismatch);
    // The stretch keeps the groups packed at the top of the column, with any spare height below
    // them.
    column->addStretch(1);
    Picture_logo = new ui::Picture_box(Frame_Controls);
    Picture_logo->hide();
    Frame_Controls->setFixedWidth(Column_Width);

    Pict_heat_time = Hidden_Box(this);
    Pict_temp = Hidden_Box(this);
    Picture_intro = Hidden_Box(this);
    // A click on the intro picture hides it again.
    Picture_intro->Click = [this] { Picture_intro_Click(); };
    Picture_intro_2 = Hidden_Box(this);

    // 60000 ms is one minute. At each tick, while the timer is enabled, Timer_keyb_event_Timer
    // calls Press_Shift.
    Timer_keyb_event.Set_Interval(60000);
    Timer_keyb_event.On_Timer([this] { Timer_keyb_event_Timer(); });
    // Playback starts stopped; Timer_play ticks only once code enables it.
    Timer_play.Set_Enabled(false);
    Timer_play.On_Timer([this] { Timer_play_Timer(); });
    // The results export reads the open heat and hands the focus back through these.
    Results_export::Open_Heat_Provider = [this] {
        // With no file open the provider hands out a null file, together with whatever the
        // start-time label currently reads.
        return Results_export::Open_Heat{File_open() ? &Replay_File : nullptr, Label_start_time->text().toStdString()};
    };
    Results_export::Review_Set_Focus = [this] { Set_Focus(); };
}

// The export callbacks capture this window, so they are emptied before it goes. The wheel hook and
// the installed window commands are released too.
Frm_kanot_2::~Frm_kanot_2() {
    Results_export::Open_Heat_Provider = nullptr;
    Results_export::Review_Set_Focus = nullptr;
    Module1::Unhook_Mouse_Wheel();
    Review_window_commands::Install({});
}

// ---- life cycle ----

void Frm_kanot_2::Form_Load() {
    Trace_String("Frm_kanot2 Form_Load start");
    // A program already ending skips the whole load, including the data-folder checks.
    if (Is_Exiting) return;
    // A folder without an ini file that cannot take one would fail every step that saves anything, each
    // with a message of its own: one message says why, and the program ends as when the operator
    // declines to make the ini file.
    const std::string data_folder = Module_AppUserData::Get_AppData_Folder();
    if (const std::string refusal = Data_Folder_Refusal(data_folder); !refusal.empty()) {
        ui::MsgBox(refusal, ui::vbCritical);
        // std::_Exit ends the process at once, without static destructors or atexit handlers.
        std::_Exit(0);
    }
    // One holding its ini file goes on: one message says why saving fails there, and no failure in it is
    // told again this run.
    if (const std::string notice = Read_Only_Data_Folder_Notice(data_folder); !notice.empty()) {
        // The folder is registered as told before the message shows, so later save failures in it
        // give no message of their own.
        Failure_notices::Told_For_Folder(data_folder);
        ui::MsgBox(notice, ui::vbExclamation);
    }
    vb::Trap(Is_Compiled, "Form_Load of Form frm_kanot_2", [this] {
        Shape_circle->setVisible(Is_Compiled);
        // Runs here only while Program_Name is still empty. Vantorel_Initialization is called once
        // more further down in any case.
        if (Program_Name.empty()) Vantorel_Initialization();
        // A default display size of 400×800, which Set_Picture_Size fits into the screen until a
        // video sets its own size.
        Display_Width = 400;
        Display_Height = 800;
        item_dock_results.Set_Checked(true);
        // The Extras, debug and specials menus are visible only outside compiled builds.
        for (ui::Menu_item* menu : {&menu_Extras, &menu_debug, &menu_specials}) menu->Set_Visible(!Is_Compiled);
        Drag_Lane = -1;
        Rotated_View = true;
        Set_Picture_Size();
        Arrange_Layout(Rotated_View);
        Replay_Start_Tick = sys::timeGetTime();
        Trace_String("*Frm_Kanot, Form_load_2 start *");
        Trace_String("Vantorel " + Program_Version);
        // The initialisation above can set Is_Exiting, so the rest of the load is skipped then.
        if (Is_Exiting) {
            Trace_String("*Frm_Kanot_2, Form_load start ending = true");
            return;
        }
        Update_Form_Caption();
        Trace_String("*before Check_Printer");
        Check_Printer();
        Trace_String("*after Check_Printer");
        Trace_String("*after Printers_Num");
        Vantorel_Initialization();
        Set_Page_Box();
        Trace_String("*before Load Form_LCS_preview");
        Form_LCS_preview::Instance();
        Trace_String("*after Load Form_LCS_preview");
        KDR_error_form::Instance().KDR_Error_Initialize();
        // A missing ini file is offered for creation. No ends the program at once, and Yes writes
        // an empty file atomically before settings are read from it.
        if (Module_dependant::FileExists(Ini_file_path)) {
            Trace_String("INI file found");
        } else {
            Trace_String("INI file not found");
            if (ui::MsgBox("INI file not found! Create? (No exits program)", ui::vbYesNo) == ui::vbNo) std::_Exit(0);
            fs::Write_File_Atomic(Ini_file_path, {});
        }
        // Starts from the window's present geometry, which Get_Form_Pos may replace with the
        // stored values. Only left and top are applied here.
        int32_t left = 0, top = 0, width = Width(), height = Height();
        Module_dependant::Get_Form_Pos(Name(), left, top, width, height);
        Move(left, top);
        // The three bytes give 128 + 128·256 + 128·65536 = 8421504, which is 0x808080, the grey
        // the large picture is cleared to.
        Transparent_Color = 128 | 128 << 8 | 128 << 16;
        // The lock in the data folder stands for the system's list of running programs; a folder that
        // cannot hold it keeps no second instance out.
        if (Program_instance_lock().Claim(Module_AppUserData::Get_AppData_Folder() + "/vantorel.lock") ==
            sys::Instance_lock::Claim_Result::Held_Elsewhere) {
            ui::MsgBox("An instance of this program already running...", ui::vbOKOnly);
            std::_Exit(0);
        }
        Pict_heat_time->FontName("Times New Roman");
        // Sized for the largest text it renders (48 points); its black is left out when it is copied.
        Pict_heat_time->FontSize(48);
        Pict_heat_time->BackColor(0);
        // The width of the widest time text at 48 points, with 0.85 of its height, which trims the
        // box below the text line.
        Pict_heat_time->resize(vb::CInt(Pict_heat_time->TextWidth("-11.22.33")),
                               vb::CInt(0.85 * Pict_heat_time->TextHeight("-11.22.33")));
        Get_stored_length();
        // A horizontal default goal line from (100,100) to (505,100), set before the stored lanes
        // and goal line are loaded.
        Setup_Goalline = {100, 100, 505, 100};
        Load_Event_name();
        Load_Lanes_and_Goalline();
        Update_Form_Caption();
        Trace_String("*Calling Arrange_Frames");
        // For a version "V" this gives "V.EXE cd: " followed by the build date in a compiled
        // build, and "V IDE" otherwise.
        Version_String = Program_Version + (Is_Compiled ? std::string(".EXE cd: ") + Build_Date : " IDE");
        Slider_play->setToolTip("");
        Make_Print_Footer();
        Load_logo();
        Picture_large->Refresh();
        modCloseBtn::Remove_Close_Item(this, 0);
        QStringList arguments = ui::Application::Arguments();
        // The development switch is never taken as a heat path.
        arguments.removeAll("--development");
        Command_Line.clear();
        // A file association passes the heat's full path; a shell may pass one relative to its folder.
        for (const QString& argument : arguments) {
            std::error_code error;
            const std::filesystem::path full = std::filesystem::absolute(argument.toStdString(), error);
            // Every argument is put in quotes, and the quoted arguments are separated by single
            // spaces. One argument "/h/x" gives the command line "/h/x" with its quotes, which
            // Start_Association strips.
            Command_Line += (Command_Line.empty() ? "\"" : " \"") +
                            (error ? argument.toStdString() : full.string()) + "\"";
        }
        Trace_String("*Command_dollar = " + Command_Line);
        // Emptied before the command line's heat opens, which fills them.
        Lbl_Frame_size->clear();
        Label_heatID->clear();
        if (!Command_Line.empty()) Start_Association();
        Last_Captured_File = Non_dependant::Read_Ini("Canoe", "last_captured_file", Ini_file_path, "");
        // A tick mark is drawn every three slider values.
        Slider_play->setTickInterval(3);
        Chk_Show_lanemarks->setText("Show lane\r\nmarkers");
        Trace_String("*Frm_kanot, Frm_load end");
    });
}

void Frm_kanot_2::Form_Activate() {
    if (Is_Exiting) return;
    vb::Trap(Is_Compiled, "Form_Activate of Form frm_kanot_2", [this] {
        item_timing_calculation.Set_Visible(!Is_Compiled);
        // Zero marks a window that has not yet had its first activation. The window is then made
        // as tall as the available screen less its frame, and the scale height is that height
        // without the menu bar.
        if (Screen_Scale_Height == 0) {
            const int non_client = frameGeometry().height() - height();
            // With no screen the target height is 0 less the frame.
            const int screen = this->screen() ? this->screen()->availableGeometry().height() : 0;
            Resize_Self(width(), screen - non_client);
            Screen_Scale_Height = vb::To_Int16(height() - Menu_Height());
            Form_Resize();
        }
        Set_Focus();
        // Both Set_Focus and the deferred activation in showEvent act only once this flag is set.
        Review_Activated = true;
    });
}

// The cancel flag is left as it came, so the window always unloads. Timers stop and the heat
// closes before the window position is stored.
void Frm_kanot_2::Form_QueryUnload(int16_t&, int16_t) {
    vb::Trap(Is_Compiled, "Form_QueryUnload of Form frm_kanot_2", [this] {
        Trace_String("*Frm_kanot_2 Form_QueryUnload, begin");
        Timer_keyb_event.Set_Enabled(false);
        Timer_play.Set_Enabled(false);
        Replay_File.Close_File();
        update();
        Module_dependant::Store_Form_Pos(Name(), Left(), Top(), Width(), Height());
        Module1::Unhook_Mouse_Wheel();
        Trace_String("*Frm_kanot_2 Form_QueryUnload, end");
    });
}

void Frm_kanot_2::showEvent(QShowEvent* event) {
    ui::Form::showEvent(event);
    // A window gets its resize when it is shown: a resize while it was hidden (a heat opened behind the
    // start-up window) hid the results window, and this one shows and docks it again. A restore from
    // the task bar gets its resize from the change of state.
    if (!event->spontaneous()) Form_Resize();
    // Without a window manager a shown window is never activated; the first activation's work (the
    // window as tall as the screen, the picture fitted to it) must not wait for one.
    if (!Review_Activated)
        QTimer::singleShot(0, this, [this] {
            if (!Review_Activated && isVisible()) Form_Activate();
        });
}

// ---- layout ----

int Frm_kanot_2::Menu_Height() const { return Menu_bar->sizeHint().height(); }

void Frm_kanot_2::Resize_Self(int width, int height) {
    // Equal sizes return at once, with no flag and no resize.
    if (size() == QSize(width, height)) return;
    // Form_Resize finds this flag set, clears it and returns, so a resize made by the layout code
    // does not run the layout again.
    Skip_Next_Resize = true;
    resize(width, height);
    // Delivered now, or at the next show when hidden: either way the flag must not outlive this change.
    Skip_Next_Resize = false;
}

void Frm_kanot_2::Place_Picture(const Review_geometry::Picture_fit& fit) {
    View_Scale = fit.View_Scale;
    // The picture sits 2 px below the menu bar and 2 px from the left. View_Scale, stored first,
    // is what Video_Point converts mouse positions with.
    Picture_large->setGeometry(2, Menu_Height() + 2, fit.Width, fit.Height);
}

void Frm_kanot_2::Do_Resize() { Form_Resize(); }

void Frm_kanot_2::Set_Picture_Size() {
    vb::Trap(Is_Compiled, "Set_Picture_Size of Form Frm_kanot_2", [this] {
        Trace_String("*Set_Picture_Size, begin");
        // Without a video size the cropped capture size stands in.
        if (Video_Width == 0) {
            Video_Width = Crop_Width;
            Video_Height = Crop_Height;
        }
        // Nothing is placed before the first activation has measured the screen.
        if (Screen_Scale_Height == 0) return;
        // 4 px less than the scale height leaves the 2 px margin above and below the picture.
        const int32_t available = Screen_Scale_Height - 4;
        Place_Picture(Review_geometry::Fit_Picture(Display_Width, Display_Height, X_Stretch, available));
        // A display taller than the space makes the window screen-tall. Otherwise the window ends
        // 2 px below the picture: a picture at y 22 and 600 px high has bottom 621, so the window
        // becomes 624 px high.
        if (Display_Height > available) {
            const int non_client = frameGeometry().height() - height();
            const int screen = this->screen() ? this->screen()->availableGeometry().height() : height();
            Resize_Self(width(), screen - non_client);
        } else {
            Resize_Self(width(), Picture_large->geometry().bottom() + 1 + 2);
        }
        Arrange_Frames();
        Trace_String("*Set_Picture_Size, end");
    });
}

void Frm_kanot_2::Form_Resize() {
    Trace_String("*Form_Resize Frm_kanot_2, begin");
    if (Is_Exiting) return;
    if (Skip_Next_Resize) {
        Skip_Next_Resize = false;
        return;
    }
    vb::Trap(Is_Compiled, "form_resize of Form Frm_kanot_2", [this] {
        if (WindowState() == ui::vbMinimized) {
            // Minimised, the review window hides the results window and brings back a hidden task
            // bar.
            if (ui::Is_Loaded("Frm_results") && Frm_results::Instance().Visible()) Frm_results::Instance().Hide();
            if (Taskbar_Hidden) Non_dependant::Taskbar_Visible(true);
        }
        Dock_Results();
        // Unlike Set_Picture_Size, the space is taken from the window's present height.
        const int32_t available = height() - Menu_Height() - 4;
        Place_Picture(Review_geometry::Fit_Picture(Display_Width, Display_Height, X_Stretch, available));
        Arrange_Frames();
        if (File_open()) {
            // The scroll redraws the current field at the new size. File_open is asked again after
            // it, so the percentage is printed only if a file is still open.
            Slider_play_Scroll();
            if (File_open()) {
                Picture_large->FontName("Microsoft Sans Serif");
                Picture_large->FontSize(48);
                // In COLORREF order, with red in the low byte as Overlay_Time builds it, 0xFF0000
                // is blue.
                gdi::SetTextColor(Picture_large->hDC(), 0xFF0000);
                Picture_large->CurrentX(0.3 * Picture_large->ScaleWidth());
                Picture_large->CurrentY(0.9 * Picture_large->ScaleHeight());
                // The scale is truncated, not rounded: a View_Scale of 0.756 prints "75%".
                Picture_large->Print(std::to_string(static_cast<int>(vb::Int(View_Scale * 100))) + "%");
            }
        }
        Trace_String("*Form_Resize Frm_kanot_2, end");
    });
}

// The argument is ignored; the method only runs Arrange_Frames.
void Frm_kanot_2::Arrange_Layout(int16_t) {
    vb::Trap(Is_Compiled, "Arrange_Layout of Form Frm_kanot_2", [this] { Arrange_Frames(); });
}

void Frm_kanot_2::Arrange_Frames() {
    vb::Trap(Is_Compiled, "Arrange_Frames of Form frm_kanot_2", [this] {
        Trace_String("*Arrange_Frames, begin");
        // right() + 1 is the first pixel past the picture, plus the 2 px margin. A picture at x 2
        // with width 400 gives 404, so the column starts at 414.
        const int picture_right = Picture_large->geometry().right() + 1 + 2;
        Frame_Controls->move(picture_right + 10, Menu_Height());
        const int logo_height = Picture_logo->isVisibleTo(Frame_Controls) ? Picture_logo->height() + 5 : 0;
        // The values that change at every field step keep the size the column gives them, so a new text
        // repaints the label alone instead of laying the column out again.
        const std::initializer_list<QLabel*> field_values{lbl_elapsed_time, Lbl_delta_time, Lbl_frameno};
        for (QLabel* value : field_values) {
            // Widths are freed first, so the layout can give the labels their natural size before
            // it is fixed again.
            value->setMinimumWidth(Value_Width);
            value->setMaximumWidth(QWIDGETSIZE_MAX);
        }
        Frame_Controls->resize(Column_Width, Frame_Controls->sizeHint().height() + logo_height);
        // Activating the layout now applies the geometry at once, so the widths read next are the
        // arranged ones.
        Frame_Controls->layout()->activate();
        for (QLabel* value : field_values) value->setFixedWidth(value->width());
        // A small picture must not make the window shorter than its controls (within the screen).
        const int non_client = frameGeometry().height() - height();
        // Without a screen there is no upper bound, and the minimum height is the column's bottom
        // alone.
        const int screen = this->screen() ? this->screen()->availableGeometry().height() - non_client : INT_MAX;
        setMinimumHeight(std::min(Frame_Controls->geometry().bottom() + 1, screen));
        // The window's width follows the column: its right edge plus 20 px.
        Resize_Self(Frame_Controls->geometry().right() + 1 + 20, height());
        Menu_bar->setGeometry(0, 0, width(), Menu_Height());
        Dock_Results();
        // The logo goes 5 px below the options group, lined up with the file-data group.
        Picture_logo->move(frm_File_data->x(), Frm_options->geometry().bottom() + 1 + 5);
        Trace_String("*Arrange_Frames, end");
    });
}

void Frm_kanot_2::Dock_Results() {
    Frm_results& results = Frm_results::Instance();
    // The results window is shown only while this window is visible and in its normal state. When
    // docking is on it is moved beside this one, two frame borders to the right, converted to
    // twips.
    if (WindowState() == ui::vbNormal && isVisible()) {
        results.Show();
        if (item_dock_results.Checked())
            results.Move(Left() + Width() + 2 * Frame_Border_X * ui::Twips_Per_Pixel_X(), Top());
    }
    Check_Screen_Height();
    // A hidden review window hides the results window too, whatever happened above.
    if (!isVisible()) results.Hide();
}

void Frm_kanot_2::Create_obj_Graphics() {
    vb::Trap(Is_Compiled, "arrange_picture of Form Frm_kanot_2", [] {
        // With no display width no overlay bitmap is made, yet the change is flagged in both
        // cases.
        if (Display_Width > 0) Overlay_DIB().Create(Display_Width, Display_Height);
        Overlay_Changed();
    });
}

void Frm_kanot_2::Update_Form_Caption() {
    vb::Trap(Is_Compiled, "Update_form_caption of Form frm_kanot_2", [this] {
        std::string caption = "Vantorel Video Replay ";
        if (File_open()) caption += Non_dependant::ParsePath(Replay_File.File_name(), 0);
        Set_Caption(caption);
    });
}

void Frm_kanot_2::Set_Focus() {
    try {
        // Focus moves only after the first activation. Any exception from the check or the move is
        // swallowed.
        if (Non_dependant::IsLoaded("frm_kanot_2") && Review_Activated) SliderPlay_Focus();
    } catch (...) {
    }
}

void Frm_kanot_2::SliderPlay_Focus() {
    try {
        // A hidden slider cannot take focus, so nothing is activated for it.
        if (!Slider_play->isVisible()) return;
        // The keys reach the slider only in the active window: a press in the results window, or its
        // showing, has made that one active.
        activateWindow();
        Slider_play->setFocus();
    } catch (...) {
    }
}

bool Frm_kanot_2::Within_Zoom(float X, float Y) {
    bool within = false;
    // The result stays false unless the zoom-rectangle test runs and says otherwise.
    vb::Trap(Is_Compiled, "Within_Zoom of Form frm_kanot_2",
             [&] { within = Review_geometry::Within(Zoom_Rect, X, Y); });
    return within;
}

// The difference Tick_Diff takes between the present Get_Mill_Time and Start_Tick_Window.
int32_t Frm_kanot_2::Run_time() { return sys::Tick_Diff(Non_dependant::Get_Mill_Time(), Start_Tick_Window); }

void Frm_kanot_2::EnableFrame(QWidget* InFrame, bool Flag) {
    // A null frame is ignored.
    if (InFrame) InFrame->setEnabled(Flag);
}

Review_geometry::Point Frm_kanot_2::Video_Point(float x, float y) const {
    // Turns window coordinates into video coordinates through the stored View_Scale and X_Stretch.
    return Review_geometry::Window_To_Video({x, y}, View_Scale, X_Stretch);
}

// ---- events ----

void Frm_kanot_2::Start_Association() {
    const int32_t length = vb::Len(Command_Line);
    // Shorter than 2 characters means there is nothing between the quotes.
    if (length < 2) return;
    // vb::Mid counts from 1, so this drops the first and last character. "/h/x" in quotes, 6
    // characters long, gives Mid(2, 4), which is /h/x.
    std::string path = vb::Mid(Command_Line, 2, length - 2);
    // A heat file that is gone is not opened, and no other action follows.
    if (!Module_dependant::Heat_File_Gone(path)) Handle_Open_File(path);
}

void Frm_kanot_2::MouseWheel(int32_t&, int32_t& Rotation, int32_t&, int32_t&) {
    // The wheel moves the slider only while it has focus, and a zero rotation does nothing.
    if (focusWidget() != Slider_play || Rotation == 0) return;
    // A negative rotation steps one value forward and a positive one steps one back. The scroll is
    // called next because a value set by code does not run it.
    Set_Slider_Value(Slider_play->value() + (Rotation < 0 ? 1 : -1));
    Slider_play_Scroll();
}

void Frm_kanot_2::Form_OLEDragDrop(const std::vector<std::string>& files) {
    // Only the first of several dropped files is opened; an empty list opens nothing.
    if (!files.empty()) Handle_Open_File(files.front());
}

void Frm_kanot_2::Pict_lane_result_MouseDown(int16_t Button, int16_t Shift, float X, float Y) {
    // Adds the lane-result box's position, so the point is in Picture_large's coordinates.
    Picture_large_MouseDown(Button, Shift, X + static_cast<float>(Pict_lane_result->x()),
                            Y + static_cast<float>(Pict_lane_result->y()));
}

void Frm_kanot_2::Picture_intro_Click() { Picture_intro->hide(); }

void Frm_kanot_2::Picture_large_DragDrop() { QApplication::processEvents(); }

void Frm_kanot_2::item_play_Click() { Cmd_play_Click(); }

void Frm_kanot_2::frm_File_data_MouseMove() { unsetCursor(); }

void Frm_kanot_2::Frm_Options_MouseMove() { unsetCursor(); }

// Files from other programs, or a control of this one dragged within it.
void Frm_kanot_2::dragEnterEvent(QDragEnterEvent* event) {
    // A non-null source means the drag started in this program.
    if (event->mimeData()->hasUrls() || event->source()) event->acceptProposedAction();
}

void Frm_kanot_2::dragMoveEvent(QDragMoveEvent* event) {
    Form_OLEDragOver();
    ui::Form::dragMoveEvent(event);
}

void Frm_kanot_2::dropEvent(QDropEvent* event) {
    // An internal drag without URLs counts only when dropped on the large picture. Any other
    // internal drop is ignored.
    if (event->source() && !event->mimeData()->hasUrls()) {
        if (Picture_large->rect().contains(Picture_large->mapFrom(this, event->position().toPoint())))
            Picture_large_DragDrop();
        return;
    }
    std::vector<std::string> files;
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile()) files.push_back(url.toLocalFile().toStdString());
    Form_OLEDragDrop(files);
}

namespace {
int16_t Button_Of(Qt::MouseButtons held) {
    // Left is 1, right 2 and middle 4, so left and right held together give 3.
    return static_cast<int16_t>((held & Qt::LeftButton ? 1 : 0) | (held & Qt::RightButton ? 2 : 0) |
                                (held & Qt::MiddleButton ? 4 : 0));
}
}  // namespace

void Frm_kanot_2::mousePressEvent(QMouseEvent* event) {
    // A press passes the one button that changed, while a move passes every held button.
    Form_MouseDown(Button_Of(event->button()), ui::Shift_Of(event->modifiers()), static_cast<float>(event->position().x()),
                   static_cast<float>(event->position().y()));
    ui::Form::mousePressEvent(event);
}

// A release on the window's background is its mouse-up and its click.
void Frm_kanot_2::mouseReleaseEvent(QMouseEvent* event) {
    // The base handling runs before the window's own mouse-up and click.
    ui::Form::mouseReleaseEvent(event);
    Form_MouseUp(Button_Of(event->button()), ui::Shift_Of(event->modifiers()), static_cast<float>(event->position().x()),
                 static_cast<float>(event->position().y()));
    Form_Click();
}

// Every release on the background runs the full resize, which lays the window out and redraws the
// field.
void Frm_kanot_2::Form_MouseUp(int16_t, int16_t, float, float) { Form_Resize(); }

void Frm_kanot_2::Form_Click() { SliderPlay_Focus(); }

// KeyDown gets every key. KeyPress follows only for keys with text, taking the first character's
// code, so an arrow key gives a KeyDown alone.
void Frm_kanot_2::keyPressEvent(QKeyEvent* event) {
    int16_t key = ui::Key_Code_Of(*event);
    Form_KeyDown(key, ui::Shift_Of(event->modifiers()));
    if (!event->text().isEmpty()) {
        int16_t ascii = static_cast<int16_t>(event->text().at(0).unicode());
        Form_KeyPress(ascii);
    }
    ui::Form::keyPressEvent(event);
}

void Frm_kanot_2::changeEvent(QEvent* event) {
    // Losing activation runs Form_Deactivate before the base class sees the change.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) Form_Deactivate();
    ui::Form::changeEvent(event);
    // Minimised or restored, the window gets its resize, which hides or shows the results window.
    if (event->type() == QEvent::WindowStateChange) Form_Resize();
}

void Frm_kanot_2::paintEvent(QPaintEvent* event) {
    // The form's own painting runs before the base paint.
    Form_Paint();
    ui::Form::paintEvent(event);
}

bool Frm_kanot_2::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Lbl_delta_time && event->type() == QEvent::MouseButtonRelease) Lbl_delta_time_Click();
    if (event->type() == QEvent::MouseMove) {
        if (watched == frm_File_data) frm_File_data_MouseMove();
        if (watched == Frm_options) Frm_Options_MouseMove();
    }
    // Every event still goes to the base filter; this one only adds the label click and the cursor
    // resets.
    return ui::Form::eventFilter(watched, event);
}

void Frm_kanot_2::mouseMoveEvent(QMouseEvent* event) {
    ui::Form::mouseMoveEvent(event);
    Form_MouseMove(Button_Of(event->buttons()), ui::Shift_Of(event->modifiers()),
                   static_cast<float>(event->position().x()), static_cast<float>(event->position().y()));
}

void Frm_kanot_2::Form_MouseMove(int16_t, int16_t, float X, float Y) {
    // With Display X,Y checked the caption shows the window coordinates; otherwise the cursor is
    // reset.
    if (item_disp_xy.Checked())
        Set_Caption("X,Y = " + vb::CStr(X) + "," + vb::CStr(Y));
    else
        unsetCursor();
}

void Frm_kanot_2::wait_timer_Timer() {
    vb::Trap(Is_Compiled, "wait_timer_Timer of Form frm_kanot_2", [this] {
        // Shows the events counted since the previous tick, taken in 64 bits so the subtraction
        // cannot overflow: 1050 now and 1000 before shows "50".
        Lbl_DVevents->setText(QString::number(int64_t{DV_Events_Count} - Previous_DV_Events_Count));
        Previous_DV_Events_Count = DV_Events_Count;
    });
}

std::string Frm_kanot_2::GetFormattedTime(int32_t Milliseconds, int32_t Digits) {
    std::string text;
    vb::Trap(Is_Compiled, "GetFormattedTime of Form frm_kanot_2", [&] {
        // A negative count reaches Interval_Text as a large unsigned value, so −1 becomes
        // 4294967295. The text is cut to 64 characters and trimmed.
        text = vb::Trim(vb::Left(Field_time::Interval_Text(static_cast<uint32_t>(Milliseconds), Digits), 64));
    });
    return text;
}

void Frm_kanot_2::Timer_keyb_event_Timer() {
    vb::Trap(Is_Compiled, "timer_keyb of Form frm_kanot_2", [] { Non_dependant::Press_Shift(); });
}

// ---- the course and the overlay ----

void Frm_kanot_2::Load_Lanes_from_File(Course_header& header) { Load_Lanes_From_Header(header); }

void Frm_kanot_2::Draw_Graphics(bool Refresh, bool StartCam) {
    vb::Trap(Is_Compiled, "Draw_Graphics", [&] {
        // The overlay is cleared first, then drawn in order: goal line, lanes, the extra line and
        // lap text. The result is then copied onto the picture.
        Clear_Graphics();
        // A start-camera drawing leaves out the goal line and the lanes.
        if (!StartCam) {
            Draw_Goal_line();
            if (File_open()) Draw_lanes(Chk_Flip_Lanemarks->isChecked());
        }
        // No heat, no extra point: the closed store's header has none, and every redraw would report it.
        if (File_open() && item_auto_detect.Checked()) Draw_Extra_line();
        if (Replay_File.Lap_Count() > 0) Overlay_Lap(Replay_File.Lap_Count());
        Blit_Graphics();
        // Outside zoom mode every drawing refreshes the picture, whatever the caller passed.
        if (!Zoom_Mode) Refresh = true;
        if (Refresh) P_Large_refresh();
    });
}

void Frm_kanot_2::Blit_Graphics() {
    cDIBSection& overlay = Overlay_DIB();
    // Without an overlay bitmap nothing is copied.
    if (!overlay.hDC()) return;
    Blit_Overlay(Picture_large->hDC(), vb::CLng(Picture_large->ScaleWidth()), vb::CLng(Picture_large->ScaleHeight()));
}

// Rendered in the hidden text box, then copied into the overlay with its black background left out. The
// place is a fraction of the picture's size taken as an overlay position.
void Frm_kanot_2::Overlay_Text(const std::string& text, double x_fraction, float size, int32_t colour) {
    if (!Overlay_DIB().hDC()) return;
    const int16_t x = vb::CInt(Picture_large->ScaleWidth() * x_fraction);
    // The text always sits at 92% of the picture's height, and only its x depends on the caller: a
    // width of 400 at 0.75 gives x 300.
    const int16_t y = vb::CInt(Picture_large->ScaleHeight() * 0.92);
    Non_dependant::Clear_Picture(*Pict_heat_time);
    Pict_heat_time->FontSize(size);
    gdi::SetTextColor(Pict_heat_time->hDC(), static_cast<gdi::COLORREF>(colour));
    Pict_heat_time->Print(text);
    Pict_heat_time->Refresh();
    // The final 0 is black as the transparent colour, so only the text's pixels land on the
    // overlay.
    gdi::TransparentBlt(Overlay_DIB().hDC(), x, y, vb::CLng(Pict_heat_time->ScaleWidth()),
                        vb::CLng(Pict_heat_time->ScaleHeight()), Pict_heat_time->hDC(), 0, 0,
                        vb::CLng(Pict_heat_time->ScaleWidth()), vb::CLng(Pict_heat_time->ScaleHeight()), 0);
    Overlay_Changed();
}

void Frm_kanot_2::Overlay_Lap(int16_t Lap) {
    vb::Trap(Is_Compiled, "Overlay_Lap", [&] {
        // A lap count of 0 draws nothing.
        if (Lap != 0) Overlay_Text("Lap: " + std::to_string(Lap), 0.75, 36, 0x00FF00);
    });
}

void Frm_kanot_2::Overlay_Time(const std::string& Disp_time) {
    vb::Trap(Is_Compiled, "Overlay_Time", [&] {
        if (Disp_time.empty()) return;
        const QColor c = lbl_elapsed_time->palette().color(lbl_elapsed_time->foregroundRole());
        // The label's foreground is packed with red in the low byte, so pure red (255,0,0) becomes
        // 255.
        Overlay_Text(Disp_time, 0.3, 48, c.red() | c.green() << 8 | c.blue() << 16);
    });
}

void Frm_kanot_2::Flag_Record(const std::string& Msg, int32_t Mess_Color) {
    vb::Trap(Is_Compiled, "Flag_Record", [&] {
        // The image is cleared and refreshed first, so the 72-point message at (5,20) is drawn on
        // an empty picture.
        Picture_large->Picture(QImage());
        Picture_large->Refresh();
        Picture_large->FontName("Arial");
        Picture_large->FontSize(72);
        Picture_large->CurrentX(5);
        Picture_large->CurrentY(20);
        gdi::SetTextColor(Picture_large->hDC(), static_cast<gdi::COLORREF>(Mess_Color));
        Picture_large->Print(Msg);
        Picture_large->Refresh();
    });
}

void Frm_kanot_2::Draw_waiting_arm(ui::Picture_box& Box) {
    vb::Trap(Is_Compiled, "Draw_waiting_arm", [&] {
        // The counter steps once per call and returns to 0 after passing 360.
        if (++Waiting_Arm_Angle > 360) Waiting_Arm_Angle = 0;
        // The counter divided by 6.28318 is the angle given to cos and sin: a counter of 31 gives
        // about 4.93.
        const double angle = Waiting_Arm_Angle / 6.28318;
        const int32_t cx = static_cast<int32_t>(Box.ScaleWidth()) / 2;
        const int32_t cy = static_cast<int32_t>(Box.ScaleHeight()) / 2;
        Box.Cls();
        // The arm runs from the centre to the ellipse inscribed in the box, drawn with a 1 px pen.
        modAPIDraw::Draw_Line_With_Pen(Box.hDC(), {cx, cy},
                                       {vb::CLng(cx + cx * std::cos(angle)), vb::CLng(cy + cy * std::sin(angle))}, 0,
                                       1, 0xFF0000);
        Box.Refresh();
    });
}

void Frm_kanot_2::item_reset_goalline_Click() {
    // A diagonal default from (100,100) to (400,400), redrawn at once.
    Setup_Goalline = {100, 100, 400, 400};
    Draw_Graphics(true, false);
}

void Frm_kanot_2::item_lane_line_length_Click() {
    std::string answer =
        ui::InputBox("Please give desired Lane line length!", "Lane line length", std::to_string(Lane_Line_Length));
    // An empty answer leaves the length and the ini file as they are.
    if (answer.empty()) return;
    // What no 16-bit number can hold is not taken.
    const std::string trimmed = vb::Trim(answer);
    const double value = vb::Is_Numeric(trimmed) ? vb::CDbl(trimmed) : std::nan("");
    // A non-number is NaN and fails both comparisons. 32767.4 passes and CInt rounds it to 32767,
    // while 32767.5 is refused.
    if (!(value > -32768.5 && value < 32767.5)) {
        ui::MsgBox("\"" + answer + "\" is no lane line length. Enter a whole number of pixels from -32768 to 32767.",
                   ui::vbExclamation, "Lane line length");
        return;
    }
    Lane_Line_Length = vb::CInt(value);
    Non_dependant::Write_Ini("setting", "Lanelinelength", std::to_string(Lane_Line_Length), Ini_file_path);
}

// ---- menu commands ----

void Frm_kanot_2::Set_Timing_Framecount() {
    // The two timing items exclude each other, and the choice is kept under Settings/timing.
    item_timing_framecount.Set_Checked(true);
    item_timing_frametimestamp.Set_Checked(false);
    Non_dependant::Write_Ini("Settings", "timing", "framecount", Ini_file_path);
}

void Frm_kanot_2::Set_Timing_Frametimestamp() {
    item_timing_framecount.Set_Checked(false);
    item_timing_frametimestamp.Set_Checked(true);
    Non_dependant::Write_Ini("Settings", "timing", "frametimestamp", Ini_file_path);
}

void Frm_kanot_2::item_open_Click() {
    Trace_String("*FK2 item_open_click");
    Handle_Open_File("");
}

void Frm_kanot_2::item_exit_Click() {
    vb::Trap(Is_Compiled, "item_exit_click of Form Frm_kanot_2", [] { Program_commands::Vantorel_exit(); });
}

// The click has turned the item's check mark already.
void Frm_kanot_2::item_dock_results_Click() {
    Non_dependant::Write_Ini("settings", "resultsdocked", Non_dependant::Bool_To_Text(item_dock_results.Checked()),
                             Ini_file_path);
    // The resize docks or frees the results window at once.
    Form_Resize();
}

void Frm_kanot_2::item_handle_mousewheel_Click() {
    if (item_handle_mousewheel.Checked()) {
        // The window is passed as both the hook's owner and its handler; the message confirms the
        // change.
        Module1::Hook_Mouse_Wheel(this, this);
        ui::MsgBox("Mousewheel events now handled by Vantorel!");
    } else {
        Module1::Unhook_Mouse_Wheel();
        ui::MsgBox("Mousewheel events now handled by Windows!");
    }
}

void Frm_kanot_2::item_file_properties_Click() {
    vb::Trap(Is_Compiled, "item_file_properties_Click of Form frm_kanot_2", [this] {
        // With no heat open the properties form is not shown.
        if (!File_open()) {
            ui::MsgBox("No file open!");
            return;
        }
        Form_properties& properties = Form_properties::Instance();
        properties.Label_filename->setText(QString::fromStdString(Replay_File.File_name()));
        properties.Text_properties->setPlainText(QString::fromStdString(Replay_File.KD3_Properties()));
        properties.Show();
        properties.Command_OK->setFocus();
    });
}

// The button does the same as the video-capture menu command.
void Frm_kanot_2::Command_resume_capture_Click() { item_video_capture_Click(); }

void Frm_kanot_2::Show_Recording_Paused(const std::string& notice) {
    Lbl_recording_paused->setText(QString::fromStdString(notice));
    // An empty notice hides the label, and any other text shows it.
    Lbl_recording_paused->setVisible(!notice.empty());
}
