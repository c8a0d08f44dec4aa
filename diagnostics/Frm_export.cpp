/*
 * Export window: clicking a label copies the review window's slider value into it, and Export
 * walks from the in point to the out point through the Review callbacks. The window's position is
 * restored from the stored form position on load and stored again on unload.
 */
#include "Frm_export.h"

#include "platform/fs/File_system.h"
#include "platform/ui/Place.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Vb_convert.h"
#include "results/Module_Vantorel_export.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant.h"

#include <QApplication>
#include <QEvent>
#include <QLabel>

#include <cstdio>

using ui::Place;

Frm_export::Frm_export() : ui::Form("Frm_export") {
    setFixedSize(3600 / ui::Twips_Per_Pixel_X(), 1800 / ui::Twips_Per_Pixel_Y());
    Set_Caption("Export");
    setMouseTracking(true);
    Place(new QLabel("Inpoint", this), 120, 120, 1200, 300);
    Place(new QLabel("Outpoint", this), 120, 600, 1200, 300);
    Lbl_inpoint = Place(new QLabel(this), 1440, 120, 1800, 300);
    Lbl_outpoint = Place(new QLabel(this), 1440, 600, 1800, 300);
    for (QLabel* label : {Lbl_inpoint, Lbl_outpoint}) {
        label->setTextFormat(Qt::PlainText);
        label->setFrameShape(QFrame::Box);
        label->setCursor(Qt::PointingHandCursor);
        label->installEventFilter(this);
    }
    Cmd_export = Place(new ui::Command_button("Export", this), 120, 1080, 1575, 495);
    Cmd_export->On_Click([this] { Cmd_export_Click(); });
}

void Frm_export::Form_Load() {
    int32_t left = 0, top = 0, width = 0, height = 0;
    // Only left and top are used; the stored width and height are ignored, and 0 is stored for
    // both on unload.
    Module_dependant::Get_Form_Pos(Name(), left, top, width, height);
    Move(left, top);
}

void Frm_export::Form_QueryUnload(int16_t&, int16_t) { Module_dependant::Store_Form_Pos(Name(), Left(), Top(), 0, 0); }

void Frm_export::mouseMoveEvent(QMouseEvent* event) {
    // restoreOverrideCursor pops one entry of Qt's override-cursor stack, so each mouse move over
    // the form undoes one override set elsewhere.
    if (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
    ui::Form::mouseMoveEvent(event);
}

bool Frm_export::eventFilter(QObject* watched, QEvent* event) {
    // A mouse-button release on either label counts as its click; the event still goes on to the
    // base filter.
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == Lbl_inpoint) Lbl_inpoint_Click();
        if (watched == Lbl_outpoint) Lbl_outpoint_Click();
    }
    return ui::Form::eventFilter(watched, event);
}

void Frm_export::Lbl_inpoint_Click() {
    if (!Review.Slider_value) return;
    Lbl_inpoint->setText(QString::number(Review.Slider_value()));
    if (Review.Set_Focus) Review.Set_Focus();
}

void Frm_export::Lbl_outpoint_Click() {
    if (!Review.Slider_value) return;
    Lbl_outpoint->setText(QString::number(Review.Slider_value()));
    if (Review.Set_Focus) Review.Set_Focus();
}

std::string Frm_export::Export_File_Name(const std::string& heat, int32_t field) {
    char number[16];
    // %04d pads the field to four digits: field 7 gives 0007, while 12345 keeps all five digits.
    std::snprintf(number, sizeof number, "%04d", field);
    return Module_Vantorel::AppData_Folder + "/kanottest/Heat" + fs::Portable_File_Name(heat) + "_" + number + ".jpg";
}

void Frm_export::Cmd_export_Click() {
    const std::string heat = Module_Vantorel::Heat_number_from_Filename(Review.File_name ? Review.File_name() : "");
    if (Lbl_inpoint->text().isEmpty() || Lbl_outpoint->text().isEmpty() || !Review.Show_Field) {
        QApplication::beep();
        return;
    }
    const int16_t in = vb::CInt(Lbl_inpoint->text().toStdString());
    const int16_t out = vb::CInt(Lbl_outpoint->text().toStdString());
    // An in point after the out point exports nothing; in 5 and out 7 save fields 5, 6 and 7 as
    // _0005.jpg to _0007.jpg. The heat comes from an empty name when no File_name callback is set.
    for (int32_t i = in; i <= out; ++i) {
        Review.Show_Field(i);
        Review.Save_Jpeg(Export_File_Name(heat, i));
    }
}
