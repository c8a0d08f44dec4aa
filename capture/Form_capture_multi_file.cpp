#include "Form_capture_multi_file.h"
#include "Frm_fullscreen.h"
#include "review/Module_Vantorel_overlay.h"

#include "Form_select_Video.h"
#include "Heat_file_work.h"
#include "Heat_recorder.h"
#include "cls_Capture_HDMI.h"
#include "platform/controlbox/Interface_kit.h"
#include "platform/fs/File_system.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Dialog_service.h"
#include "platform/ui/Key_state.h"
#include "platform/ui/Picture_box.h"
#include "platform/ui/Notice_label.h"
#include "platform/ui/Place.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "review/Heat_header_damage.h"
#include "review/Module_Vantorel_course.h"
#include "review/Module_Vantorel_overlay.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_Vantorel_startup.h"
#include "shell/Module_dependant.h"
#include "shell/Non_dependant.h"
#include "shell/Non_dependant_windows.h"
#include "shell/Program_commands.h"
#include "shell/mTrace.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>

using namespace Module_Vantorel;

// The controls at their design state; the load fills them.
Form_capture_multi_file::Form_capture_multi_file()
    : ui::Form("Form_capture_multi_file"),
      recorder_(std::make_unique<Heat_recorder>()),
      file_work_(std::make_unique<Heat_file_work>(*this, Slots + 2)) {
    Set_Caption("Vantorel Capture multi-file");
    ui::On_Key_Press(*this, [this](int16_t key, const QKeyEvent& event) {
        if (key == 27) Escape_Pressed(ui::Input_Moment(event));
    });
    // A slot's file work is told as it begins to wait for another program, and its panel says so at once.
    for (int16_t i = 0; i < Slots; ++i)
        recorder_->Store(i).Lock_Wait_Begins = [this, i](const std::string& holder) { file_work_->Waiting(i, holder); };
    file_work_->Began_Waiting = [this](int slot) {
        if (slot < Slots) Show_Waiting(static_cast<int16_t>(slot), true);
    };
    // A step that lasts shows on its panel; one that ends at once leaves the panel as it was.
    for (int16_t i = 0; i < Slots; ++i) {
        QTimer* shown = new QTimer(this);
        shown->setSingleShot(true);
        shown->setInterval(Working_Shown_ms);
        connect(shown, &QTimer::timeout, this, [this, i] {
            if (file_work_->Busy(i)) Show_Waiting(i, true);
        });
        working_shown_[Index(i)] = shown;
    }
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The client area below the menu bar, every control at its place in it.
    auto* client = new QWidget(this);
    client->setFixedSize(12825 / ui::Twips_Per_Pixel_X(), 10005 / ui::Twips_Per_Pixel_Y());
    layout->addWidget(client);
    auto* folder_frame = ui::Place(new QGroupBox("Capture folder", client), 120, 0, 8655, 735);
    Lbl_capture_folder = ui::Place(new QLabel(folder_frame), 120, 240, 8295, 375);
    Lbl_capture_folder->setToolTip("Where to store captured files");
    Lbl_capture_folder->setFrameStyle(QFrame::Box | QFrame::Plain);
    Lbl_capture_folder->setCursor(Qt::PointingHandCursor);
    Lbl_capture_folder->installEventFilter(this);
    Frame_event_name = ui::Place(new QGroupBox("Event name", client), 120, 840, 5775, 855);
    Text_Event_name = ui::Place(new QLineEdit(Frame_event_name), 120, 240, 5415, 420);
    // Typed into only when clicked: the first keys at the console's start are not an event name.
    Text_Event_name->setFocusPolicy(Qt::ClickFocus);
    connect(Text_Event_name, &QLineEdit::editingFinished, this, [this] { save_Event(); });
    Build_Window(client);
    Command_Capture = ui::Place(new QPushButton("Capture", client), 11040, 120, 1575, 495);
    for (int i = 0; i < Slots; ++i) Build_Slot(i, client);
    // Held down, it records: only the operator's own press and release count (eventFilter), never a key,
    // a lost focus or a window that opens meanwhile. It shows pressed while its segment is open.
    Command_Capture->setCheckable(true);
    Command_Capture->setFocusPolicy(Qt::NoFocus);
    Command_Capture->installEventFilter(this);
    Label_num_written = ui::Place(new QLabel("123", Picture_HDMI_arm), 360, 720, 495, 255);
    Label_num_written->setAlignment(Qt::AlignCenter);
    Label_num_written->setVisible(false);
    // The notices of the capture worker and of the box: rows of their own below the heats, each as tall
    // as its text (Arrange_Rows).
    Label_paused = ui::Place(new ui::Notice_label(client), 120, 8325, 12495, 300);
    Label_paused->setStyleSheet("color: rgb(255, 0, 0); font-weight: bold");
    Build_Control_Box_Panel(client);
    Label_box_message = ui::Place(new ui::Notice_label(client), 120, 9750, 12495, 255);
    Label_box_message->setStyleSheet("color: rgb(192, 0, 0)");
    for (QLabel* notice : {Label_paused, Label_box_message}) {
        notice->setWordWrap(true);
        notice->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        notice->setVisible(false);
    }
}

void Form_capture_multi_file::Form_Load() {
    vb::Trap(Is_Compiled, "Form_Load of Form Form_capture_multi_file", [this] {
        mTrace::Trace("*Form_capture_multi_file Form_Load, begin");
        menu_debug->menuAction()->setVisible(!Is_Compiled);
        Shape_circle->setVisible(!Is_Compiled);
        if (Is_Exiting) return;
        Non_dependant::Remove_Close_Menu(this);
        // Left and top only.
        int32_t left = 0, top = 0, width = 0, height = 0;
        Module_dependant::Get_Form_Pos(Name(), left, top, width, height);
        Move(left, top);
        Load_capture_folder();
        // The console is where lane marks and the goal line are set up.
        Draw_Lanemarks = true;
        Draw_Goalline = true;
        Arrange_Frames();
        Load_Event_name();
        Show_Clock();
        Timer1->start();
        // One kit, opened right after the load tick that its quiet period counts from.
        Open_Control_Box();
        // Counts heats owed when the console last went, written now.
        Take_Kept_Owed();
        if (Is_Compiled) menu_specials->menuAction()->setVisible(false);
        Set_Active_heat(0);
    });
}

void Form_capture_multi_file::Arrange_Frames() {
    for (int16_t i = 0; i < Slots; ++i) {
        Frame_capture[Index(i)]->setTitle(QString("Heat ") + QChar('A' + i));
        Update_File_Size(i);
    }
}

void Form_capture_multi_file::closeEvent(QCloseEvent* event) {
    if (event->spontaneous()) {
        event->ignore();
        return;
    }
    ui::Form::closeEvent(event);
}

// A slot's frame, one of three full-width rows; its caption is the design's until Arrange_Frames.
void Form_capture_multi_file::Build_Slot(int i, QWidget* client) {
    const size_t s = static_cast<size_t>(i);
    const auto slot = static_cast<int16_t>(i);
    auto* frame = ui::Place(new QGroupBox("Heat A", client), 120, 2040 + 2160 * i, 12495, 1935);
    Frame_capture[s] = frame;
    frame->setObjectName("Frame_capture");
    auto caption = [&](const char* text, int32_t top) { return ui::Place(new QLabel(text, frame), 120, top, 1380, 285); };
    auto field = [&](const char* tip, int32_t top) {
        auto* l = ui::Place(new QLabel(frame), 1500, top, 1620, 285);
        l->setToolTip(tip);
        return l;
    };
    Lbl_heat_ID[s] = caption("Heat ID", 300);
    Text_Heat_ID[s] = ui::Place(new QLineEdit(frame), 1500, 270, 1620, 345);
    Text_Heat_ID[s]->setToolTip("Enter Heat ID");
    Lbl_file_size[s] = caption("File size", 720);
    Label_file_size[s] = field("Indicates captured file size", 720);
    Label_file_size[s]->setText("999/11,2 mb");
    Lbl_elapsed_time[s] = caption("Elapsed time", 1140);
    Label_heat_time[s] = field("Elapsed heat time", 1140);
    Lbl_start_time[s] = caption("Start time", 1560);
    Label_start_time[s] = field("Heat start time", 1560);
    auto button = [&](const char* text, const char* tip, int32_t left, int32_t top) {
        auto* b = ui::Place(new QPushButton(text, frame), left, top, 1320, 420);
        b->setToolTip(tip);
        return b;
    };
    Command_newFile[s] = button("New file", "Initiate a new file for this heat", 3240, 240);
    Command_start[s] = ui::Place(new ui::Timed_button("Start", frame), 4680, 240, 1320, 420);
    Command_start[s]->setToolTip("Manual start for this heat");
    Command_abort[s] = button("Abort", "Manual abort for this heat", 3240, 720);
    Command_Finish[s] = button("Finish", "Indicate this heat finished", 4680, 720);
    // A press selects the slot before its operation runs. Each runs in the order pressed.
    for (QPushButton* b : {Command_newFile[s], static_cast<QPushButton*>(Command_start[s]), Command_abort[s]})
        connect(b, &QPushButton::pressed, this, [this, slot] { In_Turn([this, slot] { Set_Active_heat(slot); }); });
    connect(Command_newFile[s], &QPushButton::clicked, this,
            [this, slot] { In_Turn([this, slot] { Command_newFile_Click(slot); }); });
    connect(Command_start[s], &QPushButton::clicked, this, [this, slot, s] {
        mTrace::Trace("****Command_start_Click Index = ", slot);
        // The start's moment is the click's input, however late the click and its turn come.
        const Start_signal signal = Take_Start_Signal(Command_start[s]->Click_Moment());
        In_Turn([this, slot, signal] { Handle_Start_Event(slot, signal); });
    });
    connect(Command_abort[s], &QPushButton::clicked, this, [this, slot] {
        mTrace::Trace("Command_abort_Click Index = ", slot);
        In_Turn([this, slot] { Handle_Abort(slot); });
    });
    connect(Command_Finish[s], &QPushButton::clicked, this,
            [this, slot] { In_Turn([this, slot] { Command_Finish_Click(slot); }); });
    auto* active = ui::Place(new QGroupBox("Active", frame), 3240, 1200, 2760, 645);
    Frame_active[s] = active;
    // A press on the marks is theirs alone, never the slot frame's.
    active->setAttribute(Qt::WA_NoMousePropagation);
    Label_active_capture[s] = ui::Place(new QLabel("Capture", active), 120, 270, 1200, 285);
    Label_active_capture[s]->setToolTip("When orange, signifies file is active for video capture");
    Label_active_start[s] = ui::Place(new QLabel("Start", active), 1440, 270, 1200, 285);
    Label_active_start[s]->setToolTip("When red, signifies file active for start pulse");
    for (QLabel* l : {Label_active_capture[s], Label_active_start[s]}) {
        l->setAutoFillBackground(true);
        l->setAlignment(Qt::AlignCenter);
    }
    Lbl_file_name[s] = ui::Place(new QLabel("File name", frame), 6240, 300, 1080, 285);
    // A path wraps inside its folders' names where one alone is wider than the row.
    Label_filename[s] = ui::Place(new ui::Notice_label(frame), 6240, 600, 6135, 1245);
    Label_filename[s]->setToolTip("The generated file name for this heat");
    Label_filename[s]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The file name is taken by a click, not a press.
    Label_filename[s]->setAttribute(Qt::WA_NoMousePropagation);
    // Under the file name, as tall as its text, while the heat waits (Arrange_Rows).
    Label_waiting[s] = ui::Place(new ui::Notice_label(frame), 6240, 1560, 6135, 285);
    Label_waiting[s]->setStyleSheet("color: rgb(192, 0, 0); font-weight: bold");
    Label_waiting[s]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Label_waiting[s]->setVisible(false);
    for (QObject* control : {static_cast<QObject*>(frame), static_cast<QObject*>(Text_Heat_ID[s]),
                             static_cast<QObject*>(Label_active_capture[s]), static_cast<QObject*>(Label_active_start[s]),
                             static_cast<QObject*>(Label_filename[s])})
        control->installEventFilter(this);
    frame->setAutoFillBackground(true);
}

Form_capture_multi_file::~Form_capture_multi_file() {
    stop_watching_ = true;
    // A wait that never comes back to the window leaves no busy cursor behind.
    for (QLabel* waiting : Label_waiting)
        if (waiting->isVisibleTo(this)) QApplication::restoreOverrideCursor();
    disconnect(Text_Event_name, nullptr, this, nullptr);
    obj_phidget_.reset();
    // The worker must not reach the recorder once it is gone.
    if (obj_Capture_HDMI_) obj_Capture_HDMI_->HDMIreceived(nullptr);
    obj_Capture_HDMI_.reset();
    // Without the unload (an abnormal end): the steps end first, then what they use; the stores, closing, may still
    // tell the file work that another program holds their heat.
    file_work_->Wait_All();
    owed_store_.reset();
    recorder_.reset();
}

size_t Form_capture_multi_file::Index(int16_t slot) {
    if (slot < 0 || slot >= Slots) vb::Raise(vb::Err_Subscript);
    return static_cast<size_t>(slot);
}

void Form_capture_multi_file::Form_Activate() {
    vb::Trap(Is_Compiled, "Form_Activate of Form Form_capture_multi_file", [this] {
        if (Is_Exiting) return;
        Check_Capture_Held();
        Show_Event_Name();
        if (!m_Recovery_Done) Restore_Offer();
        // Back from the review window (which stops the camera): the camera runs again, its crop and JPEG
        // limit kept, so a heat started before goes on.
        if (choice_set_up_ && obj_Capture_HDMI_ && obj_Capture_HDMI_->SourcePropFound() &&
            !obj_Capture_HDMI_->Is_Running()) {
            Start_Camera();
            return;
        }
        if (choice_set_up_ || vb::CLng(m_saved_Video_prop_num) < 0) return;
        choice_set_up_ = true;
        if (Select_Saved_Source()) {
            Start_Camera();
            // Heats restored just now, or held since, at another format than the camera's: once the heats being
            // restored are back.
            if (std::find(restoring_.begin(), restoring_.end(), true) != restoring_.end())
                mismatch_after_restore_ = true;
            else
                Tell_Format_Mismatch(obj_Capture_HDMI_->Current_PropertyString(), "the camera now delivers");
        } else {
            mTrace::Trace("*obj_Capture_HDMI.SourcePropFound = False");
        }
    });
}

std::string Form_capture_multi_file::Started_Heat() const {
    for (int16_t i = 0; i < Slots; ++i)
        if (slot_[Index(i)].state == Slot_state::Started) return Frame_capture[Index(i)]->title().toStdString();
    if (recorder_->Segment_Open())
        return Frame_capture[Index(static_cast<int16_t>(recorder_->Segment_Slot()))]->title().toStdString();
    return {};
}

bool Form_capture_multi_file::Refuse_While_Started(const std::string& change) {
    const std::string heat = Started_Heat();
    if (heat.empty()) return false;
    mTrace::Trace("*" + change + " refused: " + heat + " is started");
    ui::MsgBox("The " + change + " cannot change while " + heat +
                   " is started or capturing: its frame count would start again. Finish or abort the heat, "
                   "then make the choice again.",
               ui::vbOKOnly);
    return true;
}

namespace {

// The rate of a format text "W*H/rate"; 0 when it has none.
double Rate_Of(const std::string& format) {
    const size_t slash = format.rfind('/');
    if (slash == std::string::npos) return 0;
    std::string rate = format.substr(slash + 1);
    std::replace(rate.begin(), rate.end(), ',', '.');
    double value = 0;
    const auto [end, error] = std::from_chars(rate.data(), rate.data() + rate.size(), value);
    return error == std::errc() && end == rate.data() + rate.size() ? value : 0;
}

// A heat's times count frames of 40 ms, fields of 20 ms: a source of 25 or 50 frames a second.
bool Timed_Rate(double fps) { return std::abs(fps - 25) < 0.05 || std::abs(fps - 50) < 0.05; }

// Whether frames of `format` would give a heat wrong times: a rate it names that a heat does not count in.
bool Untimed_Format(const std::string& format) {
    const double rate = Rate_Of(format);
    return rate > 0 && !Timed_Rate(rate);
}

constexpr const char* Untimed_Reason = ", and a heat's times count frames of 25 or 50 a second, so its times would be wrong";

std::string Crop_Text(int32_t width, int32_t height) { return std::to_string(width) + "*" + std::to_string(height); }

}  // namespace

std::string Form_capture_multi_file::Crop::Preset() const {
    // A preset higher than 1080 pixels turns the camera: its crop is the preset's height by its width.
    return rotated ? Crop_Text(height, width) : Crop_Text(width, height);
}

std::string Form_capture_multi_file::Untimed_Refusal(const std::string& heat, const std::string& refused,
                                                     const std::string& format, const std::string& again) {
    return heat + ": " + refused + ": the camera delivers " + format + Untimed_Reason +
           ".\r\nChoose a format of 25 or 50 frames a second (Form, Select Video Source), then press " + again +
           " again.";
}

void Form_capture_multi_file::Tell_Untimed_Refusal(const std::string& told) {
    Tell_Logged(told, told.substr(0, told.find('\r')), ui::vbExclamation);
}

std::string Form_capture_multi_file::Crop_Advice(const std::string& heat, const Source_mismatch& mismatch) {
    return std::string(mismatch.format ? "Its crop differs too" : "Only the crop differs") + " for " + heat +
           ": the crop is chosen in the start-up window (\"Preset Crop\"). To go on with the heat, leave with Form, "
           "Exit, start the program again, choose " + mismatch.heat_crop +
           " under \"Preset Crop\", press Go and answer OK to restore the heat; or finish it.";
}

Form_capture_multi_file::Recorded_source Form_capture_multi_file::Recorded_Source(cls_VideoFile_handler& open_store) {
    Recorded_source recorded;
    // The format text follows the source's name: "<name> / W*H/rate".
    std::string property;
    try {
        property = open_store.Header().capture_property();
    } catch (const VbError&) {
    }
    const size_t separator = property.rfind(" / ");
    if (separator != std::string::npos && Rate_Of(property.substr(separator + 3)) > 0)
        recorded.format = property.substr(separator + 3);
    recorded.crop = {open_store.Width(), open_store.Height(), open_store.RGB_Rotated()};
    recorded.interlaced = open_store.RGB_interlaced();
    return recorded;
}

Form_capture_multi_file::Source_mismatch Form_capture_multi_file::Source_Mismatch(const Recorded_source& recorded,
                                                                                  const std::string& format,
                                                                                  const Crop& camera,
                                                                                  const std::string& source) {
    Source_mismatch mismatch;
    const double rate = Rate_Of(format);
    if (rate <= 0) return mismatch;
    // A header that does not name its format still says whether it was recorded at 25 or 50 frames a second.
    const bool by_format = !recorded.format.empty();
    mismatch.format = by_format ? recorded.format != format : recorded.interlaced != (rate <= 45);
    // The crop in camera pixels: a rotated preset and the same crop entered unrotated record the same frames.
    mismatch.crop = recorded.crop.width > 0 && camera.width > 0 &&
                    (recorded.crop.width != camera.width || recorded.crop.height != camera.height);
    if (!mismatch.format && !mismatch.crop) return mismatch;
    mismatch.heat_crop = recorded.crop.Preset();
    const std::string was = by_format ? recorded.format : recorded.interlaced ? "25 frames a second" : "50 frames a second";
    mismatch.text = "was recorded at " + was + ", cropped " + mismatch.heat_crop + "; " + source + " " + format +
                    ", cropped " + camera.Preset();
    return mismatch;
}

Form_capture_multi_file::Crop Form_capture_multi_file::Camera_Crop() const {
    if (obj_Capture_HDMI_) return {obj_Capture_HDMI_->Crop_Width(), obj_Capture_HDMI_->Crop_Height(), obj_Capture_HDMI_->Rotated()};
    return {Crop_Width, Crop_Height, Capture_Rotated};
}

bool Form_capture_multi_file::Tell_Format_Mismatch(const std::string& format, const std::string& source) {
    const Crop camera = Camera_Crop();
    std::string told, crop_advice, untimed;
    bool format_differs = false;
    for (int16_t s = 0; s < Slots; ++s) {
        const Slot& slot = slot_[Index(s)];
        const std::string heat = Frame_capture[Index(s)]->title().toStdString();
        // A heat not yet started takes the format at its Start, which refuses one it cannot time.
        if (slot.state == Slot_state::Initiated) {
            if (Untimed_Format(format))
                untimed += heat + ": " + source + " " + format + Untimed_Reason + ": its Start is refused.\r\n";
            continue;
        }
        if (slot.state != Slot_state::Started && slot.state != Slot_state::Aborted && slot.state != Slot_state::Restored)
            continue;
        // As the heat's header said when the console last read it: nothing waits for its file here.
        const Source_mismatch mismatch = Source_Mismatch(slot.recorded, format, camera, source);
        if (mismatch.text.empty()) continue;
        told += heat + " " + mismatch.text + ".\r\n";
        format_differs = format_differs || mismatch.format;
        if (mismatch.crop) crop_advice += Crop_Advice(heat, mismatch) + "\r\n";
    }
    if (told.empty() && untimed.empty()) return false;
    std::string message = told;
    if (format_differs)
        message += "Frames of that format would not match such a heat's picture and times, so none is recorded for it. "
                   "Choose the heat's format again (Form, Select Video Source) to go on with it, or finish it.\r\n";
    else if (!told.empty())
        message += "Frames of that crop would not match such a heat's picture, so none is recorded for it.\r\n";
    message += crop_advice + untimed;
    if (!untimed.empty()) message += "Choose a format of 25 or 50 frames a second (Form, Select Video Source) before Start.\r\n";
    message.erase(message.size() - 2);
    const std::string logged = told + untimed;
    mTrace::Trace("*Format mismatch: " + logged);
    Write_Event_Log(" Format mismatch: " + logged.substr(0, logged.size() - 2));
    ui::MsgBox(message, ui::vbExclamation);
    return true;
}

void Form_capture_multi_file::Take_Source_Texts() {
    if (!obj_Capture_HDMI_) return;
    Capture_Property = obj_Capture_HDMI_->Current_FriendlyName() + " / " + obj_Capture_HDMI_->Current_PropertyString();
    // No ten-frame time of the present format yet: the format's rate, never one measured under the format
    // chosen before.
    const int32_t ten = obj_Capture_HDMI_->Ten_Frames_Measured() ? obj_Capture_HDMI_->HDMI_10_mill() : 0;
    Actual_Sample = obj_Capture_HDMI_->HDMI_Sample_Dimensions() + ", " +
                    (ten > 0                               ? std::to_string(static_cast<int64_t>(1000 / (ten / 10.0)))
                     : obj_Capture_HDMI_->Format_fps() > 0 ? std::to_string(vb::CLng(obj_Capture_HDMI_->Format_fps()))
                                                           : std::string("n/a")) +
                    " fps";
}

void Form_capture_multi_file::Set_Source_and_Property() {
    if (Is_Exiting) return;
    vb::Trap(Is_Compiled, "Set_Source_and_Property of Form Form_capture_multi_file", [this] {
        if (Refuse_While_Started("video source")) return;
        choice_set_up_ = isVisible();
        if (!Select_Saved_Source()) return;
        if (choice_set_up_) Start_Camera();
        Tell_Format_Mismatch(obj_Capture_HDMI_->Current_PropertyString(), "the camera now delivers");
    });
}

bool Form_capture_multi_file::Select_Saved_Source() {
    if (!obj_Capture_HDMI_) Set_OBJ_Capture_Crop();
    if (obj_Capture_HDMI_->Set_Source_from_Saved()) {
        Set_OBJ_Capture_Crop();
        return true;
    }
    if (ui::Is_Loaded("Form_select_Video") && Form_select_Video::Instance().m_was_Cancelled)
        ui::MsgBox("No video source selected!", ui::vbOKOnly);
    else
        Form_select_Video::Instance().Show(ui::vbModeless);
    return false;
}

void Form_capture_multi_file::Set_OBJ_Capture_Crop() {
    vb::Trap(Is_Compiled, "Set_OBJ_Capture_Crop of Form Form_capture_multi_file", [this] {
        if (obj_Capture_HDMI_ && !Started_Heat().empty()) {
            // The same crop again is no change: a started heat keeps its JPEG limit, and nothing is said.
            const bool same = Crop_Width == obj_Capture_HDMI_->Crop_Width() &&
                              Crop_Height == obj_Capture_HDMI_->Crop_Height() &&
                              m_Capture_Rotate == obj_Capture_HDMI_->Rotated();
            if (same || Refuse_While_Started("crop")) return;
        }
        if (!obj_Capture_HDMI_) {
            obj_Capture_HDMI_ = std::make_unique<cls_Capture_HDMI>();
            obj_Capture_HDMI_->ID_string("obj_Capture_HDMI");
            cls_Capture_HDMI* device = obj_Capture_HDMI_.get();
            obj_Capture_HDMI_->HDMIreceived([this, device] { Frame_arrived_on_worker(*device); });
        }
        obj_Capture_HDMI_->Capture_Rotate_RGB(m_Capture_Rotate);
        obj_Capture_HDMI_->set_HDMI_Crop(Crop_Width, Crop_Height);
        obj_Capture_HDMI_->Do_CROP(true);
    });
}

void Form_capture_multi_file::Start_Camera() {
    vb::Trap(Is_Compiled, "Start_Cam of Form Form_capture_multi_file", [this] {
        Start_Capture();
        Capture_Running = true;
        // Whatever started it (an activation, the source dialog): from now on started records may be
        // heats of this session, so the restore offer is over.
        m_Recovery_Done = true;
        mTrace::Trace("*Form_capture_multi_file Start_Camera, end");
    });
}

void Form_capture_multi_file::Start_Capture() {
    vb::Trap(Is_Compiled, "Start_capture of Form Frm_capture", [this] {
        mTrace::Trace("*Form_capture_multi_file Start_Capture, begin");
        obj_Capture_HDMI_->Do_log_time(true);
        obj_Capture_HDMI_->Post_linear(false);
        obj_Capture_HDMI_->MaxFrames(1);
        obj_Capture_HDMI_->Capture_Run();
        mTrace::Trace("*obj_Capture_HDMI.Last_Error =" + obj_Capture_HDMI_->Last_Error());
    });
}

void Form_capture_multi_file::Stop_Capture() {
    if (obj_Capture_HDMI_) obj_Capture_HDMI_->Stop_Capture();
}

void Form_capture_multi_file::Terminate_obj_Capture_HDMI() {
    vb::Trap(Is_Compiled, "Terminate_obj_Capture_HDMI of Form Form_capture_multi_file", [this] {
        Module_dependant::Trace_String("*Terminate_obj_Capture_HDMI, begin");
        if (!obj_Capture_HDMI_) return;
        Stop_Capture();
        obj_Capture_HDMI_->UnAdvise();
        obj_Capture_HDMI_.reset();
        Module_dependant::Trace_String("*Terminate_obj_Capture_HDMI, end");
    });
}

void Form_capture_multi_file::Form_QueryUnload(int16_t&, int16_t) {
    vb::Trap(Is_Compiled, "Form_QueryUnload of Form Form_capture_multi_file", [this] {
        mTrace::Trace("*Form_QueryUnload Form_capture_multi_file, begin");
        Handle_Capture_End();
        // The file work going on ends, and is told, and so does what waited its turn (a segment's end among it);
        // a watch of owed counts gives up.
        stop_watching_ = true;
        Finish_File_Work();
        if (obj_Capture_HDMI_) obj_Capture_HDMI_->HDMIreceived(nullptr);
        obj_Capture_HDMI_.reset();
        mTrace::Trace("*Form_QueryUnload obj_Capture_HDMI = Nothing");
        obj_phidget_.reset();
        mTrace::Trace("*Form_QueryUnload obj_phidget = Nothing");
        recorder_->Release_Stores();
        mTrace::Trace("*Form_QueryUnload obj_File_Handler = Nothing");
        Timer1->stop();
        Module_dependant::Store_Form_Pos(Name(), Left(), Top(), 0, 0);
        mTrace::Trace("*Form_QueryUnload Form_capture_multi_file, end");
    });
}

// ---- frames ----

// On the capture worker: the recorder appends the frame; the window hears of it once it is free.
void Form_capture_multi_file::Frame_arrived_on_worker(cls_Capture_HDMI& device) {
    recorder_->Frame(device);
    if (frame_pending_.exchange(true)) return;
    QMetaObject::invokeMethod(this, [this] {
        frame_pending_ = false;
        obj_Capture_HDMI_HDMIreceived();
    }, Qt::QueuedConnection);
}

void Form_capture_multi_file::obj_Capture_HDMI_HDMIreceived() {
    // Closing, the console's notice says what it waits for.
    if (Is_Exiting || closing_) return;
    HDMI_event();
}

void Form_capture_multi_file::HDMI_event() {
    // While the review window is shown no frame is recorded; an open segment says so and counts them.
    bool review_shown = false;
    try {
        review_shown = Program_commands::Review_Visible();
    } catch (const VbError&) {
    }
    recorder_->Pause(review_shown);
    Check_Capture_Held();
    // A disk that takes no more frames is told while the picture and the heat times go on (a frozen
    // preview would look like a stopped camera), and stays told until frames are written again.
    if (recorder_->Write_Failed())
        write_notice_ = QString("Heat %1: the disk takes no more frames: %2 frames not recorded. Free space, then "
                                "press Capture again.")
                            .arg(QChar('A' + recorder_->Segment_Slot()))
                            .arg(recorder_->Not_Recorded());
    else if (recorder_->Segment_Open() && recorder_->Beyond_Bound() > 0)
        write_notice_ = QString("Heat %1: the disk does not keep up with the camera: %2 frames not recorded, as the "
                                "memory for the frames that wait for it is full.")
                            .arg(QChar('A' + recorder_->Segment_Slot()))
                            .arg(recorder_->Beyond_Bound());
    else if (recorder_->Segment_Open() && recorder_->Frames_Written() > 0)
        write_notice_.clear();
    if (write_notice_.isEmpty() && recorder_->Holding_Back()) {
        Show_Paused(QString("Recording paused while the review window is shown: %1 frames not recorded")
                        .arg(recorder_->Held_Back_Frames()));
        return;
    }
    Show_Paused(write_notice_);
    if (review_shown) return;
    if (++frame_counter_ > 6) {
        frame_counter_ = 0;
        Update_Heat_Times();
    }
    if (recorder_->Segment_Open()) Label_num_written->setText(QString::number(recorder_->Frames_Written()));
    if (obj_Capture_HDMI_) obj_Capture_HDMI_->Draw_Running_Arm_2(*Picture_HDMI_arm, recorder_->Segment_Open() ? 255 : 0xFF0000);
    // Recording runs on the worker regardless of the preview.
    if (ui::Is_Loaded("Frm_fullscreen") && Frm_fullscreen::Instance().Visible()) Paint_Preview();
}

void Form_capture_multi_file::Escape_Pressed(const sys::Moment& at) {
    if (Is_Exiting || Non_dependant::First_Key_Down() != 27 || QApplication::activeModalWidget()) return;
    // As a frame handled at the press would have seen it: none is handled while the review window is shown.
    bool review_shown = false;
    try {
        review_shown = Program_commands::Review_Visible();
    } catch (const VbError&) {
    }
    const std::optional<Frame_history::Frame> frame = recorder_->Frame_At(at.tick);
    if (review_shown || !frame || sys::Tick_Diff(at.tick, frame->arrival) > cls_Capture_HDMI::Arrival_Window_ms) return;
    mTrace::Trace("*Key = 27, abort");
    // After the key's own delivery: a window that has it (a menu Escape closes) is not held up by the question.
    QMetaObject::invokeMethod(
        this, [this] { In_Turn([this] { Handle_Abort(m_Start_Heat); }); }, Qt::QueuedConnection);
}

// Every second call.
void Form_capture_multi_file::Paint_Preview() {
    if (++preview_counter_ <= 1) return;
    preview_counter_ = 0;
    if (!obj_Capture_HDMI_) return;
    Frm_fullscreen& preview = Frm_fullscreen::Instance();
    obj_Capture_HDMI_->Draw_Cropped_DIB(*preview.Picture_preview);
    preview.Preview_Graphics();
    // The preview's own events (a dragged lane mark) and the next frame may run here; the frames
    // themselves are appended by the worker, so a nested handling only paints.
    preview.Handle_events();
    QApplication::processEvents();
}

void Form_capture_multi_file::Update_Heat_Times() {
    for (int16_t i = 0; i < Slots; ++i) {
        const Slot& slot = slot_[Index(i)];
        if (slot.state != Slot_state::Started && slot.state != Slot_state::Restored) continue;
        // A restored heat has no tick of its start, only its time of day.
        const int32_t elapsed = slot.state == Slot_state::Restored
                                    ? Non_dependant::Get_Local_Mill_Time() - m_Start_Local[Index(i)]
                                    : sys::Tick_Diff(sys::timeGetTime(), m_Start_Tick[Index(i)]);
        Label_heat_time[Index(i)]->setText(QString::fromStdString(Non_dependant::Display_Mill_Time(elapsed, false)));
    }
}

void Form_capture_multi_file::Command_Capture_Mouse(QEvent* event) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton) return;
    if (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick) {
        mTrace::Trace("****Command_Capture_MouseDown");
        capture_held_ = true;
        // The segment's moment is its press's input, however late the press is handled.
        Capture_Signal(true, Take_Start_Signal(ui::Input_Moment(*mouse)));
    } else if (capture_held_) {
        mTrace::Trace("*Command_Capture_MouseUp");
        capture_held_ = false;
        Capture_Signal(false, Take_Start_Signal(ui::Input_Moment(*mouse)));
    }
}

void Form_capture_multi_file::Capture_Signal(bool on, const Start_signal& signal) {
    // The segment records from its signal, and ends at its signal, whatever comes before its turn; the file work
    // follows in turn.
    if (on) {
        const int16_t s = m_Capture_Heat;
        const int64_t serial = Begin_Capture(s, signal);
        In_Turn([this, s, serial] { Capture_Turn(s, serial); });
    } else {
        const Heat_recorder::Segment ended = recorder_->End_Segment(signal.events);
        In_Turn([this, ended, local = signal.local] { Capture_End_Turn(ended, local); });
    }
    Command_Capture->setChecked(recorder_->Segment_Open());
}

// A release while a window of this program was in front (a question, an error) reaches no button: once
// the console is in use again, a button no longer held ends the segment it held.
void Form_capture_multi_file::Check_Capture_Held() {
    if (!capture_held_ || (QGuiApplication::mouseButtons() & Qt::LeftButton)) return;
    capture_held_ = false;
    Capture_Signal(false, Take_Start_Signal());
}

bool Form_capture_multi_file::Slot_Selection_Event(QObject* watched, QEvent* event) {
    const bool press = event->type() == QEvent::MouseButtonPress;
    const bool click = event->type() == QEvent::MouseButtonRelease;
    if (!press && !click) return false;
    // Each in the order pressed, as the operations are.
    for (int16_t s = 0; s < Slots; ++s) {
        const size_t i = Index(s);
        if (press && (watched == Frame_capture[i] || watched == Text_Heat_ID[i])) {
            In_Turn([this, s] { Set_Active_heat(s); });
            return true;
        }
        if (click && (watched == Label_active_capture[i] || watched == Label_filename[i])) {
            In_Turn([this, s] { Set_Active_heat(s); });
            return true;
        }
        if (click && watched == Label_active_start[i]) {
            if (static_cast<QMouseEvent*>(event)->modifiers() & Qt::ControlModifier)
                In_Turn([this, s] { Set_Active_Heat_start(s); });
            return true;
        }
    }
    return false;
}

bool Form_capture_multi_file::eventFilter(QObject* watched, QEvent* event) {
    // The press goes on to the control (the heat ID box takes the focus).
    if (Slot_Selection_Event(watched, event)) return ui::Form::eventFilter(watched, event);
    if (watched == Command_Capture) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseButtonRelease:
            Command_Capture_Mouse(event);
            return true;
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
            return true;
        default:
            break;
        }
    }
    if (watched == Picture_LED && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease)) {
        Picture_LED_Press(event->type() == QEvent::MouseButtonPress);
        return true;
    }
    if (watched == Lbl_capture_folder && event->type() == QEvent::MouseButtonRelease) {
        vb::Trap(Is_Compiled, "Lbl_capture_folder_Click of Form Form_capture_multi_file", [this] {
            std::optional<std::string> chosen = ui::Dialogs().Browse_Folder("Capture folder", Capture_Folders[0]);
            if (!chosen || chosen->empty()) return;
            Capture_Folders[0] = *chosen;
            Non_dependant::Write_Ini("Canoe", "save_folder1", *chosen, Ini_file_path);
            Load_capture_folder();
        });
        return true;
    }
    return ui::Form::eventFilter(watched, event);
}

// ---- heat operations ----

std::string Form_capture_multi_file::File_Name_Safe(const std::string& text) {
    return fs::Portable_File_Name(text, "-,");
}

void Form_capture_multi_file::Command_newFile_Click(int16_t s) {
    Heat_operation operation(*this);
    vb::Trap(true, "Cmd_New_file_Click of Form Frm_capture", [&] {
        mTrace::Trace("****Command_newFile_Click Index = ", s);
        if (Follows_File_Work(s, [this, s] { Command_newFile_Click(s); })) return;
        Hide_Video_preview();
        const size_t i = Index(s);
        Slot& slot = slot_[i];
        Take_Source_Texts();
        const std::string folder = Lbl_capture_folder->text().toStdString();
        if (!Module_dependant::FolderExists(folder)) {
            ui::MsgBox("Can't find Capture Folder!", ui::vbOKOnly);
            return;
        }
        // The slot's store is the segment's while it records: every frame of it goes to the file it was opened on.
        if (recorder_->Recording_Into(s)) {
            const std::string heat = Frame_capture[i]->title().toStdString();
            mTrace::Trace("*New file refused: " + heat + " records a capture segment");
            ui::MsgBox(heat + " records a capture segment: no new file is made while it records. End the segment "
                              "(let go of Capture, or open the capture switch of the box), then press New file again.",
                       ui::vbOKOnly);
            return;
        }
        const bool holds_file = slot.state == Slot_state::Initiated || slot.state == Slot_state::Started ||
                                slot.state == Slot_state::Aborted || slot.state == Slot_state::Restored;
        if (holds_file && !Module_dependant::Heat_File_Gone(slot.path)) {
            ui::MsgBox("File already initated. Click Finish If you want to initiate a new file!", ui::vbOKOnly);
            return;
        }
        const std::string heat_id = Text_Heat_ID[i]->text().toStdString();
        if (heat_id.empty()) {
            ui::MsgBox("No Heat ID given!", ui::vbOKOnly);
            return;
        }
        // A heat's times count frames of 40 ms: frames at another rate would give it wrong times.
        if (obj_Capture_HDMI_ && Untimed_Format(obj_Capture_HDMI_->Current_PropertyString())) {
            Tell_Untimed_Refusal(Untimed_Refusal(Frame_capture[i]->title().toStdString(), "no file is made",
                                                 obj_Capture_HDMI_->Current_PropertyString(), "New file"));
            return;
        }
        // The course the operator set up in the live preview; a heat open for review keeps its own.
        const Course_setup course = Frm_fullscreen::Course_For_New_Heat();
        const std::string name =
            folder + "/" + File_Name_Safe(Event_Name + "Heat" + heat_id + " " + Non_dependant::Now_Text());
        // Asked before the file work: it may load the start-up window, which sets the crop, and a new crop
        // waits for the frame in hand.
        std::string bench_report;
        try {
            bench_report = Program_commands::JPEG_Bench_mess();
        } catch (const VbError&) {
        }
        // What the header takes from the window and the camera, read here, on the window's thread.
        gdi::Device_context* const screen = Picture_HDMI_arm->hDC();
        // The measured rate once there is one, else the format's: never an empty measurement. With no camera
        // yet the heat's Start sets it.
        const float rate = obj_Capture_HDMI_ ? obj_Capture_HDMI_->Camera_fps() : 0.0f;
        const std::string capture_info = obj_Capture_HDMI_ ? obj_Capture_HDMI_->Current_FriendlyName() + " " +
                                                                 obj_Capture_HDMI_->Current_PropertyString()
                                                           : std::string();
        const int32_t width = Crop_Width, height = Crop_Height;
        const bool rotated = Capture_Rotated;
        const int16_t quality = JPG_Start_Quality;
        const std::string event = Event_Name;
        struct Made {
            std::string path;
            bool none = false;  // the folder refused the file, and the store has told why
            std::string refusal;
            std::string advice;  // what the operator can do about a refusal
            bool kept_for_another = false;  // another program stored in the new file before its course was written
        };
        auto made = std::make_shared<Made>();
        File_Step(
            s, "Cmd_New_file_Click of Form Frm_capture", true,
            [=, this] {
                recorder_->With_Store(s, [&](cls_VideoFile_handler& store, bool) {
                    if (store.File_open()) store.Close_File();
                    // The same heat ID again within the same second (after a Finish, or in another slot) names a
                    // recording that exists: the new heat gets a name of its own, and that recording stays whole.
                    std::string path = name + ".kd3";
                    store.File_name(path);
                    for (int copy = 2; !store.Create_New_File(); ++copy) {
                        path = name + "_" + std::to_string(copy) + ".kd3";
                        store.File_name(path);
                    }
                    made->path = path;
                    if (store.File_num() == 0) {
                        made->none = true;
                        return;
                    }
                    try {
                        store.Cropped_X(width);
                        store.Cropped_Y(height);
                        store.Set_Screen_HDC(screen);
                        store.RGB_interlaced(rate <= 45);
                        store.RGB_Rotated(rotated);
                        store.Initial_Quality(quality);
                        store.Create_KD3_header();
                        store.Start_Lane_Zero(course.lane_zero);
                        store.Capture_Info(capture_info);
                        // The course goes into the document and is written once, below, where the first writing
                        // setter would have opened the file again: a store another program makes in between is
                        // met there alone and told once, as this console's own message.
                        store.Header().Event_name(event);
                        store.Show_goalline(course.show_goalline);
                        store.Set_Goal_Line(course.goal.x1, course.goal.y1, course.goal.x2, course.goal.y2);
                        store.Lanes_flipped(course.flip_lanes);
                        store.Num_Lanes(course.lane_count);
                        store.Header().Lanes_locked(true);
                        store.Lanes_Visible(course.show_lanes);
                        store.File_comment1(bench_report);
                        const auto lanes = static_cast<int16_t>(course.lanes.size());
                        for (int16_t lane = 1; lane <= course.lane_count && lane <= lanes; ++lane)
                            store.File_Lane_Pos(lane, course.lanes[static_cast<size_t>(lane - 1)].X(),
                                                course.lanes[static_cast<size_t>(lane - 1)].Y());
                        store.Heat_ID(1, heat_id);
                        store.Clear_Heats();
                        if (!store.Write_XML_Header("no capture file is made", false)) {
                            const std::string changed = store.Changed_Refusal("no capture file is made");
                            vb::Raise(vb::Err_Permission_Denied,
                                      changed.empty() ? "the header of " + path + " could not be written" : changed);
                        }
                        store.Write_KD3_header();
                        store.Close_File();
                    } catch (const VbError& e) {
                        // A disk that takes the name but not the header (full, or turned read-only): no heat is
                        // made, and the empty file it would leave on the stick goes; unless another program has
                        // stored in it meanwhile, which makes it that program's heat too.
                        made->refusal = e.Description();
                        made->kept_for_another = !store.Changed_Refusal().empty();
                        store.Close_File();
                        std::error_code ignored;
                        if (!made->kept_for_another) {
                            std::filesystem::remove(path, ignored);
                            made->advice = ".\r\n\r\nFree space on the disk of the capture folder (or make the folder "
                                           "writable again), then press New file again.\r\n";
                        }
                    }
                });
            },
            [=, this, &slot] {
                const std::string heat = Frame_capture[i]->title().toStdString();
                // Beside the heat ID it was given, a slot without a heat of its own shows none, never the one
                // finished there before.
                const bool refused = made->none || !made->refusal.empty();
                if (refused && (slot.state == Slot_state::Empty || slot.state == Slot_state::Finished)) Show_No_Heat(s);
                if (made->none) return;
                if (made->kept_for_another) {
                    const std::string told = heat + ": the new capture file " + made->path +
                                             " is kept as it is: another program stored a result in it before its "
                                             "course was written. Press New file again for a new file of this heat.";
                    Tell_Logged(told, told, ui::vbExclamation);
                    return;
                }
                if (!made->refusal.empty()) {
                    Tell_Logged(heat + ": no capture file could be made: " + made->refusal + made->advice + made->path,
                                heat + ": no capture file could be made: " + made->refusal + " " + made->path,
                                ui::vbExclamation);
                    return;
                }
                Label_filename[i]->setText(QString::fromStdString(made->path));
                Arrange_Rows();
                slot.path = made->path;
                slot.buffer = 0;
                Last_Captured_File = made->path;
                slot.state = Slot_state::Initiated;
                m_Start_Tick[i] = 0;
                m_Start_Local[i] = 0;
                Paint_State(static_cast<int>(i));
                QApplication::processEvents();
                Update_File_Size(s);
                const QString zero = QString::fromStdString(Non_dependant::Display_Mill_Time(0, false));
                Label_heat_time[i]->setText(zero);
                Label_start_time[i]->setText(zero);
                Init_Files_Count = static_cast<int16_t>(Init_Files_Count + 1);
                Show_Event_Name();
            });
    });
}

Form_capture_multi_file::Start_signal Form_capture_multi_file::Take_Start_Signal() {
    const int32_t local = Non_dependant::Get_Local_Mill_Time();
    const Heat_recorder::Start_values camera = recorder_->Take_Start_Values();
    return {local, camera.tick, camera.events};
}

Form_capture_multi_file::Start_signal Form_capture_multi_file::Take_Start_Signal(const sys::Moment& at) {
    const std::optional<Frame_history::Frame> frame = recorder_->Frame_At(at.tick);
    return {at.local, frame ? frame->tick : 0, frame ? frame->events : 0};
}

void Form_capture_multi_file::Handle_Start_Event(int16_t s) {
    // Taken at the signal, before anything else can delay them.
    Handle_Start_Event(s, Take_Start_Signal());
}

void Form_capture_multi_file::Handle_Start_Event(int16_t s, const Start_signal& signal) {
    Heat_operation operation(*this);
    vb::Trap(Is_Compiled, "Handle_Start_Event of Form Frm_capture_multi_file", [&] {
        mTrace::Trace("******Handle_Start_Event index = ", s);
        // A start that waits its turn keeps the moment of its signal.
        if (Follows_File_Work(s, [this, s, signal] { Handle_Start_Event(s, signal); })) return;
        const size_t i = Index(s);
        Slot& slot = slot_[i];
        if (slot.state != Slot_state::Initiated && slot.state != Slot_state::Started &&
            slot.state != Slot_state::Aborted && slot.state != Slot_state::Restored) {
            mTrace::Trace("*m_File_Initiated(index) = False");
            QApplication::beep();
            ui::MsgBox("File not initiated!", ui::vbOKOnly);
            return;
        }
        const int32_t start_local = signal.local;
        Heat_recorder::Start_values start{signal.tick, signal.events};
        const std::string caption = Frame_capture[i]->title().toStdString();
        if (slot.state == Slot_state::Started) {
            QApplication::beep();
            ui::MsgBox(caption + " already started! (m1)", ui::vbOKOnly);
            return;
        }
        Hide_Video_preview();
        // Refusals below change nothing and stop no other heat. The start tick is a frame of this moment,
        // never one from before the camera stopped.
        if (!obj_Capture_HDMI_ || obj_Capture_HDMI_->Max_Seen_Compressed_Size() == 0 || start.events == 0 ||
            !obj_Capture_HDMI_->Frames_Arriving()) {
            Show_Not_Started(s);
            ui::MsgBox(caption + " was not started: no frames arrive from the camera. Start again once the arm in "
                                 "the camera monitor turns: it turns only while frames arrive.",
                       ui::vbOKOnly);
            return;
        }
        // A format chosen since New file is the heat's at its Start: one that New file refuses is refused here.
        if (Untimed_Format(obj_Capture_HDMI_->Current_PropertyString())) {
            Show_Not_Started(s);
            Tell_Untimed_Refusal(
                Untimed_Refusal(caption, "not started", obj_Capture_HDMI_->Current_PropertyString(), "Start"));
            return;
        }
        PlayPOP(true);
        obj_Capture_HDMI_->Lock_Max_Direct_Compressed_size();
        // No start is written with a tick of 0, which a damaged file's header holds: a frame's tick that happens to
        // be 0 (the clock wraps) gives way to the clock's.
        if (start.tick == 0) {
            start.tick = sys::timeGetTime();
            Write_Event_Log("obj_Capture_HDMI.last_Capture_mill = 0, substituted!!");
        }
        // A file that is gone, or whose header holds a start, is refused before the slot takes the start
        // values: it stays not started, so a Start once the file is back is not refused as started (m1).
        if (Module_dependant::Heat_File_Gone(slot.path)) {
            mTrace::Trace("*Error! Can't find file!");
            Show_Not_Started(s);
            Tell_Logged(caption + " was not started. Can't find file " + slot.path + "!",
                        caption + " was not started: can't find file " + slot.path, ui::vbOKOnly);
            return;
        }
        mTrace::Trace("*Handle_Start_Event_2 Index = ", s);
        // What the header takes from the window and the camera, read here, on the window's thread. A file made
        // before a format was chosen takes the camera's at its start, while it holds no frame.
        Take_Source_Texts();
        const std::string property = Capture_Property, sample = Actual_Sample;
        const std::string capture_info =
            obj_Capture_HDMI_->Current_FriendlyName() + " " + obj_Capture_HDMI_->Current_PropertyString();
        const float rate = obj_Capture_HDMI_->Camera_fps();
        const int32_t threshold = obj_Capture_HDMI_->JPG_Compression_Threshold();
        const int32_t largest_seen = obj_Capture_HDMI_->Max_Seen_Compressed_Size();
        gdi::Device_context* const screen = Picture_HDMI_arm->hDC();
        const std::string path = slot.path;
        struct Start {
            std::string unopened;  // why the heat could not be opened; "" where the store reported it
            bool opened = false;
            std::string damaged;
            bool started_before = false;  // the file's header holds a start (m2)
            std::string refusal;
            int32_t buffer = 0;
            std::string start_time;
            Recorded_source recorded;
        };
        auto started = std::make_shared<Start>();
        File_Step(
            s, "Handle_Start_Event of Form Frm_capture_multi_file", Is_Compiled,
            [=, this] {
                // One action: the opening, its checks and the write wait for another program once, and nothing
                // of another program comes between them.
                recorder_->With_Store(s, [&](cls_VideoFile_handler& store, bool segment_here) {
                    store.Set_Screen_HDC(screen);
                    if (!segment_here) {
                        if (store.File_open()) store.Close_File();
                        store.File_name(path);
                        started->unopened = store.Open_RGB_File("the start is not recorded");
                        if (!store.File_open()) return;
                    }
                    started->opened = true;
                    const auto start_it = [&] {
                        // A start or start tick no capture writes (a damaged file) leaves it unknown whether the
                        // heat was started: no fault of the program, told with the value, and nothing is recorded.
                        started->damaged = Heat_header_damage::Start_Refusal(store, "the start is not recorded");
                        if (!started->damaged.empty()) return;
                        if (store.Start_local_Mill_Time(1) > 0 || store.Start_PC_Mill_time(1) > 0) {
                            started->started_before = true;
                            return;
                        }
                        store.Start_local_mill(1, start_local);
                        store.Start_HDMI_events(1, start.events);
                        store.Start_PC_mill(1, start.tick);
                        if (store.Num_Frames() == 0) {
                            if (rate > 0) store.Set_RGB_interlaced(rate <= 45);
                            store.Header().capture_property(property);
                            store.Header().actual_sample(sample);
                            store.Capture_Info(capture_info);
                        }
                        // A file keeps the record length of its first start, so all its records have one length.
                        if (store.RGB_Compressed_buffer_Size() <= 0) store.Set_JPG_Maxsize(threshold);
                        store.RGB_Comp_Threshold(std::to_string(threshold));
                        store.RGB_Max_Seen_size(std::to_string(largest_seen));
                        // A start the file cannot take leaves the slot as it was.
                        started->refusal = store.Write_Start_Header();
                        started->buffer = store.RGB_Compressed_buffer_Size();
                        started->start_time = Non_dependant::Display_Mill_Time(store.Start_local_Mill_Time(1), false);
                        started->recorded = Recorded_Source(store);
                    };
                    // The file stays open only for the segment that is appending to it.
                    try {
                        start_it();
                    } catch (...) {
                        if (!segment_here) store.Close_File();
                        throw;
                    }
                    if (!segment_here) store.Close_File();
                });
                if (started->opened && started->damaged.empty() && !started->started_before && started->refusal.empty())
                    recorder_->Started(s);
            },
            [=, this, &slot] {
                if (!started->opened) {
                    Show_Not_Started(s);
                    if (!started->unopened.empty())
                        Tell_Logged(caption + " was not started: " + started->unopened,
                                    caption + " was not started: " + started->unopened, ui::vbOKOnly);
                    return;
                }
                if (!started->damaged.empty()) {
                    Show_Not_Started(s);
                    const std::string told = caption + " was not started: " + started->damaged;
                    Tell_Logged(told, told, ui::vbOKOnly);
                    return;
                }
                if (started->started_before) {
                    Show_Not_Started(s);
                    mTrace::Trace("*Heat already started! (m2)");
                    ui::MsgBox("Heat already started! (m2)", ui::vbOKOnly);
                    return;
                }
                if (!started->refusal.empty()) {
                    // Whichever program holds the heat, and however (a reader of it among them).
                    Show_Not_Started(s);
                    const std::string told = caption + " was not started: " + started->refusal;
                    Tell_Logged(told, told, ui::vbOKOnly);
                    return;
                }
                m_Start_Tick[i] = start.tick;
                m_Start_Local[i] = start_local;
                slot.state = Slot_state::Started;
                slot.recorded = started->recorded;
                slot.buffer = started->buffer;
                Set_Active_heat(s);
                Paint_State(static_cast<int>(i));
                Label_start_time[i]->setText(QString::fromStdString(started->start_time));
                const std::string record = path + ",started," + std::to_string(start_local) + "," +
                                           Text_Heat_ID[i]->text().toStdString() + "," +
                                           std::to_string(started->buffer);
                Non_dependant::Write_Ini("active_heats", "Heat" + std::to_string(s), record, Ini_file_path);
                Started_Heats_Count = static_cast<int16_t>(Started_Heats_Count + 1);
                Clear_Box_Notice();
                mTrace::Trace("******Handle_Start_Event,end index = )", s);
            });
    });
}

void Form_capture_multi_file::Handle_Capture_Start(int16_t s) {
    Heat_operation operation(*this);
    Capture_Turn(s, Begin_Capture(s, Take_Start_Signal()));
}

int64_t Form_capture_multi_file::Begin_Capture(int16_t s, const Start_signal& signal) {
    // One segment at a time: a second start while one is open is ignored (0).
    return recorder_->Begin_Segment(s, signal.events, slot_[Index(s)].buffer);
}

void Form_capture_multi_file::Capture_Turn(int16_t s, int64_t serial) {
    Heat_operation operation(*this);
    // A segment that neither opens its file nor waits its turn records nothing, whatever ended the turn.
    bool handed_on = false;
    vb::Trap(Is_Compiled, "Handle_Capture_Start of Form Frm_capture", [&] {
        mTrace::Trace("*Handle_Capture_Start, begin");
        if (serial == 0) {
            handed_on = true;
            return;
        }
        // The segment records meanwhile: what came for the heat before it comes first.
        if (Follows_File_Work(s, [this, s, serial] { Capture_Turn(s, serial); })) {
            handed_on = true;
            return;
        }
        const size_t i = Index(s);
        const Slot& slot = slot_[i];
        if (slot.state == Slot_state::Empty || slot.state == Slot_state::Finished) {
            recorder_->Cancel_Segment(serial);
            mTrace::Trace("*No file initiated!");
            QApplication::beep();
            ui::MsgBox("No file initiated!", ui::vbOKOnly);
            return;
        }
        if (slot.state == Slot_state::Initiated) {
            recorder_->Cancel_Segment(serial);
            mTrace::Trace("*No file initiated!");
            ui::MsgBox("Heat not started!", ui::vbOKOnly);
            return;
        }
        const std::string heat = Frame_capture[i]->title().toStdString();
        const std::string cannot_open = "The capture file of " + heat + " cannot be opened for recording";
        // A file that is gone is the operator's to find, not a fault of the program: the store is not asked.
        if (Module_dependant::Heat_File_Gone(slot.path)) {
            recorder_->Cancel_Segment(serial);
            const std::string told = cannot_open + ". Can't find file " + slot.path + "!";
            Tell_Logged(told, told, ui::vbOKOnly);
            return;
        }
        const std::string path = slot.path;
        // Frames of another source format or crop than the heat's (a heat taken back after a crash under another
        // saved format) would not match its picture, and would be timed at its frame period.
        const std::string format = obj_Capture_HDMI_ ? obj_Capture_HDMI_->Current_PropertyString() : std::string();
        const Crop camera = Camera_Crop();
        struct Opening {
            Heat_recorder::Opened opened;
            std::string mismatch;  // the refusal of frames that do not fit the heat
            Recorded_source recorded;
            std::exception_ptr failure;
        };
        auto opening = std::make_shared<Opening>();
        handed_on = true;
        File_Step(
            s, "Handle_Capture_Start of Form Frm_capture", Is_Compiled,
            [=, this] {
                const auto refuse = [&](cls_VideoFile_handler& store) {
                    opening->recorded = Recorded_Source(store);
                    const Source_mismatch mismatch =
                        format.empty() ? Source_mismatch()
                                       : Source_Mismatch(opening->recorded, format, camera, "the camera now delivers");
                    if (mismatch.text.empty()) return std::string();
                    std::string refusal = heat + " " + mismatch.text;
                    if (mismatch.format)
                        refusal += ": its frames would not match the heat's picture and times, so nothing is "
                                   "recorded.\r\nChoose the heat's format again (Form, Select Video Source) to go on "
                                   "with it, or finish it.";
                    else
                        refusal += ": its frames would not match the heat's picture, so nothing is recorded.";
                    if (mismatch.crop) refusal += "\r\n" + Crop_Advice(heat, mismatch);
                    opening->mismatch = refusal;
                    return refusal;
                };
                // Kept for the end, which says that no segment opens any more whatever happened.
                try {
                    opening->opened = recorder_->Open_File_for_Direct_Append(serial, path, refuse);
                } catch (...) {
                    recorder_->Cancel_Segment(serial);
                    opening->failure = std::current_exception();
                }
            },
            [=, this] {
                Command_Capture->setChecked(recorder_->Segment_Open());
                if (opening->failure) std::rethrow_exception(opening->failure);
                const Heat_recorder::Opened& opened = opening->opened;
                if (!opening->mismatch.empty()) {
                    mTrace::Trace("*" + opening->mismatch);
                    Tell_Logged(opening->mismatch, opening->mismatch.substr(0, opening->mismatch.find('\r')),
                                ui::vbExclamation);
                    return;
                }
                if (!opened) {
                    const std::string told = opened.refusal.empty() ? cannot_open + ": " + path : heat + ": " + opened.refusal;
                    Tell_Logged(told, told, ui::vbOKOnly);
                    return;
                }
                slot_[i].recorded = opening->recorded;
                if (recorder_->Segment_Open()) {
                    Label_num_written->setText(QString::number(recorder_->Frames_Written()));
                    Label_num_written->setVisible(true);
                }
                if (obj_Capture_HDMI_) obj_Capture_HDMI_->Post_linear(true);
                Captured_Segments_Count = static_cast<int16_t>(Captured_Segments_Count + 1);
                Clear_Box_Notice();
                mTrace::Trace("*Handle_Capture_Start, end");
            });
    });
    if (!handed_on) recorder_->Cancel_Segment(serial);
    Command_Capture->setChecked(recorder_->Segment_Open());
}

void Form_capture_multi_file::Append_Frames_from_Object(int16_t slot) {
    if (Follows_File_Work(slot, [this, slot] { Append_Frames_from_Object(slot); })) return;
    const std::string path = slot_[Index(slot)].path;
    File_Step(
        slot, "Append_Frames_from_Object of Form Frm_capture_multi_file", Is_Compiled,
        [this, slot, path] {
            recorder_->With_Store(slot, [&](cls_VideoFile_handler& store, bool) {
                if (store.Rounded_Compressed_Size() == 0) {
                    store.File_name(path);
                    store.Calculate_Compressed_Size(Frame_Buffers);
                    store.Close_File();
                }
                store.File_name(path);
                for (size_t index = 1; index <= Frame_Buffers.size(); ++index)
                    store.Append_RGB_Frame(vb::To_Int16(static_cast<int64_t>(index)));
                store.Close_File();
            });
        },
        [] {});
}

void Form_capture_multi_file::Handle_Capture_End() {
    Heat_operation operation(*this);
    Capture_End_Turn(recorder_->End_Segment(), Non_dependant::Get_Local_Mill_Time());
}

void Form_capture_multi_file::Capture_End_Turn(const Heat_recorder::Segment& ended, int32_t local) {
    Heat_operation operation(*this);
    vb::Trap(Is_Compiled, "Handle_Capture_End of Form Frm_capture_multi_file", [&] {
        mTrace::Trace("*Handle_Capture_End, begin");
        if (ended.serial == 0) return;
        // The segment took no frame after its end's signal; its file's header waits its turn on the heat's file work.
        const auto s = static_cast<int16_t>(ended.slot);
        Label_num_written->setVisible(false);
        const int16_t fps = obj_Capture_HDMI_ ? vb::CInt(obj_Capture_HDMI_->Measured_fps()) : int16_t{-1};
        const std::string time = std::to_string(local);
        const int64_t serial = ended.serial;
        if (Follows_File_Work(s, [this, s, serial, fps, time] { Close_Segment(s, serial, fps, time); })) return;
        Close_Segment(s, serial, fps, time);
    });
    Command_Capture->setChecked(recorder_->Segment_Open());
}

void Form_capture_multi_file::Tell_Write_Failure(int slot, const std::string& path, const std::string& reason,
                                                 int32_t not_recorded) {
    const std::string heat = Frame_capture[static_cast<size_t>(slot)]->title().toStdString();
    // A reason that ends its sentence takes no second full stop.
    const std::string what = heat + ": the capture file could not be written: " + reason +
                             (reason.ends_with('.') ? " " : ". ") + std::to_string(not_recorded) +
                             " frames of this capture were not recorded.";
    mTrace::Trace("*" + what);
    write_notice_ = QString::fromStdString(what);
    Show_Paused(write_notice_);
    bool& told = write_failure_told_[static_cast<size_t>(slot)];
    if (told) {
        Write_Event_Log(" " + what + " " + path);
        return;
    }
    told = true;
    Tell_Logged(what + "\r\n\r\nThe heat stays open and what was recorded before is kept. Free space on the disk of "
                       "the capture folder (or make the folder writable again), then press Capture again.\r\n" + path,
                what + " " + path, ui::vbExclamation);
}

void Form_capture_multi_file::Show_Paused(const QString& notice) {
    // Here and in the review window, which is the one in sight while frames are held back.
    if (notice == paused_notice_) return;
    paused_notice_ = notice;
    Label_paused->setText(notice);
    Label_paused->setVisible(!notice.isEmpty());
    Arrange_Rows();
    try {
        Program_commands::Show_Recording_Paused(notice.toStdString());
    } catch (const VbError&) {
    }
}

void Form_capture_multi_file::Handle_Abort(int16_t s) {
    Heat_operation operation(*this);
    vb::Trap(Is_Compiled, "Handle_Abort of Form Form_capture_multi_file", [&] {
        if (Follows_File_Work(s, [this, s] { Handle_Abort(s); })) return;
        const size_t i = Index(s);
        Slot& slot = slot_[i];
        if (slot.state != Slot_state::Started) {
            ui::MsgBox("Heat not started!", ui::vbOKOnly);
            return;
        }
        const int32_t answer = ui::MsgBox("Aborting heat " + Text_Heat_ID[i]->text().toStdString() + " , are you sure?",
                                          ui::vbOKCancel | ui::vbDefaultButton2, "Vantorel Aborting Heat");
        if (answer != ui::vbOK) {
            Paint_State(static_cast<int>(i));
            return;
        }
        // The start is cleared on the header as the file holds it, so a result another program stored meanwhile
        // stays; the slot is aborted only once the file no longer holds the start.
        const auto abort_it = [this, s, i, &slot] {
            if (slot.state != Slot_state::Started) return Paint_State(static_cast<int>(i));
            const std::string path = slot.path;
            auto refusal = std::make_shared<std::string>();
            File_Step(
                s, "Handle_Abort of Form Form_capture_multi_file", Is_Compiled,
                [this, s, path, refusal] {
                    recorder_->With_Store(s, [&](cls_VideoFile_handler& store, bool segment_here) {
                        if (!segment_here) {
                            if (store.File_open()) store.Close_File();
                            store.File_name(path);
                        }
                        try {
                            *refusal = store.Write_Abort_Header();
                        } catch (...) {
                            if (!segment_here) store.Close_File();
                            throw;
                        }
                        // The file stays open only for the segment that is appending to it.
                        if (!segment_here) store.Close_File();
                    });
                },
                [this, i, &slot, refusal] {
                    if (refusal->empty()) {
                        Label_heat_time[i]->setText("Aborted");
                        Label_start_time[i]->setText("Aborted");
                        slot.state = Slot_state::Aborted;
                        m_Start_Tick[i] = 0;
                    } else {
                        const std::string told =
                            Frame_capture[i]->title().toStdString() + " is not aborted, it stays started. " + *refusal;
                        Tell_Logged(told, told, ui::vbOKOnly);
                    }
                    Paint_State(static_cast<int>(i));
                });
        };
        // The question gave other handlers their turn: file work of the slot begun meanwhile comes first.
        if (!Follows_File_Work(s, abort_it)) abort_it();
    });
}

void Form_capture_multi_file::Command_Finish_Click(int16_t s) {
    Heat_operation operation(*this);
    vb::Trap(Is_Compiled, "Command_Finish_Click of Form Form_capture_multi_file", [&] {
        mTrace::Trace("Command_Finish_Click Index = ", s);
        if (Follows_File_Work(s, [this, s] { Command_Finish_Click(s); })) return;
        const size_t i = Index(s);
        Slot& slot = slot_[i];
        if (recorder_->Segment_Open() && recorder_->Segment_Slot() == s) Handle_Capture_End();
        Command_Finish[i]->setStyleSheet("background-color: rgb(0, 255, 0)");
        const std::string file = slot.state == Slot_state::Empty ? std::string() : slot.path;
        Clear_Heat(s);
        const bool had_file = !file.empty();
        if (had_file && Non_dependant::Ctrl_Down()) {
            Program_commands::Stop_All_Captures();
            Program_commands::Open_In_Review(file);
        }
    });
}

void Form_capture_multi_file::Clear_Heat(int16_t s) {
    vb::Trap(Is_Compiled, "Clear_Heat of Form Form_capture_multi_file", [&] {
        const size_t i = Index(s);
        Slot& slot = slot_[i];
        const std::string file = slot.state == Slot_state::Empty ? std::string() : slot.path;
        std::error_code ec;
        if (!file.empty() && std::filesystem::file_size(file, ec) > 1048576 && !ec) {
            Last_Captured_File = file;
            Non_dependant::Write_Ini("Canoe", "last_captured_file", file, Ini_file_path);
        }
        slot.state = file.empty() ? Slot_state::Empty : Slot_state::Finished;
        m_Start_Tick[i] = 0;
        m_Start_Local[i] = 0;
        Paint_State(static_cast<int>(i));
        const std::string caption = file.empty() ? std::string() : file + " finished";
        Label_filename[i]->setText(QString::fromStdString(caption));
        Arrange_Rows();
        Non_dependant::Write_Ini("active_heats", "Heat" + std::to_string(s), caption, Ini_file_path);
    });
}

void Form_capture_multi_file::Show_No_Heat(int16_t s) {
    const size_t i = Index(s);
    slot_[i] = Slot{};
    for (QLabel* label : {Label_filename[i], Label_heat_time[i], Label_start_time[i]}) label->setText("");
    Arrange_Rows();
    Command_Finish[i]->setStyleSheet("");
    Paint_State(static_cast<int>(i));
    Update_File_Size(s);
}

void Form_capture_multi_file::Paint_State(int i) {
    const size_t s = static_cast<size_t>(i);
    const Slot_state state = slot_[s].state;
    const char* colour = state == Slot_state::Started || state == Slot_state::Restored ? "rgb(255, 0, 0)"
                         : state == Slot_state::Aborted  ? "rgb(0, 255, 255)"
                         : state == Slot_state::Finished ? "rgb(0, 255, 0)"
                                                         : "rgb(0, 0, 0)";
    Label_filename[s]->setStyleSheet(QString("color: ") + colour);
    QFont font = Command_start[s]->font();
    font.setItalic(state == Slot_state::Started);
    Command_start[s]->setFont(font);
}

void Form_capture_multi_file::Set_Active_heat(int16_t s) {
    vb::Trap(Is_Compiled, "Set_Active_heat of Form Form_capture_multi_file", [&] {
        m_Capture_Heat = static_cast<int16_t>(Index(s));
        for (int16_t i = 0; i < Slots; ++i) {
            // The mark stands out on its slot's frame of the same colour.
            const char* style = i == s ? "background-color: rgb(255, 192, 128); border: 2px solid rgb(192, 96, 0); "
                                         "font-weight: bold"
                                       : "";
            // Only the slot's own frame: nested frames and labels keep their colours.
            Frame_capture[Index(i)]->setStyleSheet(
                i == s ? "QGroupBox#Frame_capture { background-color: rgb(255, 192, 128) }" : "");
            Label_active_capture[Index(i)]->setStyleSheet(style);
        }
        Set_Active_Heat_start(s);
    });
}

void Form_capture_multi_file::Set_Active_Heat_start(int16_t s) {
    m_Start_Heat = static_cast<int16_t>(Index(s));
    for (int16_t i = 0; i < Slots; ++i)
        Label_active_start[Index(i)]->setStyleSheet(i == s ? "background-color: rgb(255, 0, 0)" : "");
}

void Form_capture_multi_file::Update_File_Size(int16_t s) {
    vb::Trap(Is_Compiled, "Update_File_size of Form Form_capture_multi_file", [&] {
        const size_t i = Index(s);
        const Slot& slot = slot_[i];
        if (slot.state == Slot_state::Empty) {
            Label_file_size[i]->setText("0 MB");
            return;
        }
        std::error_code ec;
        const auto bytes = std::filesystem::file_size(slot.path, ec);
        const double mb = ec ? 0.0 : vb::Round(static_cast<double>(bytes) / 1048576.0 * 10) / 10.0;
        const int32_t segments = recorder_->Store(s).Current_Segments_num();
        // Shortest form, in the operator's own decimal separator: 3/11,2MB, 3/4MB.
        QLocale locale;
        locale.setNumberOptions(QLocale::OmitGroupSeparator);
        Label_file_size[i]->setText(QString::number(segments) + "/" +
                                    locale.toString(mb, 'g', QLocale::FloatingPointShortest) + "MB");
    });
}

void Form_capture_multi_file::Load_capture_folder() {
    std::string folder = Non_dependant::Read_Ini("canoe", "save_folder1", Ini_file_path, "");
    if (folder.empty() || folder == "N/A") folder = "NoFolder";
    Lbl_capture_folder->setText(QString::fromStdString(folder));
}

void Form_capture_multi_file::Load_Event_name() {
    std::string name = Non_dependant::Read_Ini("Canoe", "event_name", Ini_file_path, "NOEVENT");
    if (name.empty() || name == "N/A") name = "NOEVENT";
    Text_Event_name->setText(QString::fromStdString(name));
    Event_Name = name;
}

void Form_capture_multi_file::Show_Event_Name() {
    // Another window may have named the event since (an export takes its heat's name): the box shows the
    // name the next New file gives, unless the operator is typing one.
    if (Text_Event_name->hasFocus() || Text_Event_name->text().toStdString() == Event_Name) return;
    Text_Event_name->setText(QString::fromStdString(Event_Name));
}

void Form_capture_multi_file::save_Event() {
    vb::Trap(Is_Compiled, "save_event of Form Form_capture_multi_file", [&] {
        Non_dependant::Write_Ini("Canoe", "event_name", Text_Event_name->text().toStdString(), Ini_file_path);
        Load_Event_name();
    });
}
