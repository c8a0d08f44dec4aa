/*
 * Builds and drives the results window. It holds a heat header, twelve rows of rank, lane, time
 * and delta labels, a start correction panel with three rows of hour/minute/second/fraction digit
 * boxes and two step buttons, the printer choice and the export panel. Layout is given in twips
 * and converted to pixels, and row 0 of each row array is the model from which the load copies
 * rows 1 to 11. Mouse and focus events reach the handlers through eventFilter, which finds the
 * control array index of the watched widget. Holding a step button lets a Correction_repeat change
 * Heat_Correction_Mill, and releasing it writes the value into the open replay file, but only
 * while that is still the file pressed on. Most handlers run inside vb::Trap under their own name.
 */
#include "Frm_results.h"

#include "Module_Vantorel_print.h"
#include "platform/printer/Page_image.h"
#include "platform/printer/System_printer.h"
#include "Review_window_commands.h"
#include "platform/ui/Dialog_service.h"
#include "Export_panel.h"
#include "platform/ui/Picture_box.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/Vb_text.h"
#include "review/Module_Vantorel_results.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_dependant.h"
#include "shell/Non_dependant.h"
#include "shell/Program_commands.h"
#include "shell/mTrace.h"
#include "store/cls_VideoFile_handler.h"

#include <QApplication>
#include <QCursor>
#include <QEvent>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>

#include <tuple>

namespace Review = Review_window_commands;
using namespace Module_Vantorel;

namespace {

constexpr int32_t Inner_Height = 12645;
constexpr int32_t Row_Top = 2400;
constexpr int32_t Row_Height = 375;
// 2400 + 1935 = 4335 twips, the right edge of the Printer frame. The window's inner width adds 100
// to this.
constexpr int32_t Export_Right = 2400 + 1935;
// Milliseconds added per step for the correction box of the same index: 3600000 is one hour, 60000
// one minute, 1000 one second, and 10 for the last box.
constexpr int32_t Correction_Steps[4] = {3600000, 60000, 1000, 10};
// The Windows virtual-key code of Ctrl. Holding it while the window loads shows the Debug menu in
// a compiled build.
constexpr int16_t VK_CONTROL = 17;

const char* const Read_Only_Message = "Can\u00B4t alter this file, it is Read only!";

// Integer division truncates toward zero. At 15 twips per pixel, a 375-twip row becomes 25 pixels.
QRect Twips(int32_t left, int32_t top, int32_t width, int32_t height) {
    const int32_t x = ui::Twips_Per_Pixel_X(), y = ui::Twips_Per_Pixel_Y();
    return {left / x, top / y, width / x, height / y};
}

QLabel* Label(QWidget* parent, const char* family, double points, bool bold, QRect where) {
    auto* label = new QLabel(parent);
    QFont font(family);
    font.setPointSizeF(points);
    font.setBold(bold);
    label->setFont(font);
    label->setGeometry(where);
    return label;
}

// Element 0 of a row label array; the load copies it for the other rows.
QLabel* Row_Label(QWidget* parent, int32_t left, int32_t width, const char* colour) {
    QLabel* label = Label(parent, "MS Sans Serif", 12, true, Twips(left, Row_Top, width, Row_Height));
    label->setFrameShape(QFrame::Box);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QString("color: ") + colour);
    return label;
}

QGroupBox* Frame(QWidget* parent, const char* caption, QRect where) {
    auto* frame = new QGroupBox(caption, parent);
    frame->setGeometry(where);
    return frame;
}

// A digit box of the start correction panel: hours, minutes, seconds, hundredths.
QLabel* Digit_Box(QWidget* parent, int index, int32_t top) {
    // The boxes sit 360 twips apart from a left of 240, so index 3 starts at 1320. Being 345 wide,
    // they leave 15 twips between neighbours.
    static const char* const tips[4] = {"Hours", "Minutes", "Seconds", "Seconds/10"};
    QLabel* box = Label(parent, "MS Sans Serif", 12, true, Twips(240 + 360 * index, top, 345, 345));
    box->setFrameShape(QFrame::Box);
    box->setAlignment(Qt::AlignCenter);
    box->setToolTip(tips[index]);
    box->setAutoFillBackground(true);
    return box;
}

void Set_Colours(QLabel& box, const QColor& text, const QColor& back) {
    QPalette palette = box.palette();
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Window, back);
    box.setPalette(palette);
}

QColor Button_Face() { return QApplication::palette().color(QPalette::Button); }

// The small triangle of a step button, pointing up or down.
QIcon Triangle(bool up) {
    // Row r of the 7 x 4 pixmap draws from x = 3 - r to 3 + r, giving widths 1, 3, 5 and 7.
    // Pointing up puts the single pixel on the top row; pointing down puts it on the bottom.
    QPixmap pixmap(7, 4);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setPen(Qt::black);
    for (int row = 0; row < 4; ++row) {
        const int y = up ? row : 3 - row;
        painter.drawLine(3 - row, y, 3 + row, y);
    }
    return QIcon(pixmap);
}

// Pads to at least two digits, so 5 shows as "05".
QString Two_Digits(int16_t part) { return QString::fromStdString(vb::Format(part, "00")); }

// Override cursors stack, so this restores them one at a time until none is left.
void Reset_Screen_Pointer() {
    while (QApplication::overrideCursor()) QApplication::restoreOverrideCursor();
}

}  // namespace

// The timer is disabled before its handler is replaced, so that a running wait cannot fire with
// the old callback. The handler disables the timer before calling done, which makes each Start
// fire at most once.
void Frm_results::Timer_wait::Start(int32_t milliseconds, std::function<void()> done) {
    timer_.Set_Enabled(false);
    timer_.On_Timer([this, done = std::move(done)] {
        timer_.Set_Enabled(false);
        vb::Trap(Is_Compiled, "Cmd_time_MouseDown of Form Frm_results", done);
    });
    timer_.Set_Interval(milliseconds);
    timer_.Set_Enabled(true);
}

void Frm_results::Timer_wait::Stop() { timer_.Set_Enabled(false); }

Frm_results::Frm_results()
    : ui::Form("Frm_results"),
      Menu_bar(new QMenuBar(this)),
      menu_form(Menu_bar, "Form"),
      item_print_results(menu_form, "Print results"),
      item_print(menu_form, "Print single picture"),
      item_print_series(menu_form, "Print picture series"),
      item_export_results(menu_form, "Export Results"),
      item_hide(menu_form, "Hide"),
      item_clear_all_results(menu_form, "Clear all results"),
      item_exit(menu_form, "Exit"),
      menu_debug(Menu_bar, "Debug"),
      item_do_preview(menu_debug, "Preview"),
      item_printer_test(menu_debug, "Printer test"),
      item_maped_drive(menu_debug, "Get mapped drive"),
      item_test_position(menu_debug, "Test position"),
      item_load_results(menu_debug, "Load results") {
    Set_Caption("Vantorel Results");
    setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    auto* body = new QWidget(this);
    // The body starts below the menu bar. Mouse tracking and the event filter let eventFilter see
    // moves over the bare body and clear the pointer there.
    body->move(0, Menu_bar->sizeHint().height());
    body->setMouseTracking(true);
    body->installEventFilter(this);

    // Left of the "Printer" frame and above "Heat ID:", in as many lines as a long name needs.
    lbl_event_name = Label(body, "Microsoft Sans Serif", 12, true, Twips(0, 120, 2220, 600));
    lbl_event_name->setWordWrap(true);
    lbl_event_name->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    LBL_XID = Label(body, "MS Sans Serif", 12, true, Twips(0, 720, 1335, 255));
    LBL_XID->setText("Heat ID:");
    Lbl_heat = Label(body, "Microsoft Sans Serif", 24, false, Twips(0, 1080, 2055, 520));
    Lbl_heat->setStyleSheet("color: blue");
    Lbl_heat->setFrameShape(QFrame::Box);
    // As wide as the window. Its words stand each over its own column, right-aligned as the rows are,
    // whatever widths the fonts of this desktop give the blanks between them; each may reach left to
    // the column before.
    lbl_result_header = Label(body, "MS Sans Serif", 12, true, Twips(0, 2040, Export_Right + 100, 375));
    // Each heading is a child label of the header, placed over its column and right-aligned, with
    // its own underlined copy of the font.
    for (const auto& [word, left, width] :
         {std::tuple{"Lane", 0, 975}, std::tuple{"Time", 975, 1440}, std::tuple{"Delta", 2415, 1275}}) {
        QLabel* heading = Label(lbl_result_header, "MS Sans Serif", 12, true, Twips(left, 0, width, 375));
        QFont underlined = heading->font();
        underlined.setUnderline(true);
        heading->setFont(underlined);
        heading->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        heading->setText(word);
    }
    // Only element 0 of each row array is made here. Create_Result_Objects copies the other rows
    // from it during Form_Load.
    Lbl_result_rank.Load(0, Row_Label(body, 0, 375, "black"));
    Lbl_result_lane.Load(0, Row_Label(body, 480, 495, "blue"));
    Lbl_result_time.Load(0, Row_Label(body, 1080, 1335, "blue"));
    Lbl_result_delta_time.Load(0, Row_Label(body, 2520, 1170, "rgb(192, 0, 0)"));
    // Rank labels get mouse tracking so that eventFilter receives moves without a button held and
    // can change the pointer over places that have a time.
    Lbl_result_rank(0).setMouseTracking(true);
    Lbl_result_rank(0).installEventFilter(this);
    Frm_create_time = Frame(body, "Video file created at:", Twips(3720, 5520, 4695, 855));
    Frm_create_time->hide();
    Lbl_capture_time = new QLabel(Frm_create_time);
    Lbl_capture_time->setStyleSheet("color: blue");
    Lbl_capture_time->setFrameShape(QFrame::Box);

    Frm_time_select = Frame(body, "Start correction", Twips(0, 7080, 2295, 3135));
    Lbl_time = Label(Frm_time_select, "MS Sans Serif", 8, false, Twips(480, 360, 1695, 255));
    Lbl_time->setText("h  m  s  1/10");
    Frm_orig_time = Frame(Frm_time_select, "Original start time", Twips(120, 680, 2055, 700));
    Frm_correction = Frame(Frm_time_select, "Correction", Twips(120, 1400, 2055, 735));
    Frm_Corrected_time = Frame(Frm_time_select, "Corr. start time", Twips(120, 2200, 2055, 700));
    // All twelve digit boxes go through eventFilter. Correction boxes choose or reset the step
    // there, while original and corrected boxes clear the choice.
    for (int i = 0; i < 4; ++i) {
        Lbl_hms.Load(i, Digit_Box(Frm_orig_time, i, 250));
        Lbl_hms_correction.Load(i, Digit_Box(Frm_correction, i, 240));
        Lbl_hms_corrected.Load(i, Digit_Box(Frm_Corrected_time, i, 250));
        for (auto* array : {&Lbl_hms, &Lbl_hms_correction, &Lbl_hms_corrected}) (*array)(i).installEventFilter(this);
    }
    Lbl_Minus = Label(Frm_correction, "MS Sans Serif", 12, true, Twips(60, 240, 135, 360));
    Lbl_Minus->setText("-");
    Lbl_Minus->setAlignment(Qt::AlignCenter);
    Lbl_Minus->setStyleSheet("color: rgb(192, 0, 0)");
    Lbl_Minus->hide();
    // Element 0 is the upper button with the up triangle, and element 1 the lower one. eventFilter
    // turns their presses, releases and focus loss into the Cmd_time handlers.
    for (int k = 0; k < 2; ++k) {
        auto* button = new QPushButton(Frm_correction);
        button->setGeometry(Twips(1680, k == 0 ? 240 : 390, 255, 180));
        button->setIcon(Triangle(k == 0));
        button->setIconSize(QSize(7, 4));
        button->installEventFilter(this);
        Cmd_time.Load(k, button);
    }
    // Correction boxes start with blue digits on the button face colour. A chosen box turns
    // orange, and Deselect_Correction_Items puts the face colour back.
    for (auto& [i, box] : Lbl_hms_correction) Set_Colours(*box, Qt::blue, Button_Face());
    for (QGroupBox* frame : {Frm_time_select, Frm_orig_time, Frm_correction, Frm_Corrected_time})
        frame->installEventFilter(this);

    Frm_printer = Frame(body, "Printer", Twips(2280, 240, 1935, 1815));
    for (int16_t k = 0; k < 2; ++k) {
        auto* option = new QRadioButton(k == 0 ? "Preview" : "Printer", Frm_printer);
        option->setGeometry(Twips(120, 360 + 480 * k, 1695, 375));
        QObject::connect(option, &QRadioButton::clicked, this, [this, k] { Opt_printer_Click(k); });
        Opt_printer.Load(k, option);
    }
    // Preview is the default choice; Form_Load copies it into Print_Preview_Mode.
    Opt_printer(0).setChecked(true);
    Export = std::make_unique<Export_panel>(*this, *body);
    Pict_temp = new ui::Picture_box(body);
    Pict_temp->hide();
    Text_temp = new QLineEdit(body);
    Text_temp->hide();
    Pict_temp_page = std::make_unique<printer::Page_image>(1, 1, 3);
    Pict_temp_page->Twips_Per_Pixel(ui::Twips_Per_Pixel_X());
    // Red, green and blue of 224 each, packed as red in the low byte and blue in the third, give a
    // light grey.
    Pict_temp_page->BackColor(224 | 224 << 8 | 224 << 16);
    Picture_preview = std::make_unique<printer::Page_image>(11904, 16834, ui::Twips_Per_Pixel_X());
    Picture_preview->Twips_Per_Pixel(ui::Twips_Per_Pixel_X());

    // The inner area is 4435 x 12645 twips. The window is fixed to that plus the menu bar's
    // height, so it cannot be resized.
    const QSize inner = Twips(0, 0, Export_Right + 100, Inner_Height).size();
    body->resize(inner);
    Menu_bar->setGeometry(0, 0, inner.width(), Menu_bar->sizeHint().height());
    setFixedSize(inner.width(), inner.height() + Menu_bar->sizeHint().height());

    item_print_results.On_Click([] { Review::Handle_Print_results(); });
    item_print.On_Click([] { Review::Handle_Print_Single(); });
    item_print_series.On_Click([] { Review::Handle_Print_Series(); });
    item_printer_test.On_Click([this] { item_printer_test_Click(); });
    item_test_position.On_Click([this] { item_test_position_Click(); });
    // Export Results and Hide start disabled and get no click handler here.
    item_export_results.Set_Enabled(false);
    item_hide.Set_Enabled(false);
    item_clear_all_results.On_Click([this] { item_clear_all_results_Click(); });
    // Ctrl+X triggers Exit from anywhere in the window.
    item_exit.Action()->setShortcut(QKeySequence("Ctrl+X"));
    item_exit.On_Click([] { Program_commands::Vantorel_exit(); });
    item_load_results.On_Click([] { Review::Complete_Result_Array(); });
    // The repeat gets three callbacks: one adds a step to Heat_Correction_Mill, one redraws the
    // correction boxes, and one is true only while a file is open and it is the one held_file_
    // names.
    repeat_ = std::make_unique<Correction_repeat>(
        *wait_, [this](int32_t step) { Step_Correction(step); }, [this] { Display_Compensate_Mill(); },
        [this] { return Review::File_open() && Review::Replay_File().File_name() == held_file_; });
}

// Stops the current wait so that no timer callback runs on a window being destroyed.
Frm_results::~Frm_results() { wait_->Stop(); }

// A null argument returns to the window's own timer. The old wait is stopped before the switch so
// that a pending step cannot fire. The repeat is then rebuilt on the new wait with the same three
// callbacks.
void Frm_results::Set_Repeat_Wait(Correction_repeat::Wait* wait) {
    wait_->Stop();
    wait_ = wait ? wait : &timer_wait_;
    repeat_ = std::make_unique<Correction_repeat>(
        *wait_, [this](int32_t step) { Step_Correction(step); }, [this] { Display_Compensate_Mill(); },
        [this] { return Review::File_open() && Review::Replay_File().File_name() == held_file_; });
}

void Frm_results::Form_Load() {
    mTrace::Trace("*Frm_results, Form_Load, begin");
    // While the program is exiting, the window is not filled at all.
    if (Is_Exiting) {
        mTrace::Trace("*Frm_results, Form_Load, ending = true");
        return;
    }
    vb::Trap(Is_Compiled, "Form_Load of Form Frm_results", [this] {
        Check_Printer();
        // Beside the review window, whose right edge it starts at.
        Move(Review::Right_Edge(), 0);
        // The rows must exist before Clear_Results and Fill_Results touch indices 1 to 11.
        Create_Result_Objects();
        Clear_Results();
        Review::Fill_Results();
        Print_Preview_Mode = Opt_printer(0).isChecked();
        Handle_Preview();
        // The Debug menu shows in any build that is not compiled, or when Ctrl is held during the
        // load.
        menu_debug.Set_Visible(!Is_Compiled || Non_dependant::Key_Down(VK_CONTROL));
        Export->Load_Export_format();
        Export->Load_Export_Folder();
        // Without printers, the second option is relabelled, because printouts are then saved as
        // PDF files.
        if (Printers_Num != 0) {
            Opt_printer(1).setText(QString::fromStdString(printer::Default_Printer_Name()));
            Opt_printer(1).setToolTip(Opt_printer(1).text());
        } else {
            // The sheet still leaves the preview: as a PDF file in the export folder.
            Opt_printer(1).setText("PDF file");
            Opt_printer(1).setToolTip("No printer: printouts are saved as PDF files in the export folder");
        }
        // The preview page is sized to the printer's page once the printer has been checked.
        Picture_preview->Resize(Printer_Width, Printer_Height);
        Export->Place_Export_Mess(Export_Right + 100);
    });
    mTrace::Trace("*Frm_results, Form_Load, end");
}

// A held step button is treated as released first, so its correction is written before the window
// closes. Only the position is stored; the width and height are passed as 0.
void Frm_results::Form_QueryUnload(int16_t&, int16_t) {
    vb::Trap(Is_Compiled, "Form_QueryUnload of Form Frm_results", [this] {
        Cmd_time_LostFocus();
        Module_dependant::Store_Form_Pos("Frm_results", Left(), Top(), 0, 0);
        mTrace::Trace("*Frm_results,Form_QueryUnload, end ");
    });
}

// Each copy takes the font, frame, alignment, style and x and size of row 0, and sits directly
// under the row above. For example, row 1 lies at 2400 + 375 = 2775 twips, converted to pixels.
// Rank labels also get tracking and the event filter, as row 0 does.
void Frm_results::Create_Result_Objects() {
    vb::Trap(Is_Compiled, "Create_Result_Objects of Form Frm_results", [this] {
        for (int32_t i = 1; i <= 11; ++i) {
            for (auto* array : {&Lbl_result_lane, &Lbl_result_rank, &Lbl_result_time, &Lbl_result_delta_time}) {
                const QLabel& above = (*array)(i - 1);
                const QLabel& model = (*array)(0);
                auto* label = new QLabel(model.parentWidget());
                label->setFont(model.font());
                label->setFrameShape(model.frameShape());
                label->setAlignment(model.alignment());
                label->setStyleSheet(model.styleSheet());
                label->setGeometry(model.x(), above.y() + above.height(), model.width(), model.height());
                array->Load(i, label);
                label->show();
            }
            Lbl_result_rank(i).setMouseTracking(true);
            Lbl_result_rank(i).installEventFilter(this);
        }
    });
}

// Every row label of all four arrays is emptied, row 0 included, along with the capture time.
void Frm_results::Clear_Results() {
    vb::Trap(Is_Compiled, "Clear_results of Form frm_kanot_2", [this] {
        for (auto* array : {&Lbl_result_rank, &Lbl_result_lane, &Lbl_result_time, &Lbl_result_delta_time})
            for (auto& [index, label] : *array) label->clear();
        Lbl_capture_time->clear();
    });
}

void Frm_results::Clear_Heat_Data() {
    // The file is gone: a held button stops without writing anywhere. The chosen step stays chosen.
    repeat_->Release();
    Lbl_heat->clear();
    Heat_Correction_Mill = 0;
    // With zeros stored, the display shows 00 in every box of all three rows, and the minus sign
    // disappears.
    Display_Compensate_Mill();
    orig_Start_Local_Time = 0;
    Corrected_Start_Local_Time = 0;
    Display_Original_Start_Time();
    Display_Corrected_Start_Time();
}

// Index counts rows from 0, while Go_to_Goal_field takes a place counted from 1.
void Frm_results::GoTo_Field(int16_t Index) { Review::Show_Field(Go_to_Goal_field(Index + 1)); }

void Frm_results::Show_Parts(ui::Control_array<QLabel>& boxes, int32_t mill) {
    static const char* const parts[4] = {"h", "m", "s", "t"};
    // The parts "h", "m", "s" and "t" fill boxes 0 to 3 in that order, each padded to two digits.
    for (int i = 0; i < 4; ++i) boxes(i).setText(Two_Digits(Mill_Time_Part(parts[i], mill)));
}

void Frm_results::Display_Original_Start_Time() { Show_Parts(Lbl_hms, orig_Start_Local_Time); }

void Frm_results::Display_Compensate_Mill() {
    const bool negative = Heat_Correction_Mill < 0;
    Lbl_Minus->setVisible(negative);
    // The negation is done in 64 bits, so -INT32_MIN is formed without int32 overflow before
    // To_Int32 converts it back.
    const int32_t v = negative ? vb::To_Int32(-int64_t{Heat_Correction_Mill}) : Heat_Correction_Mill;
    for (auto& [i, box] : Lbl_hms_correction) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::WindowText, negative ? QColor(255, 0, 0) : QColor(0, 0, 255));
        box->setPalette(palette);
    }
    // The boxes show the size of the correction; the sign shows only through the minus label and
    // the red digits.
    Show_Parts(Lbl_hms_correction, v);
    Display_Corrected_Start_Time();
}

void Frm_results::Display_Corrected_Start_Time() {
    // The sum is taken in 64 bits before To_Int32. For example, an original of 36000000 ms
    // (10:00:00) with a correction of -1000 gives 35999000, shown as 09 59 59 00.
    Corrected_Start_Local_Time = vb::To_Int32(int64_t{orig_Start_Local_Time} + Heat_Correction_Mill);
    Show_Parts(Lbl_hms_corrected, Corrected_Start_Local_Time);
}

void Frm_results::Update_File_With_Time_Correction() {
    cls_VideoFile_handler& file = Review::Replay_File();
    // The correction is written at index 1 and then read back, to find out whether the file kept
    // it.
    file.Heat_Start_Correction(1, Heat_Correction_Mill);
    // Not taken by the file: the correction shown, and the times the rows take from the file, stay the file's.
    if (const int32_t kept = file.Heat_Start_Correction(1); kept != Heat_Correction_Mill) {
        Heat_Correction_Mill = kept;
        Display_Compensate_Mill();
    }
}

bool Frm_results::Change_Refused(std::string_view refused) {
    // True means the file refused the change, and the refusal has already been reported. The text
    // given says what is left undone.
    return Module_Vantorel::Tell_Header_Refused(Review::Replay_File(), Read_Only_Message, refused);
}

void Frm_results::Deselect_Correction_Items() {
    for (auto& [i, box] : Lbl_hms_correction) {
        QPalette palette = box->palette();
        palette.setColor(QPalette::Window, Button_Face());
        box->setPalette(palette);
    }
    // A step of 0 makes the step buttons add nothing until a correction box is chosen again.
    correction_step_ = 0;
}

void Frm_results::Lbl_hms_correction_Click(int16_t Index) {
    vb::Trap(Is_Compiled, "Lbl_hms_correction_Click of Form Frm_results", [&] {
        if (!Review::File_open()) return;
        Deselect_Correction_Items();
        QLabel& box = Lbl_hms_correction(Index);
        QPalette palette = box.palette();
        palette.setColor(QPalette::Window, QColor(255, 128, 0));
        box.setPalette(palette);
        // Index picks the step size. For example, a click on box 1 makes each step 60000 ms, one
        // minute.
        correction_step_ = Correction_Steps[Index];
    });
}

// A right press resets the correction to zero and writes that into the file at once. Any held step
// button is released first, so it cannot step again afterwards.
void Frm_results::Lbl_hms_correction_RightDown() {
    vb::Trap(Is_Compiled, "Lbl_hms_correction_MouseDown of Form Frm_results", [this] {
        if (!Review::File_open() || Change_Refused()) return;
        repeat_->Release();
        Deselect_Correction_Items();
        Heat_Correction_Mill = 0;
        Display_Compensate_Mill();
        Update_File_With_Time_Correction();
        Review::Fill_Results();
    });
}

void Frm_results::Step_Correction(int32_t step) {
    const int64_t next = int64_t{Heat_Correction_Mill} + step;
    // Out of the int32 range, the error is raised before the store, so the value stays unchanged.
    // The error is left to the caller's trap.
    if (next < INT32_MIN || next > INT32_MAX) vb::Raise(vb::Err_Overflow);
    Heat_Correction_Mill = static_cast<int32_t>(next);
}

void Frm_results::Cmd_time_MouseDown(int16_t Index) {
    vb::Trap(Is_Compiled, "Cmd_time_MouseDown of Form Frm_results", [&] {
        if (!Review::File_open()) return;
        // Refused before the first step, so that nothing changes that the file would not take.
        if (Change_Refused()) return;
        // The file is recorded now, so a release into a different file can be recognised and
        // skipped.
        held_file_ = Review::Replay_File().File_name();
        // The upper button (index 0) adds the chosen step and the lower one subtracts it. With no
        // box chosen, the step is 0.
        repeat_->Press(Index == 0 ? correction_step_ : -correction_step_);
    });
}

void Frm_results::Cmd_time_MouseUp() {
    vb::Trap(Is_Compiled, "Cmd_time_MouseUp of Form Frm_results", [this] {
        // Only into the file the press was made on, even when another one opened meanwhile.
        if (!repeat_->Release() || !Review::File_open() || Review::Replay_File().File_name() != held_file_) return;
        Display_Compensate_Mill();
        Update_File_With_Time_Correction();
        Review::Fill_Results();
    });
}

// Only an active press counts, so losing focus after a normal release writes nothing a second
// time.
void Frm_results::Cmd_time_LostFocus() {
    if (repeat_->Pressed()) Cmd_time_MouseUp();
}

bool Frm_results::Place_Has_Time(int16_t Index) const {
    // Indices at or beyond Result_Places, or below 0, never have a time.
    if (Index < 0 || Index >= Result_Places) return false;
    // The heat array counts from 1. Any result below Disqualified counts as a time.
    return Lane_Active_Heat_Array[static_cast<int16_t>(Index + 1)].Heat_result < Disqualified;
}

void Frm_results::Lbl_result_rank_MouseDown(int16_t Index) {
    vb::Trap(Is_Compiled, "Lbl_result_rank_MouseDown of Form Frm_results", [&] {
        // Only rows with a time react. The review window then jumps to that place's field and
        // takes the focus.
        if (!Review::File_open() || !Place_Has_Time(Index)) return;
        GoTo_Field(Index);
        Review::Set_Focus();
        Review::Print_Place_string(std::to_string(Index + 1));
        Review::SliderPlay_Focus();
    });
}

void Frm_results::Lbl_result_rank_MouseMove(int16_t Index) {
    vb::Trap(Is_Compiled, "Lbl_result_rank_MouseMove of Form Frm_results", [&] {
        if (!Review::File_open()) return;
        if (Place_Has_Time(Index)) {
            // The frame cursor is set on the label itself, and only for places with a time.
            Lbl_result_rank(Index).setCursor(QCursor(QPixmap(":/cursor/FRAME")));
        } else {
            Reset_Screen_Pointer();
        }
    });
}

void Frm_results::item_clear_all_results_Click() {
    vb::Trap(Is_Compiled, "item_clear_all_results_Click of Form Frm_results", [this] {
        // With no file open, the only response is a beep.
        if (!Review::File_open()) {
            QApplication::beep();
            return;
        }
        if (Change_Refused("nothing is cleared")) return;
        // Asked again after the question: another program may have stored meanwhile.
        if (ui::MsgBox("This will clear all stored results for this heat, are you sure?",
                       ui::vbOKCancel + ui::vbDefaultButton2, "Clear results") == ui::vbOK &&
            !Change_Refused("nothing is cleared"))
            Review::Clear_All_Results();
        // The graphics are redrawn whether or not anything was cleared.
        Review::Draw_Graphics(true, false);
    });
}

bool Frm_results::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    const auto* mouse = dynamic_cast<QMouseEvent*>(event);
    // Presses on the step buttons are passed on (false), so the buttons still take them and show
    // the press.
    for (auto& [k, button] : Cmd_time) {
        if (watched != button) continue;
        if (type == QEvent::MouseButtonPress) Cmd_time_MouseDown(static_cast<int16_t>(k));
        if (type == QEvent::MouseButtonRelease) Cmd_time_MouseUp();
        if (type == QEvent::FocusOut) Cmd_time_LostFocus();
        return false;
    }
    for (auto& [r, label] : Lbl_result_rank) {
        if (watched != label) continue;
        if (type == QEvent::MouseButtonPress) Lbl_result_rank_MouseDown(static_cast<int16_t>(r));
        if (type == QEvent::MouseMove) Lbl_result_rank_MouseMove(static_cast<int16_t>(r));
        return false;
    }
    // Presses on a correction box are consumed (true). The right button resets the correction, the
    // left chooses the box's step, and other buttons do nothing.
    for (auto& [i, box] : Lbl_hms_correction) {
        if (watched != box || type != QEvent::MouseButtonPress || !mouse) continue;
        if (mouse->button() == Qt::RightButton) Lbl_hms_correction_RightDown();
        else if (mouse->button() == Qt::LeftButton) Lbl_hms_correction_Click(static_cast<int16_t>(i));
        return true;
    }
    // A frame's own press or release, not one its controls let pass on to it.
    const auto on_frame_itself = [&](QGroupBox* frame) {
        return watched == frame && mouse && !frame->childAt(mouse->position().toPoint());
    };
    // A press on an original or corrected digit box, or on the bare correction frame, clears the
    // chosen step.
    if (type == QEvent::MouseButtonPress) {
        for (auto* array : {&Lbl_hms, &Lbl_hms_corrected})
            for (auto& [i, box] : *array)
                if (watched == box) Deselect_Correction_Items();
        if (on_frame_itself(Frm_correction)) Deselect_Correction_Items();
    }
    if (type == QEvent::MouseButtonRelease &&
        (on_frame_itself(Frm_time_select) || on_frame_itself(Frm_orig_time) || on_frame_itself(Frm_Corrected_time)))
        Deselect_Correction_Items();
    // A move over a widget that is neither a label nor a group box, such as the bare body, clears
    // any override cursor.
    if (type == QEvent::MouseMove && mouse && watched != this && dynamic_cast<QWidget*>(watched) &&
        !dynamic_cast<QLabel*>(watched) && !dynamic_cast<QGroupBox*>(watched))
        Reset_Screen_Pointer();
    // Everything not consumed above goes on to the form's own filter.
    return ui::Form::eventFilter(watched, event);
}
