/*
 * Builds and runs the live preview window: a picture box showing the video scaled to the screen's
 * height, an options panel, and a "Form" menu for setting up the course overlay. Most operations
 * open an Own_course for their span, which swaps course_ in on the first nested open and back on
 * the last close, and holds a Live_preview_overlay built on overlay_. Drags and resets set
 * course_moved_, which the close question checks and Save_All clears. Options, lane count, first
 * lane, goal line and lane positions are written to the "Canoe" section of the ini file.
 */
#include "Frm_fullscreen.h"

#include "Form_capture_multi_file.h"

#include "platform/ui/Dialog_service.h"
#include "platform/ui/Picture_box.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "review/Module_Vantorel_course.h"
#include "review/Module_Vantorel_overlay.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/Program_commands.h"
#include "shell/mTrace.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCursor>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>
#include <cstdio>

using namespace Module_Vantorel;

namespace {

// Halves to the even neighbour.
int32_t Round(float v) { return static_cast<int32_t>(std::nearbyint(v)); }

// Every ini write in this file goes through here, to section "Canoe" of Ini_file_path, under the
// keys Lane_num, Lane_Zero, ShowLanes, FlipLanes, ShowGoalline, Rotate, Goalline and Lanes.
void Write_Canoe(const char* key, const std::string& value) {
    Non_dependant::Write_Ini("Canoe", key, value, Ini_file_path);
}

// The same text goes to both the ini file and the event log.
std::string Bool_Text(bool value) { return value ? "True" : "False"; }

// Zero-padded to width digits: Digits(7, 3) is "007", Digits(-5, 3) is "-05", and Digits(1234, 3)
// is "1234", because a wider value is written in full and not cut.
std::string Digits(int32_t value, int width) {
    // Sixteen characters hold any int with its sign and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%0*d", width, static_cast<int>(value));
    return text;
}

}  // namespace

// Counts owners in lent_, and only the step from 0 to 1 and back from 1 to 0 calls Swap. So a
// Set_Options run inside Form_Load's owner raises lent_ to 2 and swaps nothing more.
class Frm_fullscreen::Own_course {
public:
    // The overlay member is built from the form's overlay_ on every open, nested ones included;
    // only the Swap is counted.
    explicit Own_course(Frm_fullscreen& preview) : preview_(preview), overlay_(preview.overlay_) {
        // Post-increment: the test sees the count from before this owner, so only the outermost
        // owner swaps.
        if (preview_.lent_++ == 0) preview_.course_.Swap();
    }
    ~Own_course() {
        // Pre-decrement: the test sees the count after this owner leaves, so the second Swap pairs
        // with the outermost owner's first.
        if (--preview_.lent_ == 0) preview_.course_.Swap();
    }
    // Not copyable: a copy would decrement lent_ in its destructor without ever having incremented
    // it.
    Own_course(const Own_course&) = delete;
    Own_course& operator=(const Own_course&) = delete;

private:
    Frm_fullscreen& preview_;
    // As a member, it is destroyed after the body of ~Own_course has run.
    Live_preview_overlay overlay_;
};

// Lays out the picture box and the options panel beside it, builds the Form menu with its hidden
// items, and routes the boxes, buttons and picture-box mouse callbacks to the handlers below.
// Nothing is read from the ini file until Form_Load.
Frm_fullscreen::Frm_fullscreen() : ui::Form("Frm_fullscreen") {
    Set_Caption("Vantorel live preview");
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Picture_preview = new ui::Picture_box(this);
    Picture_preview->BackColor(0);
    layout->addWidget(Picture_preview, 0, Qt::AlignTop | Qt::AlignLeft);

    Frm_Options = new QGroupBox("Options", this);
    auto* options = new QVBoxLayout(Frm_Options);
    Chk_Show_lanemarks = new QCheckBox("Show lane markers", Frm_Options);
    Chk_Flip_Lanemarks = new QCheckBox("Flip lane markers", Frm_Options);
    Chk_Show_Goalline = new QCheckBox("Show goalline", Frm_Options);
    Chk_rotate = new QCheckBox("Rotate", Frm_Options);
    Chk_Show_lanemarks->setChecked(true);
    Chk_Show_Goalline->setChecked(true);
    Chk_rotate->setChecked(true);
    // Rotate starts checked but hidden, so the operator cannot change it; Set_Options later sets
    // it from Rotate_Preview.
    Chk_rotate->setVisible(false);
    for (QCheckBox* box : {Chk_Show_lanemarks, Chk_Flip_Lanemarks, Chk_Show_Goalline, Chk_rotate}) options->addWidget(box);

    auto* lanes = new QGroupBox("Number of lanes", Frm_Options);
    auto* lanes_layout = new QHBoxLayout(lanes);
    UpDown_Lanes = new QSpinBox(lanes);
    UpDown_Lanes->setRange(Min_Lanes, Max_Lanes);
    UpDown_Lanes->setValue(Min_Lanes);
    // Up and down arrows alone, as the count is taken at a mouse release over them: neither keys nor
    // the wheel change the value unseen by the count.
    UpDown_Lanes->findChild<QLineEdit*>()->setReadOnly(true);
    // With no focus, keyboard arrows cannot step the value either, so only the mouse on the arrows
    // changes it.
    UpDown_Lanes->setFocusPolicy(Qt::NoFocus);
    // eventFilter below swallows wheel events and takes the count at each mouse release.
    UpDown_Lanes->installEventFilter(this);
    Lbl_num_lanes = new QLabel(lanes);
    lanes_layout->addWidget(UpDown_Lanes);
    lanes_layout->addWidget(Lbl_num_lanes);
    options->addWidget(lanes);

    auto* first = new QGroupBox("First lane", Frm_Options);
    auto* first_layout = new QHBoxLayout(first);
    Option_first_lane[0] = new QRadioButton("Lane 0", first);
    Option_first_lane[1] = new QRadioButton("Lane 1", first);
    Option_first_lane[0]->setToolTip("Indicate number of the first lane");
    // Lane 1 stays the choice until Form_Load reads Lane_Zero.
    Option_first_lane[1]->setChecked(true);
    first_layout->addWidget(Option_first_lane[0]);
    first_layout->addWidget(Option_first_lane[1]);
    options->addWidget(first);

    Cmd_save_options = new QPushButton("Save options", Frm_Options);
    Cmd_save_options->setToolTip("Saves options, lanes & goalline");
    Command_close = new QPushButton("Close", Frm_Options);
    Command_close->setToolTip("Closes this form");
    Command_menu = new QPushButton("Form menu", Frm_Options);
    for (QPushButton* b : {Cmd_save_options, Command_close, Command_menu}) options->addWidget(b);
    options->addStretch();
    layout->addWidget(Frm_Options, 0, Qt::AlignTop);
    layout->addStretch();

    menu_form = new QMenu("Form", this);
    item_full_preview = menu_form->addAction("Full preview");
    item_full_preview->setCheckable(true);
    item_full_preview->setShortcut(QKeySequence("Ctrl+V"));
    // Added to the form itself, so Ctrl+V works while the menu is closed.
    addAction(item_full_preview);
    connect(item_full_preview, &QAction::triggered, this, [this](bool checked) {
        vb::Trap(Is_Compiled, "item_full_preview_Click of Form Frm_fullscreen", [&] {
            // Unchecking closes the window; checking it does nothing further.
            if (!checked) Unload(ui::vbFormCode);
        });
    });
    connect(menu_form->addAction("Reset lane positions"), &QAction::triggered, this, [this] {
        vb::Trap(Is_Compiled, "item_reset_positions_Click of Form Frm_fullscreen", [&] {
            // vbDefaultButton2 makes Cancel the default, so a stray Enter does not reset the
            // lanes.
            if (ui::MsgBox("This will reset all lane positions, are you sure?", ui::vbOKCancel | ui::vbDefaultButton2,
                           "Vantorel Exit") == ui::vbOK)
                Reset_lane_Positions();
        });
    });
    connect(menu_form->addAction("Reset Goal line"), &QAction::triggered, this, [this] {
        vb::Trap(Is_Compiled, "item_reset_goal_line_Click of Form Frm_fullscreen", [&] {
            if (ui::MsgBox("This will reset Goal line position, are you sure?", ui::vbOKCancel | ui::vbDefaultButton2,
                           "Vantorel Exit") == ui::vbOK)
                Reset_Goal_line();
        });
    });
    // Hidden items: "Zoom" only keeps its check mark, "Maximize" fits the window to the screen's height.
    item_zoom = menu_form->addAction("Zoom");
    item_zoom->setShortcut(QKeySequence("Ctrl+Z"));
    item_zoom->setCheckable(true);
    item_zoom->setVisible(false);
    connect(menu_form->addAction("Close "), &QAction::triggered, this, [this] { Command_close_Click(); });
    QAction* maximize = menu_form->addAction("Maximize");
    maximize->setVisible(false);
    connect(maximize, &QAction::triggered, this, [this] { Form_MaxHeight(); });
    // The crop sizes are listed but do nothing; the crop is chosen in the start-up window.
    QMenu* crop = menu_form->addMenu("Crop size");
    for (const char* size : {"332*756", "332*880", "440*1080", "594*1056", "Other", "Resize_Rotate"}) crop->addAction(size);
    crop->menuAction()->setVisible(false);
    QMenu* settings = menu_form->addMenu("Settings");
    connect(settings->addAction("Give event name"), &QAction::triggered, this, [] { Program_commands::Enter_Event_name(); });
    settings->menuAction()->setVisible(false);
    // The developer's size reports; opening "Form" with Alt held shows or hides them.
    menu_debug = menu_form->addMenu("Debug");
    connect(menu_debug->addAction("Sizes"), &QAction::triggered, this, [this] {
        // Falls back to the primary screen when the window is on none yet; with no screen at all,
        // the report shows 0.
        const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
        ui::MsgBox("Screen.Height/twips = " + std::to_string(screen ? screen->geometry().height() : 0) +
                   "\r\nFrm_fullscreen.ScaleHeight = " + std::to_string(height()) +
                   "\r\nPicture_preview.ScaleHeight = " + std::to_string(Picture_preview->height()));
    });
    connect(menu_debug->addAction("Picture_sizes"), &QAction::triggered, this, [this] {
        ui::MsgBox("Picture_preview sizes = " + std::to_string(Picture_preview->frameGeometry().height()) +
                   std::to_string(Picture_preview->contentsRect().height()) + "\r\nform.scaleheight = " +
                   std::to_string(height()) + "/" + std::to_string(frameGeometry().height()));
    });
    menu_debug->menuAction()->setVisible(false);
    connect(menu_form, &QMenu::aboutToShow, this, [this] {
        // Checked each time the menu opens: every opening with Alt held flips the Debug submenu,
        // so a second such opening hides it again.
        if (Non_dependant::Alt_Down()) menu_debug->menuAction()->setVisible(!menu_debug->menuAction()->isVisible());
    });

    connect(Chk_Show_lanemarks, &QCheckBox::toggled, this, [this](bool on) {
        // Only this box redraws at once; the flip and goal-line boxes just set their value, which
        // Preview_Graphics reads on its next run.
        if (Loading_Options) return;
        // Taken after the Loading_Options check, so a skipped toggle lends nothing.
        const Own_course own(*this);
        Show_Lanes = on;
        Preview_Graphics();
    });
    connect(Chk_Flip_Lanemarks, &QCheckBox::toggled, this, [this](bool on) {
        const Own_course own(*this);
        if (!Loading_Options) Flip_Lanes = on;
    });
    connect(Chk_Show_Goalline, &QCheckBox::toggled, this, [this](bool on) {
        const Own_course own(*this);
        if (!Loading_Options) Show_Goalline = on;
    });
    connect(Chk_rotate, &QCheckBox::toggled, this, [this](bool on) {
        // Rotate is saved at once and resizes the preview with no owner of its own;
        // Set_Preview_Size takes one.
        if (Loading_Options) return;
        Rotate_Preview = on;
        Save_Options();
        Set_Preview_Size();
    });
    // Connected to clicked, not toggled, so setChecked in Form_Load and Show_Course_Controls does
    // not run this handler.
    connect(Option_first_lane[0], &QRadioButton::clicked, this, [this] { Option_first_lane_Click(true); });
    connect(Option_first_lane[1], &QRadioButton::clicked, this, [this] { Option_first_lane_Click(false); });
    connect(Cmd_save_options, &QPushButton::clicked, this, [this] { Save_All(); });
    connect(Command_close, &QPushButton::clicked, this, [this] { Command_close_Click(); });
    connect(Command_menu, &QPushButton::clicked, this, [this] { menu_form->popup(QCursor::pos()); });

    // Picture-box points are pixels of the scaled picture, and dividing by display_scale_ gives
    // video pixels: at scale 0.5, a click at (100, 40) reaches the handlers as (200, 80).
    auto video = [this](float x, float y) { return std::pair{x / display_scale_, y / display_scale_}; };
    Picture_preview->MouseDown = [this, video](int16_t button, int16_t, float x, float y) {
        auto [vx, vy] = video(x, y);
        Picture_MouseDown(button, vx, vy);
    };
    Picture_preview->MouseMove = [this, video](int16_t button, int16_t, float x, float y) {
        auto [vx, vy] = video(x, y);
        Picture_MouseMove(button, vx, vy);
    };
    // Button and place are ignored: any release ends every drag.
    Picture_preview->MouseUp = [this](int16_t, int16_t, float, float) { Picture_MouseUp(); };
}

// Sizes come first, because Preview_Graphics draws nothing until the overlay picture has a width.
// Then the course and options are read, and the boxes are set with their handlers running. The
// count and first lane are written back through their own handlers, and course_moved_ is cleared
// last, so a fresh load has nothing unsaved.
void Frm_fullscreen::Form_Load() {
    if (Is_Exiting) return;
    // Loaded from the ini file into its own copy: a heat open for review keeps its course.
    course_ = Course_setup::Take();
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "Form_Load of Form Frm_fullscreen", [&] {
        Move(0, 0);
        Set_Preview_Size();
        Load_Lanes_and_Goalline();
        Load_options();
        Set_Options();
        // A count outside 2..15 is kept out of the control. For example, with a Lane_Count of 20
        // on a first load, the control stays at 2 and the release call below makes Lane_Count 2
        // and writes Lane_num as 2.
        if (Lane_Count >= UpDown_Lanes->minimum() && Lane_Count <= UpDown_Lanes->maximum()) {
            const QSignalBlocker block(UpDown_Lanes);
            UpDown_Lanes->setValue(Lane_Count);
            Lbl_num_lanes->setText(QString::number(UpDown_Lanes->value()));
        }
        // Once, as a release would: a stored count the control cannot show becomes the control's, and the
        // count is written.
        UpDown_Lanes_MouseUp();
        // A missing key reads as "false", which numbers the lanes from 1.
        Lane_Zero = Non_dependant::Text_To_Bool(
            Non_dependant::Read_Ini("Canoe", "Lane_Zero", Ini_file_path, "false"));
        Option_first_lane[Lane_Zero ? 0 : 1]->setChecked(true);
        // Called directly, since setChecked does not emit clicked. It bolds the chosen button,
        // writes the key back and renumbers the lanes.
        Option_first_lane_Click(Lane_Zero);
        course_moved_ = false;
    });
}

// Returned by value, so a new heat gets its own copy and later edits here do not reach it.
Course_setup Frm_fullscreen::Course_For_New_Heat() { return Instance().course_; }

// Each show refreshes the controls from the course and redraws the overlay, then passes the event
// on.
void Frm_fullscreen::showEvent(QShowEvent* event) {
    if (!Is_Exiting) {
        Show_Course_Controls();
        const Own_course own(*this);
        Overlay_Changed();
    }
    ui::Form::showEvent(event);
}

// The check boxes are set with their handlers running, but the count and first-lane button are set
// without theirs, so Lane_num and Lane_Zero are not written here.
void Frm_fullscreen::Show_Course_Controls() {
    const Own_course own(*this);
    Set_Options();
    {
        const QSignalBlocker block(UpDown_Lanes);
        UpDown_Lanes->setValue(Lane_Count);
    }
    Show_Lane_Count();
    const QSignalBlocker block(Option_first_lane[Lane_Zero ? 0 : 1]);
    Option_first_lane[Lane_Zero ? 0 : 1]->setChecked(true);
}

void Frm_fullscreen::Form_Activate() {
    if (Is_Exiting) return;
    vb::Trap(Is_Compiled, "Form_Activate of Form Frm_fullscreen", [&] {
        // A Screen_Scale_Height of 0 means the height was never fitted, so the first activation
        // fits it.
        if (Screen_Scale_Height == 0) Form_MaxHeight();
        // Unsaved edits are kept across activations: the close question still offers to save them.
    });
}

// cancel is left as given, so at most one save question is asked on the way out.
void Frm_fullscreen::Form_QueryUnload(int16_t& cancel, int16_t unload_mode) {
    (void)cancel, (void)unload_mode;
    // The question is asked with the course given back: the review window may draw meanwhile.
    vb::Trap(Is_Compiled, "Form_QueryUnload of Form Frm_fullscreen", [&] {
        // Asked only when a drag or reset has changed the course since the last load or save.
        if (course_moved_ &&
            ui::MsgBox("Lanes or goal line has been moved. Save your changes?", ui::vbOKCancel, "Vantorel Settings") ==
                ui::vbOK) {
            Save_All();
            mTrace::Trace("*Frm_fullscreen Form_QueryUnload, end");
        }
        // The console's preview item is unchecked only while the console is loaded and the program
        // is not exiting.
        if (!Is_Exiting && ui::Is_Loaded("Form_capture_multi_file"))
            Form_capture_multi_file::Instance().item_preview->setChecked(false);
    });
}

// Runs the pending Qt events once, then returns.
void Frm_fullscreen::Handle_events() { QApplication::processEvents(); }

// Fits the inner height to the available screen height minus the frame: 1040 available with a
// 30-pixel frame gives 1010. That value is also kept in Screen_Scale_Height for Form_Resize. The
// width is left as it is.
void Frm_fullscreen::Form_MaxHeight() {
    const QScreen* screen = this->screen() ? this->screen() : QApplication::primaryScreen();
    // 768 is used only when no screen exists.
    const int screen_height = screen ? screen->availableGeometry().height() : 768;
    // Outer height minus inner height; it reads 0 before the window is framed.
    int frame = frameGeometry().height() - height();
    // Not framed yet: the window manager will give it the console's frame, which must fit on the screen too.
    if (frame == 0 && ui::Is_Loaded("Form_capture_multi_file")) {
        const Form_capture_multi_file& console = Form_capture_multi_file::Instance();
        if (console.isVisible()) frame = console.frameGeometry().height() - console.height();
    }
    resize(width(), screen_height - frame);
    Screen_Scale_Height = static_cast<int16_t>(screen_height - frame);
}

// Fits the height once, recreates the overlay picture at the video size, marks the overlay
// changed, then scales the picture box. With a zero display size the overlay is skipped and
// Form_Resize returns at once.
void Frm_fullscreen::Set_Preview_Size() {
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "Set_Size of Form Frm_fullscreen", [&] {
        if (Screen_Scale_Height == 0) Form_MaxHeight();
        if (Display_Width > 0 && Display_Height > 0) Overlay_DIB().Create(Display_Width, Display_Height);
        Overlay_Changed();
        Form_Resize();
    });
}

void Frm_fullscreen::Form_Resize() {
    if (Display_Width <= 0 || Display_Height <= 0) return;
    // Scales down only: a video taller than the fitted height shrinks to it, and a shorter one
    // stays 1:1. For example, 440*1080 into 1010 gives 0.935, shown as 411*1010, and the caption
    // reads "Vantorel Live Preview 440*1080 , displayed as: 411*1010".
    display_scale_ = Screen_Scale_Height > 0 && Display_Height > Screen_Scale_Height
                         ? static_cast<float>(Screen_Scale_Height) / static_cast<float>(Display_Height)
                         : 1.0F;
    const int w = Round(static_cast<float>(Display_Width) * display_scale_);
    const int h = Round(static_cast<float>(Display_Height) * display_scale_);
    Picture_preview->setFixedSize(w, h);
    std::string caption = "Vantorel Live Preview " + std::to_string(Display_Width) + "*" + std::to_string(Display_Height);
    if (display_scale_ < 1) caption += " , displayed as: " + std::to_string(w) + "*" + std::to_string(h);
    Set_Caption(caption);
}

// n is not checked here; arriving from UpDown_Lanes_MouseUp, it is within the control's range of
// 2..15.
void Frm_fullscreen::Set_Num_lanes(int16_t n) {
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "Set_Num_lanes of Form Frm_fullscreen", [&] {
        Lane_Count = n;
        Write_Canoe("Lane_num", std::to_string(n));
        Preview_Graphics();
    });
}

// Takes the count from the control, then puts Lane_Count back into the control with signals
// blocked, updates the label and redraws.
void Frm_fullscreen::UpDown_Lanes_MouseUp() {
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "UpDown_Lanes_MouseUp of Form Frm_fullscreen", [&] {
        Set_Num_lanes(static_cast<int16_t>(UpDown_Lanes->value()));
        {
            const QSignalBlocker block(UpDown_Lanes);
            UpDown_Lanes->setValue(Lane_Count);
        }
        Show_Lane_Count();
        Preview_Graphics();
    });
}

// Wheel events are swallowed, because returning true stops them. Releases are handled here, and
// then the base filter's result decides whether the spin box still gets them.
bool Frm_fullscreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == UpDown_Lanes) {
        if (event->type() == QEvent::Wheel) return true;
        // The arrows step at the press: the value is final when the mouse lets go.
        if (event->type() == QEvent::MouseButtonRelease) UpDown_Lanes_MouseUp();
    }
    return ui::Form::eventFilter(watched, event);
}

void Frm_fullscreen::Show_Lane_Count() {
    const Own_course own(*this);
    Lbl_num_lanes->setText(QString::number(Lane_Count));
}

// Writes the choice, bolds the chosen button, and renumbers every lane. With Lane 0 the lanes are
// numbered 0, 1, 2 and so on; otherwise four lanes get 1 to 4.
void Frm_fullscreen::Option_first_lane_Click(bool lane_zero) {
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "Option_first_lane_Click of Form Frm_fullscreen", [&] {
        Write_Canoe("Lane_Zero", Bool_Text(lane_zero));
        Write_Event_Log("Lane_Zero " + Bool_Text(lane_zero));
        for (int i = 0; i < 2; ++i) {
            QFont font = Option_first_lane[i]->font();
            font.setBold((i == 0) == lane_zero);
            Option_first_lane[i]->setFont(font);
        }
        // Lane_Zero is read from the ini file just written, not from lane_zero, so the numbering
        // follows what was stored.
        Lane_Zero = Non_dependant::Text_To_Bool(Non_dependant::Read_Ini("Canoe", "Lane_Zero", Ini_file_path, "1"));
        for (size_t i = 0; i < Lane_Collection.size(); ++i)
            Lane_Collection[i].Lane_number(static_cast<int16_t>(Lane_Zero ? i : i + 1));
        Preview_Graphics();
    });
}

void Frm_fullscreen::Preview_Refresh() { Picture_preview->Refresh(); }

void Frm_fullscreen::Set_Options() {
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "Set_Options of Form Frm_fullscreen", [&] {
        // The handlers run for every box that changes, as they would for the operator.
        const bool lanes = Show_Lanes, flip = Flip_Lanes, goal = Show_Goalline, rotate = Rotate_Preview;
        Chk_Show_lanemarks->setChecked(lanes);
        Chk_Flip_Lanemarks->setChecked(flip);
        Chk_Show_Goalline->setChecked(goal);
        // Setting a box to the state it already has emits no toggled, so only changed boxes run
        // their handlers; a changed Rotate saves the options and resizes the preview.
        Chk_rotate->setChecked(rotate);
    });
}

void Frm_fullscreen::Preview_Graphics() {
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "Draw_Graphics of Form Frm_kanot", [&] {
        // Nothing is drawn before Set_Preview_Size has created the overlay picture from a known
        // display size.
        if (Overlay_DIB().Width() <= 0) return;
        // The overlay's lane count and goal-line switch are the review window's, set for its open heat.
        const int16_t review_lanes = Draw_Lane_Count;
        const bool review_goal = Draw_Goalline;
        Clear_Graphics();
        if (Show_Lanes) {
            Draw_Lane_Count = Lane_Count;
            Draw_lanes(Flip_Lanes);
        }
        if (Show_Goalline) {
            Draw_Goalline = true;
            Draw_Goal_line();
        }
        // Restored after drawing, so the review window's own lane count and goal-line switch
        // survive a preview redraw.
        Draw_Lane_Count = review_lanes;
        Draw_Goalline = review_goal;
        // The whole overlay is blitted at the picture box's scale size, then the box repaints.
        Blit_Overlay(Picture_preview->hDC(), vb::CLng(Picture_preview->ScaleWidth()),
                     vb::CLng(Picture_preview->ScaleHeight()));
        Preview_Refresh();
    });
}

void Frm_fullscreen::Save_Options() {
    // Does nothing while options are being loaded, so they are not written back while being read,
    // and no owner is taken in that case.
    if (Loading_Options) return;
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "save_options of Form Frm_capture", [&] {
        Write_Canoe("ShowLanes", Bool_Text(Show_Lanes));
        Write_Canoe("FlipLanes", Bool_Text(Flip_Lanes));
        Write_Canoe("ShowGoalline", Bool_Text(Show_Goalline));
        Write_Canoe("Rotate", Bool_Text(Rotate_Preview));
        Write_Event_Log("Save_Options : ShowLanes " + Bool_Text(Show_Lanes) + " FlipLanes " + Bool_Text(Flip_Lanes) +
                        " ShowGoalline " + Bool_Text(Show_Goalline) + " Rotate " + Bool_Text(Rotate_Preview));
    });
}

void Frm_fullscreen::Save_GoalLine() {
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "Save_GoalLine of Form frm_kanot_2", [&] {
        const Goal_line& g = Setup_Goalline;
        // Four fixed 3-digit fields x1,y1,x2,y2: ends at (220,108) and (220,972) give
        // "220,108,220,972".
        const std::string value = Digits(g.x1, 3) + "," + Digits(g.y1, 3) + "," + Digits(g.x2, 3) + "," + Digits(g.y2, 3);
        Write_Canoe("Goalline", value);
        Write_Event_Log("Save_Goalline: " + value);
    });
}

void Frm_fullscreen::Save_Lanes() {
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "Save_Lanes of Form frm_kanot_2", [&] {
        // With no lanes nothing is written, so the stored Lanes value stays as it was.
        if (Lane_Collection.empty()) return;
        std::string value;
        // No separators: each lane is 8 digits, X then Y with 4 each, so lanes at (30,30) and
        // (50,50) give "0030003000500050".
        for (const Cls_lane& lane : Lane_Collection) value += Digits(lane.X(), 4) + Digits(lane.Y(), 4);
        Write_Canoe("Lanes", value);
        Write_Event_Log("Save_Lanes: " + value);
    });
}

// Each save takes its own owner; none is held across all three.
void Frm_fullscreen::Save_All() {
    Save_Options();
    Save_GoalLine();
    Save_Lanes();
    // Only what reached the ini file counts as saved.
    course_moved_ = false;
}

void Frm_fullscreen::Reset_lane_Positions() {
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "Reset_lane_Positions of Form Frm_fullscreen", [&] {
        for (size_t i = 0; i < Lane_Collection.size(); ++i) {
            // Lane i, counted from 0, goes to (20i+30, 20i+30), a diagonal at 30, 50, 70 and so
            // on; nothing is saved until Save_All.
            const auto p = static_cast<int32_t>(20 * (i + 1) + 10);
            Lane_Collection[i].Lane_pos_X(p);
            Lane_Collection[i].Lane_pos_Y(p);
        }
        Preview_Graphics();
        course_moved_ = true;
    });
}

void Frm_fullscreen::Reset_Goal_line() {
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "Reset_Goal_line of Form Frm_fullscreen", [&] {
        // A vertical line at mid-width from 10% to 90% of the height: 440*1080 gives x 220 and y
        // from 108 to 972. A width of 441 gives 220.5, which rounds to 220.
        Setup_Goalline.x1 = Setup_Goalline.x2 = Round(static_cast<float>(Display_Width) / 2);
        Setup_Goalline.y1 = Round(0.1F * static_cast<float>(Display_Height));
        Setup_Goalline.y2 = Round(0.9F * static_cast<float>(Display_Height));
        Overlay_Changed();
        course_moved_ = true;
    });
}

void Frm_fullscreen::Command_close_Click() {
    mTrace::Trace("*Frm_Fullscreen item_close_click");
    // setChecked emits no triggered, so the action's own unload path does not run as well.
    item_full_preview->setChecked(false);
    Run_Mode = 0;
    Unload(ui::vbFormCode);
}

// A left press on a lane mark records the mark's place for dragging, unless the review lanes are
// locked. Any other press snapshots the goal line and, when it is shown, looks for a handle under
// the point.
void Frm_fullscreen::Picture_MouseDown(int16_t button, float x, float y) {
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "Picture_large_MouseDown of Form Frm_kanot", [&] {
        const bool locked = Program_commands::Review_Lanes_Locked();
        Mouse_Down_X = Round(x);
        Mouse_Down_Y = Round(y);
        Check_within_lanes(x, y);
        if (button == 1 && Current_Lane >= 0) {
            // When locked, the press ends here, so no goal handle is picked either.
            if (locked) return;
            // Current_Lane_Index is used one-based here.
            const Cls_lane& lane = Lane_Collection[static_cast<size_t>(Current_Lane_Index - 1)];
            Drag_Start_X = lane.X();
            Drag_Start_Y = lane.Y();
            Drag_Lane = Current_Lane;
            return;
        }
        // Goal-end drags move from this snapshot, not from the moving line, so rounding does not
        // pile up over many moves.
        Press_Goalline = Setup_Goalline;
        if (Show_Goalline) Check_Within_Selection_Boxes(x, y);
    });
}

void Frm_fullscreen::Picture_MouseMove(int16_t buttons, float x, float y) {
    // Moves with no button held do nothing.
    if (buttons == 0) return;
    const Own_course own(*this);
    vb::Trap(Is_Compiled, "Picture_large_MouseMove of Form Frm_kanot", [&] {
        if (item_zoom->isChecked()) Draw_Zoomed(x, y);
        // A lane drag wins over a goal-line drag. Either one marks the course moved, even when the
        // target is refused at the edge.
        if (Drag_Lane >= 0 && Current_Lane >= 0) {
            Drag_Lane_To(x, y);
            course_moved_ = true;
        } else if ((Selected_Goal_Handle != 0 || Current_Lane >= 0) && Run_Mode == 1 && Show_Goalline) {
            Drag_Goal_End_To(x, y);
            course_moved_ = true;
        }
    });
}

// -1 and 0 are the none values that the press and move handlers test.
void Frm_fullscreen::Picture_MouseUp() {
    Drag_Lane = -1;
    Current_Lane_Index = 0;
    Selected_Goal_Handle = 0;
    Current_Lane = -1;
}

namespace {

// A target on or beyond the picture's edge is not taken: the point keeps its last accepted place.
bool Inside(int32_t x, int32_t y) { return 0 < y && y < Display_Height && 0 < x && x < Display_Width; }

}  // namespace

// The new place is the start place plus the mouse's offset since the press: a mark at (50,50),
// pressed at (60,70), with the mouse now at (75.4,68), goes to (65,48). The move is refused
// outside the picture or while Draw_Lanemarks is off.
void Frm_fullscreen::Drag_Lane_To(float x, float y) {
    const int32_t nx = Round(static_cast<float>(Drag_Start_X) - (static_cast<float>(Mouse_Down_X) - x));
    const int32_t ny = Round(static_cast<float>(Drag_Start_Y) - (static_cast<float>(Mouse_Down_Y) - y));
    if (!Inside(nx, ny) || !Draw_Lanemarks) return;
    Cls_lane& lane = Lane_Collection[static_cast<size_t>(Current_Lane_Index - 1)];
    lane.Lane_pos_X(nx);
    lane.Lane_pos_Y(ny);
}

void Frm_fullscreen::Drag_Goal_End_To(float x, float y) {
    // Handle 1 moves the x1,y1 end; any other non-zero handle moves the x2,y2 end.
    const bool first = Selected_Goal_Handle == 1;
    if (Selected_Goal_Handle == 0) return;
    const int32_t from_x = first ? Press_Goalline.x1 : Press_Goalline.x2;
    const int32_t from_y = first ? Press_Goalline.y1 : Press_Goalline.y2;
    const int32_t nx = Round(static_cast<float>(from_x) - (static_cast<float>(Mouse_Down_X) - x));
    const int32_t ny = Round(static_cast<float>(from_y) - (static_cast<float>(Mouse_Down_Y) - y));
    // Strictly inside: x of 0 or x equal to Display_Width is refused, and so is the same for y.
    if (!Inside(nx, ny)) return;
    (first ? Setup_Goalline.x1 : Setup_Goalline.x2) = nx;
    (first ? Setup_Goalline.y1 : Setup_Goalline.y2) = ny;
}
