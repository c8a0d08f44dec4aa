/*
 * Tests for the form layer built on Qt. Forms load on first reference through Instance_Of, start
 * hidden, and are listed by Loaded_Forms in load order. Unloading calls Form_QueryUnload, which
 * can refuse, and then Form_Unload. Each handler appends to the shared events log, which SetUp
 * clears. TearDown destroys every form, so each test loads its forms afresh. Further tests cover
 * control arrays, menu items, error reporting at the event loop, button caption wrapping, fitting
 * frames onto a screen area and tracking held keys.
 */
#include "platform/ui/Application.h"
#include "platform/ui/Command_button.h"
#include "platform/ui/Control_array.h"
#include "platform/ui/Form.h"
#include "platform/ui/Key_state.h"
#include "platform/ui/Menu_item.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Error_trap.h"

#include <QApplication>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QWindow>
#include <QLabel>
#include <QMenuBar>
#include <QMenu>
#include <QTimer>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared log of handler calls in the order they ran; the tests compare it to the calls they
// expect.
std::vector<std::string> events;

class Frm_sample : public ui::Form {
public:
    Frm_sample() : ui::Form("Frm_sample") {}
    static Frm_sample& Instance() { return ui::Instance_Of<Frm_sample>(); }
    // Copied into cancel by Form_QueryUnload, so any nonzero value makes the form refuse to
    // unload.
    int16_t refuse = 0;

protected:
    void Form_Load() override { events.push_back("load"); }
    void Form_Activate() override { events.push_back("activate"); }
    void Form_Resize() override { events.push_back("resize"); }
    // The logged mode is what the tests check: 1 when Unload is called in code, 0 when the window
    // itself is closed.
    void Form_QueryUnload(int16_t& cancel, int16_t mode) override {
        events.push_back("query " + std::to_string(mode));
        cancel = refuse;
    }
    void Form_Unload(int16_t&) override { events.push_back("unload"); }
};

class Frm_other : public ui::Form {
public:
    Frm_other() : ui::Form("Frm_other") {}
};

class Form_test : public testing::Test {
protected:
    void SetUp() override { events.clear(); }
    // Destroys every loaded form so that the next test's first Instance() logs a fresh "load".
    void TearDown() override { ui::Destroy_All_Forms(); }
};

TEST_F(Form_test, first_reference_loads_hidden_once_and_unload_gives_a_fresh_window) {
    Frm_sample& first = Frm_sample::Instance();
    EXPECT_EQ(events, std::vector<std::string>{"load"});
    EXPECT_FALSE(first.Visible());
    EXPECT_TRUE(ui::Is_Loaded("Frm_sample"));
    // A second reference returns the same object without running Form_Load again.
    EXPECT_EQ(&Frm_sample::Instance(), &first);
    EXPECT_EQ(events.size(), 1u);

    ui::Instance_Of<Frm_other>();
    // Loaded_Forms keeps load order, so the form referenced first is at index 0.
    ASSERT_EQ(ui::Loaded_Forms().size(), 2u);
    EXPECT_EQ(ui::Loaded_Forms()[0]->Name(), "Frm_sample");
    EXPECT_EQ(ui::Loaded_Forms()[1]->Name(), "Frm_other");

    first.refuse = 1;
    // A refused query leaves the form loaded and skips Form_Unload; each of the two attempts logs
    // its own "query 1".
    EXPECT_FALSE(first.Unload());
    EXPECT_TRUE(ui::Is_Loaded("Frm_sample"));
    first.refuse = 0;
    EXPECT_TRUE(first.Unload());
    EXPECT_FALSE(ui::Is_Loaded("Frm_sample"));
    EXPECT_EQ(events, (std::vector<std::string>{"load", "query 1", "query 1", "unload"}));

    events.clear();
    // Deleted objects are flushed before the next reference, which must then load a new form and
    // log "load" again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Frm_sample::Instance();
    EXPECT_EQ(events, std::vector<std::string>{"load"});
}

TEST_F(Form_test, closing_the_window_asks_with_the_control_menu_mode) {
    Frm_sample& form = Frm_sample::Instance();
    form.Show();
    ASSERT_TRUE(form.Visible());
    form.refuse = 1;
    events.clear();
    // Going through Qt's close makes the form ask with mode 0; a refusal makes close return false
    // and leaves the window shown.
    EXPECT_FALSE(form.close());
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(events, std::vector<std::string>{"query 0"});
    form.refuse = 0;
    EXPECT_TRUE(form.close());
    EXPECT_FALSE(ui::Is_Loaded("Frm_sample"));
}

TEST_F(Form_test, a_modal_window_holds_the_caller_until_it_is_hidden) {
    Frm_sample& form = Frm_sample::Instance();
    bool was_modal = false;
    // A zero-delay timer runs inside the modal Show's own event loop, so it can see the form modal
    // and visible; its Hide is what lets Show return.
    QTimer::singleShot(0, [&] {
        was_modal = form.isModal() && form.Visible();
        form.Hide();
    });
    form.Show(ui::vbModal);
    EXPECT_TRUE(was_modal);
    EXPECT_FALSE(form.Visible());
    EXPECT_FALSE(form.isModal());
    EXPECT_NE(std::find(events.begin(), events.end(), "activate"), events.end());
}

TEST_F(Form_test, positions_in_twips_and_top_most_keeps_place_and_visibility) {
    Frm_sample& form = Frm_sample::Instance();
    // Positions are whole pixels times twips per pixel so they read back exactly; for example,
    // with 15 twips a pixel, Move's left of 100 * 15 must return 1500.
    const int32_t tx = ui::Twips_Per_Pixel_X(), ty = ui::Twips_Per_Pixel_Y();
    form.Move(100 * tx, 50 * ty, 300 * tx, 200 * ty);
    form.Show();
    EXPECT_EQ(form.Left(), 100 * tx);
    EXPECT_EQ(form.Top(), 50 * ty);
    EXPECT_EQ(form.Scale_Width(), 300 * tx);
    EXPECT_EQ(form.Scale_Height(), 200 * ty);
    EXPECT_NE(std::find(events.begin(), events.end(), "resize"), events.end());

    form.Set_Caption("Heat 3");
    EXPECT_EQ(form.Caption(), "Heat 3");
    // Making the window top-most must not hide it or move it, which the next three checks confirm.
    form.Set_Top_Most(true);
    EXPECT_TRUE(form.Top_Most());
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.Left(), 100 * tx);
    EXPECT_EQ(form.Top(), 50 * ty);
}

TEST_F(Form_test, control_array_is_indexed_as_loaded_and_raises_340_for_a_gap) {
    Frm_sample& form = Frm_sample::Instance();
    ui::Control_array<QLabel> Lbl_lane;
    // Indices 1, 2 and 5 leave gaps, so Count is 3 while the bounds span 1 to 5.
    for (int i : {1, 2, 5}) Lbl_lane.Load(i, new QLabel(QString::number(i), &form));
    EXPECT_EQ(Lbl_lane.Count(), 3);
    EXPECT_EQ(Lbl_lane.LBound(), 1);
    EXPECT_EQ(Lbl_lane.UBound(), 5);
    EXPECT_EQ(Lbl_lane(5).text(), "5");
    try {
        // Asking for index 3, a gap, must raise VbError 340 rather than return an element.
        Lbl_lane(3);
        FAIL() << "no error for a missing element";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), 340);
    }
    ui::Control_array<QLabel> empty;
    // An empty array has no upper bound and must throw.
    EXPECT_THROW(empty.UBound(), VbError);
}

TEST_F(Form_test, menu_items_hide_check_disable_and_click_only_when_usable) {
    Frm_sample& form = Frm_sample::Instance();
    auto* bar = new QMenuBar(&form);
    ui::Menu_item Extras(bar, "Extras");
    ui::Menu_item item_dump(Extras, "Dump header");
    // A caption of "-" makes a separator, so Extras holds two actions: the item and the separator.
    ui::Menu_item separator(Extras, "-");
    int clicks = 0;
    item_dump.On_Click([&] { ++clicks; });

    // Click runs the handler only while the item is both enabled and visible; the disabled and
    // hidden clicks leave clicks at 1.
    item_dump.Click();
    EXPECT_EQ(clicks, 1);
    item_dump.Set_Enabled(false);
    item_dump.Click();
    item_dump.Set_Enabled(true);
    item_dump.Set_Visible(false);
    item_dump.Click();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(item_dump.Visible());

    item_dump.Set_Checked(true);
    EXPECT_TRUE(item_dump.Checked());
    Extras.Set_Visible(false);
    EXPECT_FALSE(Extras.Menu()->menuAction()->isVisible());
    EXPECT_TRUE(separator.Action()->isSeparator());
    EXPECT_EQ(Extras.Menu()->actions().size(), 2);
}

TEST_F(Form_test, an_error_escaping_an_event_handler_is_reported_at_the_event_loop) {
    struct Report {
        std::string description, location, extra;
        int32_t number = 0;
    } report;
    // The reporter gets description, number, an int this test ignores, location and extra text.
    vb::Set_Error_Reporter([&](const std::string& d, int32_t n, int32_t, const std::string& l, const std::string& x) {
        report = {d, l, x, n};
    });
    struct Thrower : QObject {
        // Raise throws out of event(); the test expects sendEvent to return false and the error to
        // reach the reporter with location "Event loop".
        bool event(QEvent*) override { vb::Raise(vb::Err_Division_By_Zero); }
    } thrower;
    QEvent event(QEvent::User);
    EXPECT_FALSE(QCoreApplication::sendEvent(&thrower, &event));
    EXPECT_EQ(report.number, vb::Err_Division_By_Zero);
    EXPECT_EQ(report.description, "Division by zero");
    EXPECT_EQ(report.location, "Event loop");

    // A menu command's error is caught before it reaches Qt, and reported the same way.
    Frm_sample& form = Frm_sample::Instance();
    ui::Menu_item Extras(new QMenuBar(&form), "Extras");
    ui::Menu_item item_dump(Extras, "Dump header");
    item_dump.On_Click([] { vb::Raise(vb::Err_Overflow); });
    item_dump.Click();
    // The reporter's lambda captures the local report by reference, so it is removed before the
    // test returns.
    vb::Set_Error_Reporter(nullptr);
    EXPECT_EQ(report.number, vb::Err_Overflow);
    EXPECT_EQ(report.location, "Event loop");
    EXPECT_EQ(report.extra, "Menu item Dump header");
}

TEST_F(Form_test, a_button_caption_wraps_at_spaces_only_when_it_does_not_fit) {
    Frm_sample& form = Frm_sample::Instance();
    form.Show();
    ui::Command_button button("Save in log file", &form);
    button.show();
    // At 400 pixels the caption fits and stays on one line.
    button.resize(400, 40);
    EXPECT_EQ(button.text(), "Save in log file");
    // The width fits "Save in log" plus 8 pixels but not the last word, so the break goes at the
    // last space; Caption still returns the unwrapped text.
    button.resize(button.fontMetrics().horizontalAdvance("Save in log") + 8, 40);
    EXPECT_EQ(button.text(), "Save in log\nfile");
    EXPECT_EQ(button.Caption(), "Save in log file");
}

}  // namespace

// A framed window is placed wholly on the available area: its title bar never above or left of it.
TEST(Screen_fit, a_frame_is_moved_and_cut_onto_the_available_area) {
    const QRect screen(0, 0, 1600, 1000);
    struct {
        QRect frame, fitted;
    } rows[] = {
        {{100, 100, 800, 600}, {100, 100, 800, 600}},     // already on it
        {{0, -24, 800, 600}, {0, 0, 800, 600}},           // a saved top of 0 taken for the client area
        {{-300, 700, 800, 600}, {0, 400, 800, 600}},      // off to the left and below
        {{1200, 100, 800, 600}, {800, 100, 800, 600}},    // off to the right
        {{0, 0, 1500, 1300}, {0, 0, 1500, 1000}},         // taller than the screen
        {{-50, -50, 2000, 1200}, {0, 0, 1600, 1000}},
    };
    // Traced rows: the frame at x -300 moves to 0, and its bottom of 1300 passes 1000, so it rises
    // to 400; the frame at x 1200 ends at 2000 and so moves left to 800; a frame taller than 1000
    // is cut to 1000.
    for (const auto& r : rows) EXPECT_EQ(ui::Fit_On_Area(r.frame, screen), r.fitted) << r.frame.x() << "," << r.frame.y();
    const QRect second(1600, 40, 1280, 984);  // a second screen below a panel
    // On the second area the top is clamped to the area's own top of 40, not to 0.
    EXPECT_EQ(ui::Fit_On_Area({1700, 0, 400, 300}, second), QRect(1700, 40, 400, 300));
    // With an empty area the frame is returned as given.
    EXPECT_EQ(ui::Fit_On_Area({10, 10, 400, 300}, QRect()), QRect(10, 10, 400, 300));  // no screen known
}

// A release that went to a dialog, or was lost while another program had the focus, leaves no key held.
TEST(Key_state, a_held_key_is_forgotten_when_the_application_is_activated_or_a_dialog_closes) {
    // 70 is the code of F and equals Qt::Key_F.
    ui::Track_Keys();
    QWidget target;
    auto press_f = [&] {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier);
        QApplication::sendEvent(&target, &press);
        return ui::Key_Held(70);
    };
    ASSERT_TRUE(press_f());
    QEvent activate(QEvent::ApplicationActivate);
    // Activating the application clears every held key.
    QApplication::sendEvent(qApp, &activate);
    EXPECT_FALSE(ui::Key_Held(70));

    ASSERT_TRUE(press_f());
    QWindow plain;
    QHideEvent hide_plain;
    QApplication::sendEvent(&plain, &hide_plain);
    EXPECT_TRUE(ui::Key_Held(70));  // another window of the program hid: the key may still be down
    QWindow dialog;
    // Only the hide of an application-modal window clears held keys; the plain window's hide
    // leaves F held.
    dialog.setModality(Qt::ApplicationModal);
    QHideEvent hide_dialog;
    QApplication::sendEvent(&dialog, &hide_dialog);
    EXPECT_FALSE(ui::Key_Held(70));
}
