/*
 * Tests the small windows around the results window. The progress window keeps only percentages
 * from 0 to 100 and places its bar by the window's width. The properties window prints to a
 * printer or, without one, saves a PDF and reports where, or reports why the save failed.
 * modCloseBtn takes away and gives back a window's Close command and turns close requests away
 * while it is gone. Module1's wheel hook sends wheel turns over a window to one target. The
 * results window makes and lays out twelve rows, asks the review window to fill them at load, and
 * on close stores its place and unloads.
 */
#include "Checked_items.h"
#include "Test_dialogs.h"
#include "Test_limits.h"
#include "platform/printer/Printer.h"
#include "platform/ui/Command_button.h"
#include "results/Form_properties.h"
#include "results/Frm_progress.h"
#include "results/Frm_results.h"
#include "results/Module1.h"
#include "results/Review_window_commands.h"
#include "results/modCloseBtn.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWheelEvent>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <gtest/gtest.h>

namespace {

// 101 and -1 leave the bar at the 50 before them, while 0 and 100 are taken.
TEST(Frm_progress, Percent_only_within_the_bar_and_the_caption_shown) {
    Frm_progress& p = Frm_progress::Instance();
    p.Set_Caption("Printing....");
    EXPECT_EQ(p.Text_caption->text(), "Printing....");
    for (auto [percent, value] : {std::pair{50, 50}, {101, 50}, {-1, 50}, {0, 0}, {100, 100}}) {
        p.Set_Percent(static_cast<int16_t>(percent));
        EXPECT_EQ(p.ProgressBar1->value(), value) << percent;
    }
    EXPECT_TRUE(p.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The bar takes 70 % of the width, a third of the rest on its left.
    p.Show();
    p.resize(400, 102);
    QApplication::processEvents();
    // Width 400: the bar takes 70 %, 280; the remaining 120 leaves a third, 40, on its left.
    EXPECT_EQ(p.ProgressBar1->width(), 280);
    EXPECT_EQ(p.ProgressBar1->x(), 40);
}

// Where no printer is installed, the printout goes to a PDF in AppData_Folder, so an OK is queued
// for the prompt that says so. The progress window ends hidden with its bar at 100.
TEST(Form_properties, OK_unloads_and_Print_prints_name_and_report) {
    Module_Vantorel::AppData_Folder = Test_folder() + "/data/vantorel";
    std::filesystem::create_directories(Module_Vantorel::AppData_Folder);
    Form_properties& f = Form_properties::Instance();
    EXPECT_EQ(f.Caption(), "Vantorel File properties");
    f.Label_filename->setText("/heats/heat 1.kd3");
    f.Text_properties->setPlainText("Frames: 12\nFields: 24");
    f.Show();
    const bool to_pdf = !printer::Printer_Installed();
    if (to_pdf) Test_dialogs::Instance().Answer(ui::vbOK);
    f.Command_Print_Click();
    EXPECT_FALSE(Frm_progress::Instance().Visible());
    EXPECT_EQ(Frm_progress::Instance().ProgressBar1->value(), 100);
    bool printed = false;  // a PDF where no printer is installed
    for (const auto& e : std::filesystem::directory_iterator(Module_Vantorel::AppData_Folder))
        printed = printed || e.path().extension() == ".pdf";
    EXPECT_TRUE(printed);
    if (to_pdf) {
        EXPECT_EQ(Last(Test_dialogs::Instance().Shown_Prompts()).rfind(
                      "No printer is installed: the printout is saved as " + Module_Vantorel::AppData_Folder + "/", 0),
                  0u);
    }
    f.Command_OK_Click();
    EXPECT_FALSE(ui::Is_Loaded("Form_properties"));
}

// A properties printout the disk does not take is told as a failure naming the file and why, never as saved.
TEST(Form_properties, A_printout_that_cannot_be_saved_is_told_as_a_failure) {
    // Only the PDF path can fail on a full disk, so a machine with a printer skips this test. A
    // 64-byte file size limit makes writing the PDF fail with EFBIG, and the prompt must name the
    // file and carry the system's text for that error. No partial PDF may be left in the folder.
    if (printer::Printer_Installed()) GTEST_SKIP() << "a printer is installed here";
    Module_Vantorel::AppData_Folder = Test_folder() + "/data/vantorel";
    std::filesystem::create_directories(Module_Vantorel::AppData_Folder);
    Form_properties& f = Form_properties::Instance();
    f.Label_filename->setText("/heats/heat 1.kd3");
    f.Text_properties->setPlainText("Frames: 12\nFields: 24");
    f.Show();
    Test_dialogs::Instance().Answer(ui::vbOK);
    With_File_Size_Limit(64, [&] { f.Command_Print_Click(); });
    const std::vector<std::string> prompts = Test_dialogs::Instance().Shown_Prompts();
    ASSERT_EQ(prompts.size(), 1u);
    EXPECT_EQ(prompts[0].rfind("The printout could not be saved as " + Module_Vantorel::AppData_Folder + "/", 0), 0u);
    EXPECT_NE(prompts[0].find(std::strerror(EFBIG)), std::string::npos);
    for (const auto& e : std::filesystem::directory_iterator(Module_Vantorel::AppData_Folder))
        EXPECT_NE(e.path().extension(), ".pdf") << e.path();
    EXPECT_FALSE(Frm_progress::Instance().Visible());
    f.Command_OK_Click();
}

// Enable_Close_Button returns 0 when it acts on a top-level window and -1 for a null or child
// widget. Remove_Close_Item makes the Close command unavailable just as greying it does.
TEST(modCloseBtn, Close_removed_greyed_and_restored) {
    QWidget window;
    EXPECT_FALSE(modCloseBtn::Close_Unavailable(&window));
    EXPECT_EQ(modCloseBtn::Enable_Close_Button(&window, false), 0);
    EXPECT_TRUE(modCloseBtn::Close_Unavailable(&window));
    EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(modCloseBtn::Enable_Close_Button(&window, false), 0);  // already greyed: nothing changes
    EXPECT_EQ(modCloseBtn::Enable_Close_Button(&window, true), 0);
    EXPECT_FALSE(modCloseBtn::Close_Unavailable(&window));
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_EQ(modCloseBtn::Enable_Close_Button(nullptr, true), -1);
    QWidget child(&window);
    EXPECT_EQ(modCloseBtn::Enable_Close_Button(&child, true), -1);
    modCloseBtn::Remove_Close_Item(&window, 0);
    EXPECT_TRUE(modCloseBtn::Close_Unavailable(&window));

    // A close request (the close box a window manager keeps, Alt+F4) is turned away while the Close
    // command is unavailable, and closes the window again once it is restored.
    window.show();
    // close() returns false and the window stays shown while the Close command is unavailable.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    modCloseBtn::Enable_Close_Button(&window, true);
    EXPECT_TRUE(window.close());
    EXPECT_FALSE(window.isVisible());
}

// Keeps the four arguments of each MouseWheel call, in order.
struct Recorder : Module1::Mouse_wheel_target {
    void MouseWheel(int32_t& keys, int32_t& rotation, int32_t& x, int32_t& y) override {
        calls.push_back({keys, rotation, x, y});
    }
    std::vector<std::array<int32_t, 4>> calls;
};

// Counts what reaches it, so that a hook taking more than the wheel shows.
struct Event_counter : QWidget {
    using QWidget::QWidget;
    bool event(QEvent* e) override {
        if (e->type() == QEvent::Wheel || e->type() == QEvent::MouseButtonPress || e->type() == QEvent::KeyPress)
            ++received[e->type()];
        return QWidget::event(e);
    }
    std::map<QEvent::Type, int> received;
};

// A second hook of the same window still gives one call per turn. Keys is 8 with Control held, and
// x and y come from the global position 1700, 900. A turn over a widget outside the hooked window
// never reaches the target.
TEST(Module1, Wheel_turns_over_the_window_reach_its_MouseWheel_once) {
    QWidget window, other;
    Event_counter child(&window);
    Recorder target;
    auto turn = [](QWidget* over, int delta, Qt::KeyboardModifiers keys) {
        QWheelEvent e(QPointF(5, 5), QPointF(1700, 900), QPoint(), QPoint(0, delta), Qt::NoButton, keys,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(over, &e);
    };
    turn(&child, 120, Qt::NoModifier);
    EXPECT_TRUE(target.calls.empty());  // not hooked
    Module1::Hook_Mouse_Wheel(&window, &target);
    Module1::Hook_Mouse_Wheel(&window, &target);  // again: still one hook
    turn(&child, 120, Qt::NoModifier);
    turn(&window, -120, Qt::ControlModifier);
    turn(&other, 120, Qt::NoModifier);
    ASSERT_EQ(target.calls.size(), 2u);
    EXPECT_EQ(target.calls[0], (std::array<int32_t, 4>{0, 120, 1700, 900}));
    EXPECT_EQ(target.calls[1], (std::array<int32_t, 4>{8, -120, 1700, 900}));
    // The turn is the window's alone; every other event still reaches the control under it.
    EXPECT_EQ(child.received[QEvent::Wheel], 1);  // the turn before the hook
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(1700, 900), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(&child, &press);
    QKeyEvent key(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(&child, &key);
    EXPECT_EQ(child.received[QEvent::MouseButtonPress], 1);
    EXPECT_EQ(child.received[QEvent::KeyPress], 1);
    // After the unhook, turns no longer reach the target; a second unhook has nothing to remove
    // and must not fail.
    Module1::Unhook_Mouse_Wheel();
    turn(&child, 120, Qt::NoModifier);
    EXPECT_EQ(target.calls.size(), 2u);
    Module1::Unhook_Mouse_Wheel();  // nothing to remove: no error
}

// Twelve rows, so UBound is 11. Each row must sit directly under the one before, at row 0's x,
// width and height, and share row 0's font, style, alignment and frame.
TEST(Frm_results, Twelve_rows_cleared_at_load) {
    Module_Vantorel::Ini_file_path = Test_folder() + "/vantorel.ini";
    Frm_results& r = Frm_results::Instance();
    EXPECT_EQ(r.Caption(), "Vantorel Results");
    EXPECT_EQ(r.Lbl_result_rank.Count(), 12);
    EXPECT_EQ(r.Lbl_result_delta_time.UBound(), 11);
    // Every row made at load stands under the one before it and looks as row 0 does.
    for (auto* array : {&r.Lbl_result_rank, &r.Lbl_result_lane, &r.Lbl_result_time, &r.Lbl_result_delta_time}) {
        const QLabel& first = (*array)(0);
        for (int row = 1; row < 12; ++row) {
            SCOPED_TRACE(row);
            const QLabel& label = (*array)(row);
            const QLabel& above = (*array)(row - 1);
            EXPECT_EQ(label.geometry(), QRect(first.x(), above.y() + above.height(), first.width(), first.height()));
            EXPECT_TRUE(label.isVisibleTo(&r));
            EXPECT_EQ(label.font(), first.font());
            EXPECT_EQ(label.styleSheet(), first.styleSheet());
            EXPECT_EQ(label.alignment(), first.alignment());
            EXPECT_EQ(label.frameShape(), first.frameShape());
        }
    }
    // The last row ends above the panels below it.
    EXPECT_LE(r.Lbl_result_rank(11).geometry().bottom(), r.Frm_time_select->y());
    r.Lbl_result_time(3).setText("1:01,23");
    r.Clear_Results();
    EXPECT_TRUE(r.Lbl_result_time(3).text().isEmpty());
    // The column header: each heading whole, right-aligned over the right edge of its column, as the
    // values under it are.
    const QList<QLabel*> headings = r.lbl_result_header->findChildren<QLabel*>();
    ASSERT_EQ(headings.size(), 3);
    const QLabel* columns[] = {&r.Lbl_result_lane(0), &r.Lbl_result_time(0), &r.Lbl_result_delta_time(0)};
    const char* words[] = {"Lane", "Time", "Delta"};
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(words[k]);
        const QLabel* heading = headings[k];
        EXPECT_EQ(heading->text(), words[k]);
        EXPECT_TRUE(heading->alignment() & Qt::AlignRight);
        EXPECT_TRUE(heading->font().underline());
        const QRect over = QRect(heading->mapTo(&r, QPoint(0, 0)), heading->size());
        const QRect column = QRect(columns[k]->mapTo(&r, QPoint(0, 0)), columns[k]->size());
        EXPECT_EQ(over.right(), column.right());
        EXPECT_LE(QFontMetrics(heading->font()).horizontalAdvance(heading->text()), heading->contentsRect().width());
        if (k > 0) {
            EXPECT_GE(over.left(), QRect(columns[k - 1]->mapTo(&r, QPoint(0, 0)), columns[k - 1]->size()).right());
        }
    }
}

// The load has the review window write the rows, with or without an open heat (it decides what to write).
TEST(Frm_results, The_load_asks_the_review_window_to_fill_the_rows) {
    // The Fill_Results command counts its calls, and the load must run it exactly once. Installing
    // empty commands afterwards stops later loads calling a lambda that refers to this test's
    // local counter.
    Module_Vantorel::Ini_file_path = Test_folder() + "/vantorel.ini";
    int fills = 0;
    Review_window_commands::Commands commands;
    commands.Fill_Results = [&] { ++fills; };
    Review_window_commands::Install(commands);
    Frm_results& r = Frm_results::Instance();
    EXPECT_EQ(fills, 1);
    EXPECT_FALSE(r.Lbl_heat->wordWrap());
    Review_window_commands::Install({});
}

// The close box unloads the window, which stores its place; the next reference loads it again.
TEST(Frm_results, The_close_box_unloads_the_window_and_it_comes_back_when_referenced) {
    // The close box stores the place in the ini file's windowpos section as "left,top,0,0" and
    // unloads the window. Delivering the deferred deletions lets the next Instance build a new
    // window with its twelve rows.
    Module_Vantorel::Ini_file_path = Test_folder() + "/vantorel.ini";
    Frm_results& r = Frm_results::Instance();
    EXPECT_TRUE(r.windowFlags().testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(modCloseBtn::Close_Unavailable(&r));
    r.Show();
    r.Move(1500, 300);
    EXPECT_TRUE(r.close());
    EXPECT_FALSE(ui::Is_Loaded("Frm_results"));
    EXPECT_EQ(Non_dependant::Read_Ini("windowpos", "Frm_results", Module_Vantorel::Ini_file_path, ""),
              std::to_string(r.Left()) + "," + std::to_string(r.Top()) + ",0,0");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(Frm_results::Instance().Lbl_result_rank.Count(), 12);
    EXPECT_TRUE(ui::Is_Loaded("Frm_results"));
}

}  // namespace
