/*
 * Builds the frame-arrival monitor window and keeps it up to date. While the window is shown, a 10
 * ms timer calls Poll. Poll reads the source set by Feed_From and passes each new frame that poll_
 * finds to HDMI_event. HDMI_event counts the frame in counter_ at its arrival tick, adds its
 * interval as a column to the scrolling plot_, and rewrites the three counter labels. The scale is
 * drawn from Form_Activate and sets text_width_, where the plot's 40 and 80 ms lines start.
 * Hiding, unloading or a missing source stop the feed, and the window hides only through
 * Hide_HDMI_performance or Hide.
 */
#include "Form_HDMI_performance.h"

#include "Module_capture.h"
#include "platform/vb/Error_trap.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialog_service.h"
#include "platform/ui/Place.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/VbError.h"
#include "results/modCloseBtn.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"

#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QVBoxLayout>

using namespace Module_Vantorel;
using ui::Place;

namespace {

// Plain text, so a caption is shown as written and never read as rich text.
QLabel* Text_Label(const char* caption, QWidget* parent) {
    auto* label = new QLabel(caption, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

// The plot's ground: the lines and columns stand out on it.
const QColor Plot_Ground(48, 48, 48);

}  // namespace

Form_HDMI_performance::Form_HDMI_performance()
    : ui::Form("Form_HDMI_performance"),
      Menu_bar(new QMenuBar(this)),
      Menu_form(Menu_bar, "Form"),
      item_copy(Menu_form, "Copy to Clipboard"),
      item_print(Menu_form, "Print Form"),
      Menu_debug(Menu_bar, "Debug"),
      item_random_delta(Menu_debug, "Random Delta") {
    // Hints of its own: taking the close button away then leaves the caption and the other buttons.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setMenuBar(Menu_bar);
    auto* client = new QWidget(this);
    // The client area is 9600 by 6600 twips in pixels: at 15 twips per pixel that is 640 by 440.
    client->setFixedSize(9600 / ui::Twips_Per_Pixel_X(), 6600 / ui::Twips_Per_Pixel_Y());
    layout->addWidget(client);

    Picture_Scale = Place(new QLabel(client), 120, 120, 360, 2400);
    Picture_Delta_Scroll = Place(new QLabel(client), 480, 120, 9000, 2400);
    // Without auto-fill the palette's Window colour below would not be painted behind the pixmaps.
    for (QLabel* box : {Picture_Scale, Picture_Delta_Scroll}) box->setAutoFillBackground(true);
    QPalette ground = Picture_Scale->palette();
    ground.setColor(QPalette::Window, Plot_Ground);
    Picture_Scale->setPalette(ground);
    Picture_Delta_Scroll->setPalette(ground);

    Frame_performance = Place(new QGroupBox("HDMI Performance", client), 120, 2640, 4560, 1080);
    Label_header = Place(Text_Label("Received    Calculated   Lost", Frame_performance), 120, 300, 4300, 300);
    Label_Frames_received = Place(Text_Label("", Frame_performance), 120, 660, 1300, 300);
    Label_frames_Calculated = Place(Text_Label("", Frame_performance), 1560, 660, 1300, 300);
    Label_frames_lost = Place(Text_Label("", Frame_performance), 3000, 660, 1300, 300);
    Label_frames_lost->setStyleSheet("color: rgb(255, 0, 0)");
    Label_frames_lost->setToolTip("Click to reset the counters");
    // A QLabel has no click signal, so eventFilter turns its mouse release into
    // Label_frames_lost_Click.
    Label_frames_lost->installEventFilter(this);

    Place(Text_Label("Video Source/Property", client), 120, 3840, 4560, 240);
    Label_prop = Place(Text_Label("", client), 120, 4080, 4560, 300);
    Place(Text_Label("Actual sample dimensions, fps", client), 120, 4500, 4560, 240);
    Label_HDMI_dimensions = Place(Text_Label("", client), 120, 4740, 4560, 300);
    Place(Text_Label("Windows version", client), 4920, 2700, 4560, 240);
    Label_Windows_version = Place(Text_Label("", client), 4920, 2940, 4560, 540);
    Place(Text_Label("Pc info", client), 4920, 3600, 4560, 240);
    Lbl_PC_info = Place(Text_Label("", client), 4920, 3840, 4560, 780);
    Lbl_PC_info->setWordWrap(true);

    Command_copy_to_clipboard = Place(new ui::Command_button("Copy form to Clipboard", client), 120, 5520, 2520, 495);
    Command_Print_Form = Place(new ui::Command_button("Print Form", client), 2880, 5520, 2040, 495);
    Command_Hide_Me = Place(new ui::Command_button("Hide  Form", client), 7440, 5520, 2040, 495);
    Picture2 = new QLabel(client);
    Picture2->hide();
    Picture_delta_scroll_lines = new QLabel(client);
    Picture_delta_scroll_lines->hide();
    Command_copy_to_clipboard->On_Click([this] { Command_copy_to_clipboard_Click(); });
    Command_Print_Form->On_Click([this] { Command_Print_Form_Click(); });
    Command_Hide_Me->On_Click([this] { Command_Hide_Me_Click(); });

    item_copy.Action()->setShortcut(QKeySequence("Ctrl+C"));
    item_print.Action()->setShortcut(QKeySequence("Ctrl+P"));
    // The actions are also added to the window itself, so their shortcuts are registered on the
    // form.
    for (const ui::Menu_item& item : {item_copy, item_print}) addAction(item.Action());
    // The menu's copy runs Print_Screen, while the button copies Module_capture::Form_Image of the
    // form.
    item_copy.On_Click([] { Non_dependant::Print_Screen(); });
    item_print.On_Click([this] { Command_Print_Form_Click(); });
    item_random_delta.On_Click([this] { Random_Delta_Click(); });
    // Form_Activate hides the Debug menu again once the program is compiled.
    Menu_debug.Set_Visible(!Is_Compiled);

    Timer_delta.setInterval(40);
    // Debug feed: a random interval from 40 up to 70 ms every 40 ms, plotted without being
    // counted.
    connect(&Timer_delta, &QTimer::timeout, this,
            [this] { Plot_Delta(vb::CLng(40 + 30 * QRandomGenerator::global()->generateDouble())); });
    poll_timer_.setInterval(10);
    connect(&poll_timer_, &QTimer::timeout, this, [this] { Poll(); });

    // Sized to the box as placed above; Plot_Delta keeps this size and format for every scroll.
    plot_ = QImage(Picture_Delta_Scroll->size(), QImage::Format_RGB32);
    plot_.fill(Plot_Ground);
    Show_Plot();
}

// Each call moves the plot one pixel left and draws the new interval as a blue column of Delta
// pixels from the bottom. In a box 160 pixels high, Delta 40 draws from row 159 up to row 119. A
// negative Delta draws one pixel, and a Delta beyond the height stops at row 0.
void Form_HDMI_performance::Plot_Delta(int32_t Delta) {
    const int w = plot_.width(), h = plot_.height();
    // One pixel to the left: the rightmost column is free for this frame.
    QImage scrolled(plot_.size(), plot_.format());
    scrolled.fill(Plot_Ground);
    {
        QPainter painter(&scrolled);
        painter.drawImage(0, 0, plot_, 1, 0, w - 1, h);
    }
    plot_ = std::move(scrolled);
    {
        QPainter painter(&plot_);
        painter.setPen(QPen(QColor(0, 0, 255), 1));
        // Cut at the top edge.
        const int top = std::max(h - 1 - std::max(Delta, 0), 0);
        painter.drawLine(w - 1, h - 1, w - 1, top);
    }
    // The lines scroll away with the columns, so they are drawn again over the new column.
    Draw_lines();
}

void Form_HDMI_performance::Draw_lines() {
    const int w = plot_.width(), h = plot_.height();
    {
        QPainter painter(&plot_);
        painter.setPen(QPen(QColor(255, 255, 0), 2));
        // One pixel per ms, so these rows match the columns' heights. They start right of the
        // scale text, which is at x 2 until Plot_Lines has measured it.
        for (int ms : {40, 80}) painter.drawLine(text_width_ + 2, h - ms, w, h - ms);
    }
    Show_Plot();
}

void Form_HDMI_performance::Show_Plot() { Picture_Delta_Scroll->setPixmap(QPixmap::fromImage(plot_)); }

// Draws "40" and "80" in the scale box, each centred on the row of its plot line. The rows are
// taken from the plot's height, so the labels line up with Draw_lines.
void Form_HDMI_performance::Plot_Lines() {
    QFont font("Times");
    font.setPointSize(10);
    Picture_delta_scroll_lines->setFont(font);
    const QFontMetrics metrics = Picture_delta_scroll_lines->fontMetrics();
    text_width_ = metrics.horizontalAdvance("40");
    text_height_ = metrics.height();
    QImage scale(Picture_Scale->size(), QImage::Format_RGB32);
    scale.fill(Plot_Ground);
    QPainter painter(&scale);
    painter.setFont(font);
    painter.setPen(QColor(0, 255, 255));
    const int h = plot_.height();
    for (int ms : {40, 80})
        painter.drawText(QRect(1, h - ms - text_height_ / 2, scale.width() - 1, text_height_),
                         Qt::AlignLeft | Qt::AlignTop, QString::number(ms));
    painter.end();
    Picture_Scale->setPixmap(QPixmap::fromImage(scale));
}

// Starts counting again from now, with one expected frame per 1000 / camera_fps_ ms (40 ms at 25
// fps).
void Form_HDMI_performance::Reset_Counters() { counter_.Reset(sys::timeGetTime(), 1000.0 / camera_fps_); }

// The counter works from LastMill and never from the time of this call.
void Form_HDMI_performance::HDMI_event(int32_t LastMill, int32_t Delta) {
    const Frame_arrival_counter::Counts counts = counter_.Frame(LastMill);
    Plot_Delta(Delta);
    Label_Frames_received->setText(QString::number(counts.received));
    Label_frames_Calculated->setText(QString::number(counts.expected));
    Label_frames_lost->setText(QString::number(counts.lost));
    // Repaints at once rather than waiting for the event loop's next pass.
    Frame_performance->repaint();
}

void Form_HDMI_performance::Show_Properties(const std::string& Text) { Label_prop->setText(QString::fromStdString(Text)); }

void Form_HDMI_performance::HDMI_Dimensions(const std::string& Text) {
    Label_HDMI_dimensions->setText(QString::fromStdString(Text));
}

// The timer starts here only when the window is already shown; otherwise showEvent starts it.
void Form_HDMI_performance::Feed_From(Frame_source source) {
    source_ = std::move(source);
    poll_.Restart();
    if (isVisible() && source_) poll_timer_.start();
}

// No reading means no device. Restarting poll_ then keeps a later device's frames from being
// compared with the old ones.
void Form_HDMI_performance::Poll() {
    if (Is_Exiting || !source_) return;
    const std::optional<Frame_arrival_poll::Reading> reading = source_();
    if (!reading) {
        poll_.Restart();
        return;
    }
    // Each frame that poll_ reports as new is plotted and counted once, with its own tick and
    // interval.
    for (const Frame_arrival_poll::Frame& frame : poll_.New_Frames(*reading)) HDMI_event(frame.tick, frame.interval);
}

// Nothing visible. The close box goes before the window is first shown: taking it from a shown window
// makes the window lose its frame's place.
void Form_HDMI_performance::Form_Load() { modCloseBtn::Enable_Close_Button(this, false); }

// Plot_Lines runs here because it needs the boxes' final sizes and sets the text width Draw_lines
// depends on.
void Form_HDMI_performance::Form_Activate() {
    Plot_Lines();
    // Only "Hide  Form", the console's menu item or the program's exit take the window away.
    modCloseBtn::Enable_Close_Button(this, false);
    // Now_Text puts the time of each activation into the caption.
    Set_Caption("HDMI performance " + Program_Name + " " + Program_Version + " " + Non_dependant::Now_Text());
    Label_Windows_version->setText(QString::fromStdString(OS_Version + "\n" + "CPU = " + CPU_Bitness + " OS = " + OS_Bitness));
    Lbl_PC_info->setText(QString::fromStdString(g_Computer_Name + " " + CPU_Info + "  " + Phys_RAM));
    if (Is_Compiled) Menu_debug.Set_Visible(false);
}

void Form_HDMI_performance::showEvent(QShowEvent* event) {
    ui::Form::showEvent(event);
    // Frames are counted only while the window is shown.
    poll_.Restart();
    // Polling runs only while shown, from a restarted poll_, so frames from while the window was
    // hidden are not counted.
    if (source_) poll_timer_.start();
}

void Form_HDMI_performance::hideEvent(QHideEvent* event) {
    poll_timer_.stop();
    ui::Form::hideEvent(event);
}

void Form_HDMI_performance::Form_Unload(int16_t&) {
    // Both timers stop, so neither the debug feed nor polling touches the window after unload.
    Timer_delta.stop();
    poll_timer_.stop();
}

bool Form_HDMI_performance::eventFilter(QObject* watched, QEvent* event) {
    // The event still goes on to the base filter, so the label handles it as usual.
    if (watched == Label_frames_lost && event->type() == QEvent::MouseButtonRelease) Label_frames_lost_Click();
    return ui::Form::eventFilter(watched, event);
}

void Form_HDMI_performance::Label_frames_lost_Click() { Reset_Counters(); }

void Form_HDMI_performance::Random_Delta_Click() {
    // The check mark and the debug timer are switched together, so they always agree.
    item_random_delta.Set_Checked(!item_random_delta.Checked());
    if (item_random_delta.Checked())
        Timer_delta.start();
    else
        Timer_delta.stop();
}

void Form_HDMI_performance::Command_copy_to_clipboard_Click() {
    // The window's image replaces whatever the clipboard held.
    const QImage image = Module_capture::Form_Image(*this);
    ui::Clipboard::Clear();
    ui::Clipboard::Set_Data(image);
}

void Form_HDMI_performance::Command_Print_Form_Click() {
    // An invalid picture from printing gives the user a message; any other error is reported with
    // where it came from.
    vb::Trap_With(
        true,
        [this] {
            Non_dependant::Print_Screen();
            Module_capture::Print_Clipboard_Picture(*Picture2, "HDMI performance");
        },
        [](const VbError& e) {
            if (e.Number() == Module_capture::Err_Invalid_Picture)
                ui::MsgBox("Sorry can't print this time....");
            else
                vb::Report_Error(e, "Command_Print_Form_Click of Form Form_HDMI_performance");
        });
}

void Form_HDMI_performance::Command_Hide_Me_Click() {
    // The console's handler is preferred so that its menu item is unchecked too.
    if (Hide_HDMI_performance)
        Hide_HDMI_performance();
    else
        Hide();
}
