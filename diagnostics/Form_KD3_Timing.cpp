/*
 * Builds the frame-interval report window and fills it from a capture file. Timing_Analyze reads
 * every frame record into an Interval_Counts through Count_Intervals, then shows the single
 * instance modeless, paints the counts with Draw_Histogram and sets the file and computer labels.
 * Timing_picture is the one drawing surface and is kept from report to report; after each repaint
 * it is copied to Picture_timing as a pixmap. Printing goes through the clipboard: a print-screen
 * is put there, read back into the hidden Picture2 and printed.
 */
#include "Form_KD3_Timing.h"

#include "Module_capture.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/VbError.h"
#include "platform/ui/Clipboard.h"
#include "platform/ui/Dialog_service.h"
#include "platform/ui/Place.h"
#include "platform/ui/Screen.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "store/cls_VideoFile_handler.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>

using namespace Module_Vantorel;
using ui::Place;

namespace {

QLabel* Boxed_Label(QWidget* parent, const char* colour = nullptr) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::Box);
    label->setWordWrap(true);
    if (colour) label->setStyleSheet(QString("color: %1").arg(colour));
    return label;
}

}  // namespace

Form_KD3_Timing::Form_KD3_Timing() : ui::Form("Form_KD3_Timing") {
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(10560 / ui::Twips_Per_Pixel_X(), 7350 / ui::Twips_Per_Pixel_Y());
    Set_Caption("KD3 File timing histogram");
    // The bold 9.75-point font is set on the form before any child exists, so the labels, frames
    // and buttons made below take it as their font.
    QFont bold = font();
    bold.setPointSizeF(9.75);
    bold.setBold(true);
    setFont(bold);

    Frame_filedata = Place(new QGroupBox("File data", this), 240, 120, 8655, 1575);
    Label_filename = Place(Boxed_Label(Frame_filedata, "rgb(0, 0, 255)"), 120, 360, 8175, 615);
    Label_File_info = Place(Boxed_Label(Frame_filedata), 120, 1080, 4935, 375);
    Frame_writing_computer = Place(new QGroupBox("Writing computer info", this), 240, 1800, 7575, 1935);
    Label_CPU_info = Place(Boxed_Label(Frame_writing_computer, "rgb(0, 0, 255)"), 120, 360, 4935, 375);
    Label_bitness = Place(Boxed_Label(Frame_writing_computer), 120, 840, 4935, 375);
    Label_Capture_iNFO = Place(Boxed_Label(Frame_writing_computer), 120, 1320, 4935, 375);
    Picture_timing = Place(new QLabel(this), 240, 4320, 7335, 2175);
    Label_printdata = Place(new QLabel(this), 240, 6720, 10815, 375);
    Label_printdata->setTextFormat(Qt::PlainText);
    Command_Clipboard = Place(new ui::Command_button("To Clipboard", this), 8520, 1920, 1575, 495);
    Command_Print = Place(new ui::Command_button("Print", this), 8520, 2760, 1575, 495);
    Command_HIde_Form = Place(new ui::Command_button("Hide Form", this), 8520, 3480, 1575, 495);
    Command_Clipboard->On_Click([this] { Command_Clipboard_Click(); });
    Command_Print->On_Click([this] { Command_Print_Click(); });
    Command_HIde_Form->On_Click([this] { Command_HIde_Form_Click(); });
    Picture2 = new QLabel(this);
    Picture2->hide();

    // The image takes Picture_timing's size, so this has to follow the Place call above; the pale
    // green fill is the background the bars are drawn over.
    Timing_picture = QImage(Picture_timing->size(), QImage::Format_RGB32);
    Timing_picture.fill(QColor(192, 255, 192));
    Picture_timing->setPixmap(QPixmap::fromImage(Timing_picture));
}

Interval_Counts Form_KD3_Timing::Count_Intervals(cls_VideoFile_handler& file) {
    Interval_Counts histogram;
    const int32_t frames = file.Num_Frames();
    // Frame numbers run from 1 to Num_Frames inclusive; a count of 0 or less leaves every counter
    // at 0.
    for (int32_t frame = 1; frame <= frames; ++frame) {
        file.Read_RGB_sample(frame, false);
        histogram.Add(file.KD3_Capture_Delta());
    }
    return histogram;
}

void Form_KD3_Timing::Timing_Analyze(cls_VideoFile_handler& file, const std::string& frame_size) {
    if (!file.File_open()) {
        QApplication::beep();
        return;
    }
    // The whole file is read before the window is shown, so the report appears only once all
    // intervals are counted.
    const Interval_Counts histogram = Count_Intervals(file);
    Form_KD3_Timing& report = Instance();
    report.Show(ui::vbModeless);
    report.Draw_Histogram(histogram);
    report.Label_filename->setText(QString::fromStdString(file.File_name()));
    report.Label_CPU_info->setText(QString::fromStdString(file.Computer_name() + " " + file.Computer_CPUInfo()));
    // The frame count shown comes from KD3_Num_Frames, not from the Num_Frames that bounded the
    // reading loop.
    report.Label_File_info->setText(
        QString::fromStdString(std::to_string(file.KD3_Num_Frames()) + " frames, " + frame_size + " pixels"));
    report.Label_Capture_iNFO->setText(QString::fromStdString(file.Capture_Info()));
    report.Label_bitness->setText(QString::fromStdString("CPU: " + file.CPU_bitness() + " OS:" + file.OS_bitness()));
    report.Label_printdata->setText(QString::fromStdString("Report at: " + Non_dependant::Now_Text() + " by " +
                                                           Program_Name + " " + Program_Version + "(" + Build_Date + ")"));
}

void Form_KD3_Timing::Draw_Histogram(const Interval_Counts& histogram) {
    // Each millisecond is 4 pixels wide: bar k stands at x = 4k, so the 20, 40 and 80 ms marks at
    // x = 80, 160 and 320 line up with bars 20, 40 and 80, and the 100 ms bar is at x = 400.
    const int w = Timing_picture.width(), h = Timing_picture.height();
    QPainter painter(&Timing_picture);
    // The bottom 16 rows are cleared to white for the mark numbers, the axis is a 2-pixel line at
    // h - 18, and the bars rise from h - 20.
    painter.fillRect(QRect(0, h - 16, w, 16), Qt::white);
    painter.setPen(QPen(Qt::black, 2));
    painter.drawLine(0, h - 18, w, h - 18);
    painter.setPen(QPen(QColor(0, 0, 255), 4, Qt::SolidLine, Qt::FlatCap));
    // The tallest bar spans h - 20 pixels and so reaches row 0; with h = 145, a counter half the
    // largest gets CLng(62.5) = 62 pixels. The flat cap keeps each bar exactly that long, and zero
    // counters are skipped so that no stub is drawn.
    for (int k = 0; k <= Interval_Counts::Last; ++k)
        if (histogram.Count(k) > 0) painter.drawLine(4 * k, h - 20, 4 * k, h - 20 - histogram.Bar_Length(k, h - 20));
    painter.setPen(QPen(QColor(255, 0, 0), 1, Qt::DashLine));
    for (int ms : {20, 40, 80}) painter.drawLine(4 * ms, h, 4 * ms, h / 2);
    QFont bold = painter.font();
    bold.setBold(true);
    painter.setFont(bold);
    const int text_top = static_cast<int>(0.9 * h);
    for (int ms : {20, 40, 80})
        painter.drawText(QRect(4 * ms, text_top, 40, h - text_top), Qt::AlignLeft | Qt::AlignTop, QString::number(ms));
    painter.setPen(Qt::black);
    // The largest counter is written at the top left, as the scale of the tallest bar.
    painter.drawText(QRect(0, 0, w, 30), Qt::AlignLeft | Qt::AlignTop, " " + QString::number(histogram.Max()));
    painter.end();
    Picture_timing->setPixmap(QPixmap::fromImage(Timing_picture));
}

void Form_KD3_Timing::Command_Clipboard_Click() {
    const QImage image = Module_capture::Form_Image(*this);
    ui::Clipboard::Clear();
    ui::Clipboard::Set_Data(image);
}

void Form_KD3_Timing::Command_Print_Click() { Command_Print_Form_Click(); }

void Form_KD3_Timing::Command_Print_Form_Click() {
    // The steps run under vb::Trap, labelled with this method's name; Print_Clipboard_Picture
    // raises Err_Invalid_Picture when the clipboard holds no picture. The 400 ms wait lies between
    // putting the print-screen on the clipboard and reading it back.
    vb::Trap(Module_Vantorel::Is_Compiled, "Command_Print_Form_Click of Form Form_KD3_Timing", [this] {
        Non_dependant::Print_Screen();
        Non_dependant::Do_Sleep(400, true);
        Module_capture::Print_Clipboard_Picture(*Picture2, "KD3 timing");
    });
}

void Form_KD3_Timing::Command_HIde_Form_Click() { Unload(); }
