// The console's control box: the kit's events acting on the heats, the quiet periods after the load and
// after an attach, the lamp, and the "Control Box validation" panel.
#include "Form_capture_multi_file.h"

#include "platform/controlbox/Interface_kit.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Dialog_service.h"
#include "platform/ui/Place.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Error_trap.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/mTrace.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QTimer>

#include <algorithm>

using namespace Module_Vantorel;

namespace {

constexpr int32_t Red = 255, Green = 65280, Yellow = 0xFFFF, Button_Face = static_cast<int32_t>(0x8000000F);

// The colour a panel shape shows, kept as the Windows colour value so that it can be read back.
void Set_Colour(QWidget* w, int32_t colour, bool fill_circle = false) {
    w->setProperty("vbColour", colour);
    QString css;
    if (colour == Button_Face) {
        css = "background-color: palette(button);";
    } else {
        css = QString("background-color: rgb(%1, %2, %3);").arg(colour & 0xFF).arg((colour >> 8) & 0xFF).arg((colour >> 16) & 0xFF);
    }
    if (fill_circle) css += QString("border-radius: %1px;").arg(w->width() / 2);
    w->setStyleSheet(css);
}

// While the box runs a heat operation, its messages go to the console's notice line: no dialog blocks the
// box, and the operator still reads what happened.
class Box_notices final : public ui::Dialog_service {
public:
    Box_notices(ui::Dialog_service& outer, std::function<void(const std::string&)> notice)
        : outer_(outer), notice_(std::move(notice)) {}
    int32_t Message_Box(const std::string& prompt, int32_t buttons, const std::string&) override {
        notice_(prompt);
        // A question is answered as its safe button would be.
        switch (buttons & 7) {
        case ui::vbOKCancel:
        case ui::vbRetryCancel:
        case ui::vbYesNoCancel: return ui::vbCancel;
        case ui::vbYesNo: return ui::vbNo;
        case ui::vbAbortRetryIgnore: return ui::vbIgnore;
        default: return ui::vbOK;
        }
    }
    std::optional<std::string> Input_Box(const std::string& prompt, const std::string&, const std::string&) override {
        notice_(prompt);
        return std::nullopt;
    }
    std::optional<std::string> Open_File(const ui::File_Request&) override { return std::nullopt; }
    std::optional<std::string> Browse_Folder(const std::string&, const std::string&) override { return std::nullopt; }
    ui::Dialog_service& Outer() { return outer_; }

private:
    ui::Dialog_service& outer_;
    std::function<void(const std::string&)> notice_;
};

}  // namespace

Form_capture_multi_file::Heat_operation::Heat_operation(Form_capture_multi_file& console) : console_(console) {
    ++console_.heat_operations_;
}

Form_capture_multi_file::Heat_operation::~Heat_operation() {
    // What waited follows the operation, never nests in it.
    if (--console_.heat_operations_ == 0 && !console_.in_turn_.empty()) console_.Run_In_Turn();
}

void Form_capture_multi_file::Build_Control_Box_Panel(QWidget* client) {
    Frame_Control_box = ui::Place(new QGroupBox("Control Box validation", client), 2880, 8640, 7335, 1095);
    Label_remote = ui::Place(new QLabel("Remote", Frame_Control_box), 120, 240, 855, 255);
    Label_remote->setAlignment(Qt::AlignCenter);
    Set_Colour(Label_remote, Green);
    Picture_LED = ui::Place(new QLabel(Frame_Control_box), 240, 600, 255, 255);
    Picture_LED->installEventFilter(this);
    auto toggle = [&](size_t i, int32_t left, const char* caption) {
        auto* frame = ui::Place(new QWidget(Frame_Control_box), left, 240, 375, 735);
        // A grey knob with a lever standing up for on and down for off.
        Toggle_circle[i] = ui::Place(new QLabel(frame), 75, 180, 225, 375);
        Toggle_circle[i]->setStyleSheet(QString("background-color: rgb(192, 192, 192); border-radius: %1px")
                                            .arg(Toggle_circle[i]->width() / 2));
        Shape_on[i] = ui::Place(new QLabel(frame), 120, 120, 105, 270);
        Shape_off[i] = ui::Place(new QLabel(frame), 120, 405, 105, 270);
        for (QWidget* mark : {Shape_on[i], Shape_off[i]}) {
            mark->setStyleSheet("background-color: rgb(0, 0, 0)");
            mark->raise();
        }
        Shape_on[i]->setVisible(false);
        frame->setToolTip(caption);
        Frame_toggle[i] = frame;
    };
    toggle(0, 1440, "Arming switch (input 1)");
    toggle(1, 4560, "Capture switch (input 5)");
    Shape_Button[0] = ui::Place(new QLabel(Frame_Control_box), 2880, 360, 375, 375);
    Shape_Button[0]->setToolTip("Start button (input 2)");
    // Input 3 acts on no heat; a second, smaller circle shows it so that its wiring can be tested too.
    Shape_Button[1] = ui::Place(new QLabel(Frame_Control_box), 3480, 480, 165, 165);
    Shape_Button[1]->setToolTip("Input 3 (no effect on heats)");
    for (QLabel* shape : Shape_Button) Set_Colour(shape, Green, true);
    Label_cb_version = ui::Place(new QLabel("Vantorel Control Box ", Frame_Control_box), 2040, 800, 2295, 255);
    Label_cb_version->setAlignment(Qt::AlignCenter);
    Label_attached = ui::Place(new QLabel(Frame_Control_box), 5160, 360, 1935, 255);
    Label_serial = ui::Place(new QLabel(Frame_Control_box), 5160, 600, 1935, 255);
    Label_serial->setStyleSheet("color: rgb(0, 0, 255)");
    Frame_Control_box->setVisible(false);
}

void Form_capture_multi_file::Open_Control_Box() {
    if (!Box_Tick) Box_Tick = sys::timeGetTime;
    std::string port = Non_dependant::Read_Ini("controlbox", "serial_port", Ini_file_path, "");
    if (port == "N/A") port.clear();
    mTrace::Trace("Before Set obj_Phidget = New PhidgetInterfaceKit");
    m_Load_Tick = Box_Tick();
    obj_phidget_ = controlbox::Interface_kit::Create(port);
    box_port_ = port;
    Open_Control_Box_Kit();
    if (!obj_phidget_->Simulated() && !obj_phidget_->Attached()) {
        // A port that is not there: said once, and the console goes on with the simulated box.
        Tell_Box_Port_Fault("cannot be opened", obj_phidget_->Fault(),
                            "The console goes on with the simulated control box.");
        obj_phidget_ = controlbox::Interface_kit::Create("");
        Open_Control_Box_Kit();
    }
    mTrace::Trace("After obj_Phidget.Open");
}

void Form_capture_multi_file::Open_Control_Box_Kit() {
    obj_phidget_->OnInputChange = [this](int32_t index, bool state, const sys::Moment& at) {
        obj_phidget_OnInputChange(index, state, at);
    };
    // The capture switch opened: the segment takes no frame after its signal while the window is held up; the
    // window then ends it there, or lets the frames go on (no end in a quiet period or while the panel tests).
    obj_phidget_->OnInputRead = [this](int32_t index, bool state, const sys::Moment& at) {
        if (index == 5 && !state) recorder_->Hold_End(Take_Start_Signal(at).events);
    };
    obj_phidget_->OnAttach = [this] { obj_phidget_OnAttach(); };
    obj_phidget_->OnDetach = [this] { obj_phidget_OnDetach(); };
    obj_phidget_->Open(0);
}

void Form_capture_multi_file::Tell_Box_Port_Fault(const std::string& what, const std::string& reason,
                                                  const std::string& then) {
    if (box_fault_told_) return;
    box_fault_told_ = true;
    const std::string text = "The control box on serial port " + box_port_ + " " + what + ": " +
                             (reason.empty() ? std::string("no reason given") : reason) + ".";
    Write_Event_Log(" " + text);
    mTrace::Trace("*" + text);
    // Told once the console's load is over: a message box in the middle of it would let other handlers in.
    QTimer::singleShot(0, this, [text, then] {
        ui::MsgBox(text + "\r\n" + then + "\r\nCheck ini \"controlbox\"/\"serial_port\" and the adapter.",
                   ui::vbExclamation);
    });
}

bool Form_capture_multi_file::In_Quiet_Period(int32_t tick) const {
    if (sys::Tick_Diff(tick, m_Load_Tick) < Box_Quiet_ms) return true;
    return attached_once_ && sys::Tick_Diff(tick, attach_tick_) < Box_Quiet_ms;
}

void Form_capture_multi_file::obj_phidget_OnInputChange(int32_t Index, bool NewState, const sys::Moment& at) {
    const bool capture_off = Index == 5 && !NewState;
    if (Is_Exiting) {
        if (capture_off) recorder_->Release_End();
        return;
    }
    Box_change change{Index, NewState, Box_Tick(), Take_Start_Signal(at), false, 0, 0, {}};
    // The capture switch records from its signal, and ends at it, whatever waits before its turn.
    if (Index == 5 && !In_Quiet_Period(change.tick) && !Frame_Control_box->isVisible()) {
        change.captured = true;
        if (NewState) {
            change.capture_slot = m_Capture_Heat;
            change.begun = Begin_Capture(m_Capture_Heat, change.signal);
        } else {
            change.ended = recorder_->End_Segment(change.signal.events);
        }
    } else if (capture_off) {
        recorder_->Release_End();
    }
    In_Turn([this, change] {
        vb::Trap(Is_Compiled, "obj_Phidget_OnInputChange of Form Frm_capture_multi_file", [&] { Box_Change(change); });
    });
}

void Form_capture_multi_file::In_Turn(std::function<void()> operation) {
    in_turn_.push_back(std::move(operation));
    Run_In_Turn();
}

void Form_capture_multi_file::Run_In_Turn() {
    if (in_turn_running_ || heat_operations_ > 0) return;
    // An error that leaves an operation leaves what follows it for the next turn.
    in_turn_running_ = true;
    struct Running {
        bool& running;
        ~Running() { running = false; }
    } running{in_turn_running_};
    while (!in_turn_.empty() && heat_operations_ == 0 && !Is_Exiting) {
        const std::function<void()> operation = std::move(in_turn_.front());
        in_turn_.pop_front();
        operation();
    }
    if (Is_Exiting) in_turn_.clear();
}

void Form_capture_multi_file::Box_Change(const Box_change& change) {
    mTrace::Trace("*obj_phidget_OnInputChange, index = ", change.index, " NewState = ", change.state ? "True" : "False",
                  " p_Phidget_Attached = ", p_Phidget_Attached_ ? "True" : "False");
    if (change.index >= 0 && change.index < Box_Inputs) box_inputs_[static_cast<size_t>(change.index)] = change.state;
    if (!change.captured && In_Quiet_Period(change.tick)) return;  // dropped without any effect
    if (!change.captured && Frame_Control_box->isVisible()) {
        // The panel tests the wiring: no heat is touched.
        Display_Control_Box();
        return;
    }
    if (obj_phidget_->Attached()) p_Phidget_Attached_ = true;
    Box_Act(change);
    mTrace::Trace("*obj_phidget_OnInputChange end , index = ", change.index);
}

void Form_capture_multi_file::Box_Act(const Box_change& change) {
    const bool state = change.state;
    const Start_signal& signal = change.signal;
    switch (change.index) {
    case 0:
        if (box_inputs_[0] == !armed_remote_ && box_inputs_[1]) Box_Start_Event(m_Start_Heat, signal);
        Set_Phidget_State(0, box_inputs_[0]);
        break;
    case 1:
        if (state) armed_remote_ = box_inputs_[0];
        break;
    case 2:
        if (state)
            Box_Start_Event(m_Start_Heat, signal);
        else
            Handle_start_mouseup(m_Start_Heat);
        break;
    case 5:
        As_Box_Operation([&] {
            if (state)
                Capture_Turn(change.capture_slot, change.begun);
            else
                Capture_End_Turn(change.ended, signal.local);
        });
        break;
    default:
        break;
    }
}

void Form_capture_multi_file::Box_Start_Event(int16_t slot, const Start_signal& signal) {
    As_Box_Operation([&] { Handle_Start_Event(slot, signal); });
}

void Form_capture_multi_file::As_Box_Operation(const std::function<void()>& operation) {
    ++box_operations_;
    Box_notices notices(ui::Dialogs(), [this](const std::string& text) { Box_Notice(text, text); });
    ui::Set_Dialog_Service(&notices);
    struct Restore {
        Form_capture_multi_file& console;
        Box_notices& notices;
        ~Restore() {
            ui::Set_Dialog_Service(&notices.Outer());
            --console.box_operations_;
        }
    } restore{*this, notices};
    operation();
}

void Form_capture_multi_file::Box_Notice(const std::string& text, const std::string& logged) {
    Label_box_message->setText(QString::fromStdString(Non_dependant::Now_Text() + "  Control box: " + text));
    Label_box_message->setVisible(true);
    Arrange_Rows();
    Write_Event_Log(" Control box: " + logged);
}

void Form_capture_multi_file::Tell_Logged(const std::string& told, const std::string& logged, int32_t buttons) {
    if (box_operations_ > 0) return Box_Notice(told, logged);
    Write_Event_Log(" " + logged);
    ui::MsgBox(told, buttons);
}

void Form_capture_multi_file::Clear_Box_Notice() {
    Label_box_message->clear();
    Label_box_message->setVisible(false);
    Arrange_Rows();
}

void Form_capture_multi_file::Handle_start_mouseup(int16_t) {}

void Form_capture_multi_file::obj_phidget_OnAttach() {
    if (Is_Exiting) return;
    vb::Trap(Is_Compiled, "obj_phidget_OnAttach of Form Frm_capture_multi_file", [&] {
        mTrace::Trace("*obj_phidget_OnAttach start");
        attach_tick_ = Box_Tick();
        attached_once_ = true;
        p_Phidget_Attached_ = true;
        Phidget_Serial = std::to_string(obj_phidget_->SerialNumber());
        if (Frame_Control_box->isVisible()) {
            Display_Control_Box();
        } else {
            Update_Control_Box_Led();
            mTrace::Trace("obj_phidget_OnAttach end");
        }
    });
}

void Form_capture_multi_file::obj_phidget_OnDetach() {
    if (Is_Exiting) return;
    vb::Trap(Is_Compiled, "obj_phidget_OnDetach of Form Frm_capture_multi_file", [&] {
        mTrace::Trace("obj_phidget_OnDetach start");
        p_Phidget_Attached_ = false;
        Phidget_Serial = "";
        if (!obj_phidget_->Simulated())
            Tell_Box_Port_Fault("went away", obj_phidget_->Fault(),
                                "The console goes on without it and takes the box again when the port comes back.");
        if (Frame_Control_box->isVisible())
            Display_Control_Box();
        else
            mTrace::Trace("obj_phidget_OnDetach end");
    });
}

void Form_capture_multi_file::Set_Phidget_State(int16_t Index, bool State) {
    if (!p_Phidget_Attached_ || !obj_phidget_) return;
    try {
        obj_phidget_->OutputState(Index, State);
    } catch (...) {
        // The lamp is a help, never a reason to stop.
    }
}

void Form_capture_multi_file::Update_Control_Box_Led() {
    vb::Trap(Is_Compiled, "Update_Control_Box_Led of Form Frm_capture_multi_file", [&] {
        if (p_Phidget_Attached_ && !Is_Exiting) Set_Phidget_State(0, obj_phidget_->InputState(0));
    });
}

void Form_capture_multi_file::Draw_LED() {
    vb::Trap(Is_Compiled, "draw_LED of Form Form_capture_multi_file", [&] {
        const bool input0 = obj_phidget_ && obj_phidget_->InputState(0);
        led_lit_ = lamp_pressed_ || input0;
        const int32_t colour = led_lit_ ? Yellow : (100 + 256 * 100 + 65536 * 100);
        QPixmap picture(Picture_LED->size());
        picture.fill(palette().color(QPalette::Button));
        QPainter painter(&picture);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::black, 2));
        painter.setBrush(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
        const double radius = picture.width() / 3.0;
        painter.drawEllipse(QPointF(picture.width() / 2.0, picture.height() / 2.0), radius, radius);
        painter.end();
        Picture_LED->setPixmap(picture);
        Picture_LED->setProperty("vbColour", colour);
        Set_Phidget_State(0, led_lit_);
    });
}

void Form_capture_multi_file::Picture_LED_Press(bool pressed) {
    lamp_pressed_ = pressed;
    Draw_LED();
}

void Form_capture_multi_file::Display_Control_Box() {
    vb::Trap(Is_Compiled, "Display_Control_box of Form Form_capture_multi_file", [&] {
        if (!obj_phidget_) return;
        const controlbox::Interface_kit& kit = *obj_phidget_;
        // Every input is read before anything changes, so a failing read leaves the panel as it was.
        std::array<bool, 6> in{};
        for (int32_t i = 0; i < 6; ++i) in[static_cast<size_t>(i)] = i < kit.InputCount() && kit.InputState(i);
        Set_Colour(Label_remote, in[0] ? Red : Green);
        Shape_on[0]->setVisible(in[1]);
        Shape_off[0]->setVisible(!in[1]);
        Shape_on[1]->setVisible(in[5]);
        Shape_off[1]->setVisible(!in[5]);
        Set_Colour(Shape_Button[0], in[2] ? Red : Green, true);
        // Input 3 is shown, greyed on a kit that does not have it; input 4 is read and not shown.
        Set_Colour(Shape_Button[1], 3 >= kit.InputCount() ? Button_Face : in[3] ? Red : Green, true);
        Draw_LED();
        if (kit.Attached()) {
            Label_attached->setText("Box attached");
            Label_serial->setText(QString("Serial: %1").arg(kit.SerialNumber()));
        } else {
            Label_attached->setText("Box not attached");
            Label_serial->setText("");
            // A box that is not there has no input to show: nothing reads as on or off.
            for (QLabel* shape : Shape_Button) Set_Colour(shape, Button_Face, true);
            Set_Colour(Label_remote, Button_Face);
        }
    });
}

void Form_capture_multi_file::item_test_control_box_Click() {
    vb::Trap(Is_Compiled, "item_test_control_box_Click of Form Form_capture_multi_file", [&] {
        if (item_test_control_box->isChecked()) {
            Frame_Control_box->setVisible(true);
            Display_Control_Box();
            // The panel makes the console taller: its bottom must not end up below the screen.
            QTimer::singleShot(0, this, [this] { Keep_On_Screen(); });
        } else {
            Frame_Control_box->setVisible(false);
        }
        Arrange_Rows();
    });
}
