/*
 * Builds the auto-detect window by hand in Qt and tests pixels from the review window against
 * trigger limits. The limits live in label captions, and spin boxes step them. The captions hold
 * the values: Levels parses them on every test, Load_Trigger_levels fills them from the ini
 * settings on each activation, and Form_QueryUnload writes them back only if the window was
 * activated. The review window reaches this window through Test_pixel_for_Trigger and
 * Show_Trigger; the buttons and the HSL box call back into the review window.
 */
#include "Form_Auto_detect.h"

#include "Frm_kanot_2.h"
#include "platform/ui/Command_button.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <sstream>
#include <vector>

namespace {

// Labels are made children of parent, so Qt deletes them with it; the default size suits a short
// caption.
QLabel* Label(QWidget* parent, const char* caption, int x, int y, int w = 40, int h = 17) {
    auto* label = new QLabel(caption, parent);
    label->setGeometry(x, y, w, h);
    return label;
}

// An up-down control beside its buddy label: a step writes the new position into the caption. The
// position follows the caption when it changes from elsewhere, so a step goes on from the shown limit.
QSpinBox* Up_down(QWidget* parent, QLabel* buddy, int maximum) {
    auto* spin = new QSpinBox(parent);
    spin->setRange(0, maximum);
    spin->setValue(0);
    // The spin box sits just right of its buddy and is a little taller, so the arrows line up with
    // the caption.
    spin->setGeometry(buddy->x() + buddy->width(), buddy->y() - 2, 18, buddy->height() + 4);
    spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Only the arrows show: the caption beside them is the buddy label.
    if (auto* text = spin->findChild<QLineEdit*>()) text->hide();
    spin->setFrame(false);
    // Only the spin-to-caption direction is wired here; Follow_Caption handles the other
    // direction.
    QObject::connect(spin, &QSpinBox::valueChanged, buddy, [buddy](int value) { buddy->setText(QString::number(value)); });
    return spin;
}

// Where a column under a heading starts: the heading's left edge plus the width of the text before the
// column's word.
int Column_Under(const QLabel* heading, const char* before) {
    // A heading at x 42 whose "Min          " measures 60 pixels puts the Max column at 102.
    return heading->x() + heading->fontMetrics().horizontalAdvance(QString::fromUtf8(before));
}

void Follow_Caption(QSpinBox* spin, const QLabel* buddy) {
    bool ok = false;
    const int value = buddy->text().toInt(&ok);
    // A caption that is not a whole number, such as "40.5", or that lies outside the spin's range
    // leaves the spin where it was, while the caption keeps its text.
    if (!ok || value < spin->minimum() || value > spin->maximum()) return;
    // Blocking signals keeps valueChanged from writing the number back into the caption, which
    // would reformat it ("040" would become "40").
    const QSignalBlocker quiet(spin);
    spin->setValue(value);
}

std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::stringstream in(text);
    // getline drops a trailing empty piece: "1,2," gives two pieces, and an empty text gives none.
    for (std::string piece; std::getline(in, piece, separator);) pieces.push_back(piece);
    return pieces;
}

}  // namespace

Form_Auto_detect::Form_Auto_detect() : ui::Form("Form_Auto_detect") {
    // A window of the review window's (see item_auto_detect_Click), not one the review window may cover.
    setWindowFlag(Qt::Dialog);
    Set_Caption("Boat AutoDetect");
    resize(330, 330);
    Check_set_times_auto = new QCheckBox("Set times on auto", this);
    Check_set_times_auto->setGeometry(10, 8, 150, 20);
    Check_draw_HSL = new QCheckBox("Draw HSL", this);
    Check_draw_HSL->setGeometry(170, 8, 150, 20);
    // Hands focus to the review window's play slider and runs its scroll handler after the box is
    // clicked.
    QObject::connect(Check_draw_HSL, &QCheckBox::clicked, this, [] {
        Frm_kanot_2& review = Frm_kanot_2::Instance();
        review.SliderPlay_Focus();
        review.Slider_play_Scroll();
    });

    Frame_Triggers = new QGroupBox("Triggers", this);
    // One heading over the columns; each column starts under its word, wherever the font puts it.
    QLabel* triggers_heading = Label(Frame_Triggers, "Min          Max        Use", 42, 18, 120);
    // The Max and Use columns are measured from the heading's own text, so the limit labels and
    // the check boxes line up under its words in any font.
    const int max_x = Column_Under(triggers_heading, "Min          ");
    const int use_x = Column_Under(triggers_heading, "Min          Max        ");
    // The heading is cut to end just past "Use", and the frame is made wide enough for the Use
    // column but never narrower than 150.
    triggers_heading->resize(use_x - 42 + triggers_heading->fontMetrics().horizontalAdvance("Use") + 2, 17);
    Frame_Triggers->setGeometry(10, 34, std::max(150, use_x + 26), 120);
    Label_HUE = Label(Frame_Triggers, "Hue", 8, 40, 34);
    Label_SAT = Label(Frame_Triggers, "Sat.", 8, 64, 34);
    Label_LUM = Label(Frame_Triggers, "Lum.", 8, 88, 34);
    Label_hue_min = Label(Frame_Triggers, "40", 42, 40, 24);
    Label_hue_max = Label(Frame_Triggers, "88", max_x, 40, 24);
    Label_Sat_min = Label(Frame_Triggers, "40", 42, 64, 24);
    Label_lum_min = Label(Frame_Triggers, "50", 42, 88, 24);
    Label_lum_max = Label(Frame_Triggers, "123", max_x, 88, 24);
    UpDown_hue_min = Up_down(Frame_Triggers, Label_hue_min, 150);
    UpDown2 = Up_down(Frame_Triggers, Label_hue_max, 360);
    UpDown_sat = Up_down(Frame_Triggers, Label_Sat_min, 100);
    UpDown_lum_min = Up_down(Frame_Triggers, Label_lum_min, 100);
    UpDownLum_max = Up_down(Frame_Triggers, Label_lum_max, 150);
    // This runs after the wiring, so each spin starts at its caption's number and a first step
    // goes on from it (40 to 41, not 0 to 1).
    Follow_Caption(UpDown_hue_min, Label_hue_min);
    Follow_Caption(UpDown2, Label_hue_max);
    Follow_Caption(UpDown_sat, Label_Sat_min);
    Follow_Caption(UpDown_lum_min, Label_lum_min);
    Follow_Caption(UpDownLum_max, Label_lum_max);
    for (int i = 0; i < 3; ++i) {
        Check_use[static_cast<size_t>(i)] = new QCheckBox(Frame_Triggers);
        Check_use[static_cast<size_t>(i)]->setGeometry(use_x, 40 + 24 * i, 18, 17);
    }

    // The HSL frame sits 11 pixels right of wherever the triggers frame ends, so it moves with the
    // font-measured width.
    const int right_x = Frame_Triggers->geometry().right() + 11;
    Frame_HSL = new QGroupBox("HSL", this);
    Frame_HSL->setGeometry(right_x, 34, 150, 120);
    Picture_test = new QLabel(Frame_HSL);
    Picture_test->setGeometry(10, 20, 40, 40);
    Picture_test->setAutoFillBackground(true);
    Picture_test->setFrameShape(QFrame::Box);
    Label_XY = Label(Frame_HSL, "100,200", 10, 70, 90);
    for (int i = 0; i < 3; ++i) Label_hsl[static_cast<size_t>(i)] = Label(Frame_HSL, "H=123", 70, 20 + 22 * i, 70);

    Frame_Goal_line = new QGroupBox("Goal line", this);
    QLabel* goal_heading = Label(Frame_Goal_line, "Min  Max  Avg", 60, 18, 120);
    const int goal_max_x = Column_Under(goal_heading, "Min  ");
    const int goal_avg_x = Column_Under(goal_heading, "Min  Max  ");
    goal_heading->resize(goal_avg_x - 60 + goal_heading->fontMetrics().horizontalAdvance("Avg") + 2, 17);
    // As with the triggers frame, the width follows the Avg column but is never under 250.
    Frame_Goal_line->setGeometry(10, 160, std::max(250, goal_avg_x + 40), 120);
    const char* rows[] = {"Hue", "Sat.", "Lum."};
    for (int i = 0; i < 3; ++i) {
        const auto n = static_cast<size_t>(i);
        Label(Frame_Goal_line, rows[i], 8, 40 + 24 * i, 40);
        Label_min[n] = Label(Frame_Goal_line, "123", 60, 40 + 24 * i, goal_max_x - 60);
        Label_max[n] = Label(Frame_Goal_line, "123", goal_max_x, 40 + 24 * i, goal_avg_x - goal_max_x);
        Label_avg[n] = Label(Frame_Goal_line, "123", goal_avg_x, 40 + 24 * i, 30);
    }
    Shape_Trigger_Circle = new QLabel(this);
    // The circle is placed 21 pixels right of the goal-line frame, so it moves with that frame's
    // measured width.
    Shape_Trigger_Circle->setGeometry(Frame_Goal_line->geometry().right() + 21, 200, 30, 30);
    Show_Trigger(false);

    Command_start_Auto = new ui::Command_button("Start Auto Detect", this);
    Command_start_Auto->setGeometry(10, 290, 150, 30);
    Command_start_Auto->On_Click([] { Frm_kanot_2::Instance().Auto_Detect(); });
    Command_Continue_Auto = new ui::Command_button("Continue Auto Detect", this);
    Command_Continue_Auto->setGeometry(170, 290, 150, 30);
    // The window is widened to reach past the HSL frame or the circle, whichever ends further
    // right, but is never below 330.
    resize(std::max({330, Frame_HSL->geometry().right() + 11, Shape_Trigger_Circle->geometry().right() + 11}), 330);
}

void Form_Auto_detect::Form_Load() {
    vb::Trap(Module_Vantorel::Is_Compiled, "Form_Load of Form Form_Auto_detect", [this] {
        int32_t left = 0, top = 0, width = 0, height = 0;
        // Only the stored left and top are used; the window keeps the size it was built with.
        Module_dependant::Get_Form_Pos(Name(), left, top, width, height);
        Move(left, top);
    });
}

// Limits are reloaded on every activation, so captions stepped but not yet stored are replaced by
// the stored ones whenever the window is activated again.
void Form_Auto_detect::Form_Activate() { Load_Trigger_levels(); }

void Form_Auto_detect::Load_Trigger_levels() {
    // This is set before the ini read, so a window activated with no stored limits still stores
    // its captions on unload.
    Activated = true;
    const std::string s = Non_dependant::Read_Ini("settings", "trigger_levels", Module_Vantorel::Ini_file_path, "N/A");
    // "N/A" is the default passed to the read, meaning no stored value, and the captions keep what
    // they had.
    if (s == "N/A") return;
    const std::vector<std::string> pieces = Split(s, ',');
    // Fewer than four pieces leave every caption unchanged; pieces beyond the fourth are ignored.
    if (pieces.size() < 4) return;
    QLabel* limits[] = {Label_hue_min, Label_hue_max, Label_Sat_min, Label_lum_min};
    QSpinBox* spins[] = {UpDown_hue_min, UpDown2, UpDown_sat, UpDown_lum_min};
    for (size_t i = 0; i < 4; ++i) {
        // The stored text goes in even when it is not a number; Follow_Caption then leaves the
        // spin alone, and Levels gives nothing, so no pixel triggers.
        limits[i]->setText(QString::fromStdString(pieces[i]));
        Follow_Caption(spins[i], limits[i]);
    }
}

void Form_Auto_detect::Form_QueryUnload(int16_t&, int16_t) {
    // Only the position is stored; width and height go as 0.
    Module_dependant::Store_Form_Pos(Name(), Left(), Top(), 0, 0);
    // Without an activation the captions never received the stored limits, so writing them would
    // replace the stored ones with the built-in captions.
    if (Activated) Store_Trigger_levels();
}

void Form_Auto_detect::Store_Trigger_levels() {
    // The four values are joined in the order Load_Trigger_levels splits them back.
    const std::string text = Label_hue_min->text().toStdString() + "," + Label_hue_max->text().toStdString() + "," +
                             Label_Sat_min->text().toStdString() + "," + Label_lum_min->text().toStdString();
    Non_dependant::Write_Ini("settings", "trigger_levels", text, Module_Vantorel::Ini_file_path);
}

void Form_Auto_detect::Pixel_to_HSL(int32_t myPixel) { Pixel_HSL = Non_dependant::RGB_To_HSL(myPixel); }

std::optional<Auto_detect::Trigger_levels> Form_Auto_detect::Levels() const {
    return Auto_detect::Levels_From_Texts(Label_hue_min->text().toStdString(), Label_hue_max->text().toStdString(),
                                          Label_Sat_min->text().toStdString(), Label_lum_min->text().toStdString());
}

void Form_Auto_detect::Show_Trigger(bool triggered) {
    // The circle is restyled only when the state changes, so per-pixel calls during a scan leave
    // it alone.
    if (indicator_ == static_cast<int>(triggered)) return;
    indicator_ = triggered;
    Shape_Trigger_Circle->setStyleSheet(triggered ? "background: rgb(255,0,0); border-radius: 15px;"
                                                  : "background: rgb(0,255,0); border-radius: 15px;");
}

bool Form_Auto_detect::Test_pixel_for_Trigger(int32_t myPixel, bool mMove) {
    // The trig_ flags are cleared on every call and are not set again in this method.
    trig_H = trig_S = trig_L = trig_Tot = false;
    Pixel_to_HSL(myPixel);
    const std::optional<Auto_detect::Trigger_levels> levels = Levels();
    // Captions that do not all parse give no levels, and the pixel then does not trigger.
    const bool triggers = levels && Auto_detect::Triggers(Pixel_HSL, *levels);
    Show_Trigger(triggers);
    if (mMove) {
        // Pixel values 0 and 1 leave the sample box at its previous colour; it is still repainted.
        if (myPixel > 1) {
            QPalette palette = Picture_test->palette();
            // Red is the lowest byte, green the next and blue the third: 0x00FF8040 becomes
            // QColor(0x40, 0x80, 0xFF).
            palette.setColor(QPalette::Window, QColor(myPixel & 0xFF, (myPixel >> 8) & 0xFF, (myPixel >> 16) & 0xFF));
            Picture_test->setPalette(palette);
        }
        Picture_test->repaint();
        Label_hsl[0]->setText(QString::fromStdString("H= " + std::to_string(Pixel_HSL.Hue)));
        Label_hsl[1]->setText(QString::fromStdString("S= " + std::to_string(Pixel_HSL.Sat)));
        Label_hsl[2]->setText(QString::fromStdString("L= " + std::to_string(Pixel_HSL.Lum)));
        const Frm_kanot_2& review = Frm_kanot_2::Instance();
        // The coordinates shown are the review window's last position on its large picture, not
        // arguments of this call.
        Label_XY->setText(QString::fromStdString(vb::CStr(review.Picture_large_Last_X) + "," +
                                                 vb::CStr(review.Picture_large_Last_Y)));
    }
    return triggers;
}
