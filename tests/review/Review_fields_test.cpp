// Opening heats written by the store in the review window and stepping through their fields.
#include "Checked_items.h"
#include "Event_wait.h"
#include "Heat_fixture.h"
#include "platform/fs/File_system.h"
#include "platform/gdi/Gdi_draw.h"
#include "platform/ui/Command_button.h"
#include "platform/ui/Picture_box.h"
#include "platform/vb/Vb_text.h"
#include "results/Form_properties.h"
#include "results/Frm_results.h"
#include "review/Field_time.h"
#include "review/Frm_kanot_2.h"
#include "review/Module_Vantorel_course.h"
#include "review/Module_Vantorel_overlay.h"
#include "review/Module_Vantorel_results.h"
#include "shell/Module_Vantorel.h"
#include "Review_fixture.h"
#include "shell/Non_dependant.h"

#include <QApplication>
#include <QWheelEvent>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHelpEvent>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QSlider>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace {

using namespace Module_Vantorel;

// ---- the time model: the worked values ----

TEST(Field_time, Worked_values_of_both_methods) {
    // Each row feeds Field_time::Compute once: the start and frame event counts, the start and
    // frame ticks, which clock to use, the field period in ms, whether the picture is interlaced
    // and which field (1 or 2) of the frame is shown; expected is the elapsed field time in ms and
    // shown its text.
    struct Row {
        const char* what;
        int32_t start_tick, tick, start_events, events;
        bool frame_count, interlaced;
        int16_t field;
        int32_t period, expected;
        const char* shown;
    } rows[] = {
        {"100 ms rounds to 80 (half to even)", 1000, 1100, 0, 0, false, true, 1, 40, 80, " 00:00,08"},
        {"140 ms rounds to 160", 1000, 1140, 0, 0, false, true, 1, 40, 160, " 00:00,16"},
        {"20 ms rounds to 0", 1000, 1020, 0, 0, false, true, 1, 40, 0, " 00:00,00"},
        {"60 ms rounds to 80", 1000, 1060, 0, 0, false, true, 1, 40, 80, " 00:00,08"},
        {"50 ms before the start is -40", 1000, 950, 0, 0, false, true, 1, 40, -40, "-00:00,04"},
        {"second field 20 ms later", 1000, 1140, 0, 0, false, true, 2, 40, 180, " 00:00,18"},
        {"second field of a frame before the start", 1000, 950, 0, 0, false, true, 2, 40, -20, "-00:00,02"},
        {"tick wrapped between start and frame", INT32_MAX - 39, INT32_MIN + 60, 0, 0, false, true, 1, 40, 80,
         " 00:00,08"},
        {"start tick negative, frame positive", -20, 80, 0, 0, false, true, 1, 40, 80, " 00:00,08"},
        {"25 events: 1000 ms", 0, 0, 500, 525, true, true, 1, 40, 1000, " 00:01,00"},
        {"25 events, second field: 1020 ms", 0, 0, 500, 525, true, true, 2, 40, 1020, " 00:01,02"},
        {"3 events before the start", 0, 0, 500, 497, true, true, 1, 40, -120, "-00:00,12"},
        {"frame count ignores the ticks", 1000, 99999, 10, 11, true, true, 1, 40, 40, " 00:00,04"},
        {"progressive: 25 events of 20 ms", 0, 0, 500, 525, true, false, 1, 20, 500, " 00:00,50"},
        {"progressive: no second field", 0, 0, 500, 525, true, false, 2, 20, 500, " 00:00,50"},
        {"progressive: ticks on its own 20 ms grid", 1000, 1100, 0, 0, false, false, 2, 20, 100, " 00:00,10"},
        {"progressive: 130 ms rounds to 120", 1000, 1130, 0, 0, false, false, 1, 20, 120, " 00:00,12"},
    };
    // Interlaced rows divide the tick difference by the 40 ms period and round half to even:
    // 100/40 = 2.5 gives 2, so 80; 140/40 = 3.5 gives 4, so 160; 20/40 = 0.5 gives 0; -50/40 =
    // -1.25 gives -1, so -40. Field 2 adds half a period to the rounded time: 160 becomes 180, -40
    // becomes -20.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // The tick difference is taken across the 32-bit wrap: INT32_MAX - 39 to INT32_MIN + 60 is
        // 39 + 1 + 60 = 100 ms, which rounds to 80. With frame_count set the ticks are ignored and
        // the time is the event difference times the period: 25 events give 1000 ms, -3 give -120.
        // Progressive rows use 20 ms, round 130/20 = 6.5 to 6, and field 2 adds nothing.
        const Field_time::Times t = Field_time::Compute({r.start_events, r.events, r.start_tick, r.tick}, r.frame_count,
                                                        r.period, r.interlaced, r.field);
        EXPECT_EQ(t.Elapsed_Field_mill, r.expected);
        // The text holds a sign place (a space or "-"), minutes, seconds and hundredths after a
        // comma, so 80 ms is " 00:00,08" and -20 ms is "-00:00,02".
        EXPECT_EQ(Non_dependant::Display_Mill_Time(t.Elapsed_Field_mill, false), r.shown);
        // Whichever clock is used, the rounding kept equals the rounded time less the unrounded
        // one, so each of the three values follows from the other two.
        EXPECT_EQ(t.Rounding_mill, t.Elapsed_Rounded_mill - t.Elapsed_mill);
    }
}

// 60000000 events times the 40 ms period is 2400000000, above INT32_MAX (2147483647); Compute must
// throw VbError instead of wrapping to a negative time.
TEST(Field_time, Beyond_32_bits_is_an_overflow) {
    // An event count whose times 40 passes 32 bits, and an event difference beyond them.
    EXPECT_THROW(Field_time::Compute({0, 60000000, 0, 0}, true, 40, true, 1), VbError);
    // From INT32_MIN to INT32_MAX events is a difference of 2^32 - 1, which no 32-bit count holds,
    // so this too is an overflow.
    EXPECT_THROW(Field_time::Compute({INT32_MIN, INT32_MAX, 0, 0}, true, 40, true, 1), VbError);
}

// ---- the window ----

class Review_fields : public Review_fixture {
protected:
    // Vantorel_Mode is a global the review window reads; each test here runs with it set, and
    // TearDown clears it so tests elsewhere see it off.
    void SetUp() override {
        Review_fixture::SetUp();
        Vantorel_Mode = true;
    }
    void TearDown() override {
        Vantorel_Mode = false;
        Review_fixture::TearDown();
    }

    // Every helper and test reaches the window through Frm_kanot_2::Instance(), so what a test
    // leaves in the window or in the globals it sets must be undone by hand, as TearDown and the
    // closing calls at the ends of tests do.
    Frm_kanot_2& Window() { return Frm_kanot_2::Instance(); }
    // A layout with no frames is given 36 regular frames from its own start tick and event count,
    // so this helper always writes a heat with frames; the heat with none in the bad-files test is
    // made with Make_Heat_File instead.
    std::string Heat(const std::string& name, Heat_layout layout = {}) {
        if (layout.frames.empty()) layout.frames = Regular_Frames(36, layout.start_tick, layout.start_events);
        const std::string path = heats + "/" + name;
        Write_Heat(path, layout);
        return path;
    }
    std::string Text(QLabel* label) { return label->text().toStdString(); }
    std::vector<std::string> Prompts() { return Test_dialogs::Instance().Shown_Prompts(); }
    // A key reaches the slider as a press followed by a release, the pair a real keystroke
    // delivers; sendEvent dispatches each at once, so no event loop run is needed before checking.
    void Press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(Window().Slider_play, &press);
        QKeyEvent release(QEvent::KeyRelease, key, modifiers);
        QApplication::sendEvent(Window().Slider_play, &release);
    }
    // Setting the value alone is not enough: Slider_play_Scroll is the handler that reads the new
    // value and redraws the field and its labels.
    void Show_Field(int32_t field) {
        Window().Set_Slider_Value(field);
        Window().Slider_play_Scroll();
    }
    // Shown with a file open: the opened heat's state.
    void Expect_Open(const std::string& path) {
        // Expected for the default layout: 36 frames give a slider from field 1 to 72, two fields
        // a frame, starting at field 1 with zero times; the header's goal line, three lane marks
        // and heat ID land in the globals and labels, and the heats folder is written to the ini's
        // last_dir.
        Frm_kanot_2& w = Window();
        EXPECT_TRUE(w.Replay_File.File_open());
        EXPECT_EQ(w.Current_File_Name, path);
        EXPECT_EQ(Text(w.Lbl_Frame_size), "440*1080");
        EXPECT_EQ(Text(w.Label_heatID), "K1 Final A");
        EXPECT_EQ(Text(w.Label_start_time), " 9:05:12,");
        EXPECT_EQ(w.Slider_play->minimum(), 1);
        EXPECT_EQ(w.Slider_play->maximum(), 72);
        EXPECT_EQ(w.Slider_play->value(), 1);
        EXPECT_EQ(Text(w.Lbl_frameno), "0001");
        EXPECT_EQ(Text(w.lbl_elapsed_time), " 00:00,00");
        EXPECT_EQ(Text(w.Lbl_delta_time), " 00:00,00");
        EXPECT_EQ(Run_Mode, 10);
        EXPECT_EQ(File_Goalline.x1, 200);
        EXPECT_EQ(File_Goalline.y2, 1070);
        EXPECT_EQ(Draw_Lane_Count, 3);
        ASSERT_EQ(Lane_Collection.size(), 3u);
        EXPECT_EQ(Lane_Collection[2].Y(), 300);
        EXPECT_EQ(Non_dependant::Read_Ini("Canoe", "last_dir", Ini_file_path, ""), heats);
        // The message reports.front() is streamed only when the expectation fails, that is when
        // reports holds something, so it never reads an empty vector.
        EXPECT_TRUE(reports.empty()) << reports.front();
    }
};

// One heat opened by each road the window offers, the Open dialog, the last captured file by menu
// and by call, a quoted command line, a drop and the recent-files menu, must reach the same state;
// only the first road shows a dialog, hence the single "Open" prompt.
TEST_F(Review_fields, Every_road_opens_the_heat_at_its_first_field) {
    const std::string path = Heat("heat1.kd3");
    Frm_kanot_2& w = Window();

    Test_dialogs::Instance().Answer_File(path);
    w.item_open_Click();
    Expect_Open(path);
    // The part before the slash drops out when the header's segment count cannot be read (see the
    // damaged-header test); after it comes the file's size in megabytes.
    EXPECT_EQ(Text(w.Lbl_filesize), "1/1.4 MB");

    w.item_close_Click();
    EXPECT_FALSE(w.Replay_File.File_open());
    EXPECT_EQ(w.Current_File_Name, "");
    Last_Captured_File = path;
    w.item_open_last_Click();
    Expect_Open(path);

    w.Open_last_File();
    Expect_Open(path);

    // The command line carries the path in double quotes, as an association passes a path that may
    // hold spaces; Start_Association must take them off before opening.
    w.Command_Line = "\"" + path + "\"";
    w.Start_Association();
    Expect_Open(path);

    w.item_close_Click();
    w.Form_OLEDragDrop({path});
    Expect_Open(path);

    w.item_close_Click();
    // After Update_Recent_Files, Capture_Folders[0] is the heats folder and the menu lists its one
    // heat, so only the first entry is visible.
    w.Update_Recent_Files();
    EXPECT_EQ(Capture_Folders[0], heats);
    EXPECT_EQ(w.item_Open_Newest[0].Caption(), "heat1.kd3");
    EXPECT_TRUE(w.item_Open_Newest[0].Visible());
    EXPECT_FALSE(w.item_Open_Newest[1].Visible());
    w.item_Open_Newest_Click(0);
    Expect_Open(path);
    EXPECT_EQ(Prompts(), std::vector<std::string>{"Open"});

    // The open file's property report.
    w.item_file_properties_Click();
    EXPECT_EQ(Form_properties::Instance().Label_filename->text().toStdString(), path);
    EXPECT_NE(Form_properties::Instance().Text_properties->toPlainText().toStdString().find("440*1080"),
              std::string::npos);
    Form_properties::Instance().Hide();

    // A size that rounds to whole megabytes is written as a whole number.
    Heat_layout two_megabytes;
    two_megabytes.buffer = 57306;  // 36 records of 57364 bytes after the header: 1.99997 MB
    const std::string two = Heat("two.kd3", two_megabytes);
    w.Handle_Open_File(two);
    // 1.99997 MB rounds to 2 and is written without a decimal part.
    EXPECT_EQ(Text(w.Lbl_filesize), "1/2 MB");
    // A heat past 2 GiB (a sparse tail here) has its size too, without an overflow at every opening.
    w.item_close_Click();
    // 3LL << 30 is 3 GiB, 3072 MB, beyond INT32_MAX bytes; resize_file extends the file with a
    // sparse tail, so the test needs no such space on disk.
    std::filesystem::resize_file(two, 3LL << 30);
    // With Is_Compiled set, errors go to the error reporter instead of being thrown (the overflow
    // test shows both ways), so reports staying empty proves the size was worked out without an
    // overflow.
    Is_Compiled = true;
    w.Handle_Open_File(two);
    Is_Compiled = false;
    EXPECT_EQ(Text(w.Lbl_filesize), "1/3072 MB");
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Review_fields, A_long_heat_ID_shows_whole_in_the_review_and_results_windows) {
    Frm_kanot_2& w = Window();
    int n = 0;
    // Three IDs of growing length, each opened as its own heat so both labels are filled again for
    // each.
    for (const std::string id : {"K1 Final A", "K1 Men 500 m Final A", "K4 Women U23 1000 m Final A, lanes 1-9"}) {
        SCOPED_TRACE(id);
        Heat_layout layout;
        layout.heat_id = id;
        w.Handle_Open_File(Heat("id" + std::to_string(++n) + ".kd3", layout));
        // Layout and word wrap are settled in the event loop, so the labels' rects are final only
        // after processEvents.
        QApplication::processEvents();
        for (QLabel* label : {w.Label_heatID, Frm_results::Instance().Lbl_heat}) {
            EXPECT_EQ(label->text().toStdString(), id);
            const QRect room = label->contentsRect();
            // The text's box when wrapped within the label's width, with 100000 pixels of room
            // below, must fit the label's contents rect both ways; a failure names the label and
            // its point size.
            const QRect text = QFontMetrics(label->font()).boundingRect(QRect(0, 0, room.width(), 100000),
                                                                        Qt::TextWordWrap, label->text());
            EXPECT_LE(text.width(), room.width());
            EXPECT_LE(text.height(), room.height()) << label->objectName().toStdString() << " " << label->font().pointSize();
        }
    }
}

// A label shows its text as written when it looks the same as told outright that its text is plain.
bool Shows_As_Written(QLabel& label) {
    // Grabbing renders the label as it stands; rendered again with PlainText it must give equal
    // pixels, so any markup taken as formatting shows as a difference. The old format is put back
    // before returning, so the check leaves the label as it found it.
    const QImage shown = label.grab().toImage();
    const Qt::TextFormat format = label.textFormat();
    label.setTextFormat(Qt::PlainText);
    const QImage plain = label.grab().toImage();
    label.setTextFormat(format);
    return shown == plain;
}

// The operator's texts hold what the operator typed, markup or not: "<B>" is no bold and "<A>" stays.
TEST_F(Review_fields, Event_name_heat_ID_and_file_name_show_as_written) {
    // Markup in the file name, the heat ID and the event name; "<A>" has no closing tag, so a
    // label that drops unknown tags would lose it.
    const std::string path = heats + "/<B>heat <A>.kd3";
    Heat_layout layout;
    layout.heat_id = "<B>K1</B> <A>Final";
    layout.frames = Regular_Frames(4, layout.start_tick, layout.start_events);
    Write_Heat(path, layout);
    {
        // The event name is written into the heat through the store before the window opens it, so
        // the window has to read it from the file.
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        store.Event_name("<B>Regatta <A>2026");
        store.Close_File();
    }
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    // The window is shown and the events processed so the results window appears with it and
    // tooltips can be raised; Hide at the end undoes that.
    w.Show();
    QApplication::processEvents();
    Frm_results& results = Frm_results::Instance();
    ASSERT_TRUE(results.isVisible());
    w.item_file_properties_Click();
    QApplication::processEvents();
    // Each label's expected text and tooltip: the heat ID label's tip is the file's path, the
    // results window's labels repeat their own text, and the properties' file name has no tip, so
    // its tooltip check is skipped.
    struct Shown {
        QLabel* label;
        std::string text, tip;
    } shown[] = {
        {w.Label_heatID, layout.heat_id, path},
        {results.Lbl_heat, layout.heat_id, layout.heat_id},
        {results.lbl_event_name, "<B>Regatta <A>2026", "<B>Regatta <A>2026"},
        {Form_properties::Instance().Label_filename, path, ""},
    };
    for (const Shown& s : shown) {
        SCOPED_TRACE(s.text);
        EXPECT_EQ(s.label->text().toStdString(), s.text);
        EXPECT_TRUE(Shows_As_Written(*s.label));
        EXPECT_EQ(s.label->toolTip().toStdString(), s.tip);
        if (s.tip.empty()) continue;
        // A ToolTip help event at (2, 2) of the label makes Qt raise its tip window; the test
        // finds it among the visible top-level widgets by Qt's class name QTipLabel and checks
        // that it too renders as plain text.
        const QPoint at(2, 2);
        QHelpEvent help(QEvent::ToolTip, at, s.label->mapToGlobal(at));
        QApplication::sendEvent(s.label, &help);
        QLabel* tip = nullptr;
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->inherits("QTipLabel") && window->isVisible()) tip = static_cast<QLabel*>(window);
        ASSERT_NE(tip, nullptr);
        EXPECT_EQ(tip->text().toStdString(), s.tip);
        EXPECT_TRUE(Shows_As_Written(*tip));
    }
    Form_properties::Instance().Hide();
    w.Hide();
}

// A 160 by 96 picture lets the layout shrink; the bottom edge of each of the time and options
// frames, mapped into the window's coordinates, must not pass the window's height.
TEST_F(Review_fields, A_small_picture_keeps_every_control_in_the_window) {
    Frm_kanot_2& w = Window();
    Heat_layout layout;
    layout.width = 160;
    layout.height = 96;
    w.Handle_Open_File(Heat("small.kd3", layout));
    QApplication::processEvents();
    for (QWidget* control : {static_cast<QWidget*>(w.Frm_time), static_cast<QWidget*>(w.Frm_options)}) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_LE(control->mapTo(&w, QPoint(0, control->height())).y(), w.height());
    }
}

// The dialog's start folder follows last_dir: empty gives "N/A", a folder that no longer exists is
// still offered as written, and an existing one is used. Capture_Folders[0] points elsewhere to
// show it is not the start; it is cleared at the end since it is a global other tests read.
TEST_F(Review_fields, The_Open_dialog_starts_in_the_folder_last_opened_from) {
    Frm_kanot_2& w = Window();
    const std::string captures = Test_folder() + "/captures";
    std::filesystem::create_directories(captures);
    Capture_Folders[0] = captures;
    struct {
        std::string last_dir, start;
    } cases[] = {{"", "N/A"}, {heats + "/gone", heats + "/gone"}, {heats, heats}};
    for (const auto& c : cases) {
        Non_dependant::Write_Ini("Canoe", "last_dir", c.last_dir, Ini_file_path);
        // Reset drops the dialogs and prompts recorded by the case before, so each case sees
        // exactly one dialog; answering no file makes the dialog cancel.
        Test_dialogs::Instance().Reset();
        Test_dialogs::Instance().Answer_File(std::nullopt);
        w.item_open_Click();
        ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
        EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].start_folder, c.start) << c.last_dir;
    }
    Capture_Folders[0].clear();
}

// Each road that finds nothing leaves a prompt, checked in order at the end; each Answer(ui::vbOK)
// queues the OK that closes the next message box.
TEST_F(Review_fields, Roads_that_find_nothing_to_open) {
    Frm_kanot_2& w = Window();
    Test_dialogs::Instance().Answer_File(std::nullopt);
    w.item_open_Click();
    EXPECT_FALSE(w.Replay_File.File_open());

    // "N/A" as the last captured file means none was stored: a message instead of opening
    // anything.
    Last_Captured_File = "N/A";
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.item_open_last_Click();
    // An empty one (the ini's value written empty) opens as "" does: with the open dialog.
    Last_Captured_File = "";
    Test_dialogs::Instance().Answer_File(std::nullopt);
    w.item_open_last_Click();

    // A last heat of 1048575 bytes is empty.
    Last_Captured_File = heats + "/short.kd3";
    {
        // The temporary stream is closed at the end of its statement, so all 1048575 bytes are on
        // disk before Open_last_File looks at the file.
        std::ofstream(Last_Captured_File, std::ios::binary) << std::string(1048575, 'x');
    }
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.Open_last_File();

    Test_dialogs::Instance().Answer(ui::vbOK);
    // A missing file still becomes Current_File_Name; its prompt gives the path after "\r\n".
    w.Handle_Open_File(heats + "/missing.kd3");
    EXPECT_EQ(w.Current_File_Name, heats + "/missing.kd3");

    // With last_dir naming a folder that does not exist, the recent list's first entry reads "[no
    // files]", and clicking it tries heats/none/[no files] like any other entry.
    Non_dependant::Write_Ini("Canoe", "last_dir", heats + "/none", Ini_file_path);
    w.Update_Recent_Files();
    EXPECT_EQ(w.item_Open_Newest[0].Caption(), "[no files]");
    // The entry opens what its caption names, as every entry does.
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.item_Open_Newest_Click(0);

    Test_dialogs::Instance().Answer(ui::vbOK);
    // With nothing open the properties item only prompts "No file open!".
    w.item_file_properties_Click();
    EXPECT_EQ(Prompts(), (std::vector<std::string>{"Open", "Sorry, no last capture info stored!", "Open", "Empty file!",
                                                   "File does not exist!\r\n" + heats + "/missing.kd3",
                                                   "File does not exist!\r\n" + heats + "/none/[no files]",
                                                   "No file open!"}));
}

// Bad files: a text file, a copy cut inside its header, one with its header markup broken, one
// lacking the frame count element, and a heat with no frames. Each must be refused without a byte
// changed and must leave the window able to open a good heat.
TEST_F(Review_fields, Bad_files_are_refused_or_open_read_only_and_keep_their_bytes) {
    Frm_kanot_2& w = Window();
    const std::string good = Heat("good.kd3");
    const std::string text = heats + "/text.kd3";
    std::ofstream(text) << "this is no capture file\n";
    const std::string truncated = heats + "/truncated.kd3";
    std::filesystem::copy_file(good, truncated);
    std::filesystem::resize_file(truncated, 20000);  // inside the header record
    const std::string garbled = heats + "/garbled.kd3";
    std::filesystem::copy_file(good, garbled);
    {
        // The stream is opened, the whole file read, and the first 32000 bytes written back in
        // place, so the file keeps its length and its records.
        std::fstream f(garbled, std::ios::in | std::ios::out | std::ios::binary);
        std::vector<uint8_t> bytes = File_Bytes(garbled);
        // The header text's markup broken: every "<" becomes "{".
        for (size_t i = 0; i < 32000 && i < bytes.size(); ++i)
            if (bytes[i] == '<') bytes[i] = '{';
        f.write(reinterpret_cast<const char*>(bytes.data()), 32000);
    }
    Check_Again(garbled);
    const std::string missing_element = heats + "/missing_element.kd3";
    std::filesystem::copy_file(good, missing_element);
    {
        // A well-formed header that lacks the frame count.
        std::vector<uint8_t> bytes = File_Bytes(missing_element);
        std::string head(bytes.begin(), bytes.begin() + 32000);
        for (const std::string tag : {"<num_frames>", "</num_frames>"}) {
            const size_t at = head.find(tag);
            // Index tag.size() - 2 is the 's' of "num_frames" in both tags; making it 'z' renames
            // the opening and closing tag alike, so the header stays well-formed and only lacks
            // the element.
            head[at + tag.size() - 2] = 'z';
        }
        std::fstream f(missing_element, std::ios::in | std::ios::out | std::ios::binary);
        f.write(head.data(), 32000);
    }
    Check_Again(missing_element);
    Heat_layout none;
    none.frames.clear();
    const std::string empty = heats + "/empty.kd3";
    {
        cls_VideoFile_handler store;
        // Make_Heat_File writes a 440 by 1080 heat with its header and no frame records.
        Make_Heat_File(store, empty, 440, 1080, 40000);
    }

    // boxes is the count of OKs queued before opening, one per message box the case raises.
    struct Case {
        std::string path;
        std::string message;
        int boxes;  // the header's own parse message comes first outside the built program
    } cases[] = {{text, "Not a valid vantOrel file!", 1},
                 {truncated, "Not a valid vantOrel file!", 1},
                 {garbled, "Not a valid vantOrel file!", 2},
                 // A damaged header is one plain message, never an error report; the event log says why.
                 {missing_element, "Not a valid vantOrel file!", 1},
                 {empty, empty + "\r\nNo video frames in this file!", 1}};
    Frm_results& results = Frm_results::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        const std::vector<uint8_t> before = File_Bytes(c.path);
        // Refused after a heat was shown: nothing of that heat stays shown, nor a size or a caption
        // naming the refused file; its name is kept.
        w.Handle_Open_File(good);
        // Preconditions: the good heat is open and the results window holds its start time, so the
        // clearing checked below is real.
        ASSERT_TRUE(w.Replay_File.File_open());
        ASSERT_NE(results.orig_Start_Local_Time, 0);
        for (int i = 0; i < c.boxes; ++i) Test_dialogs::Instance().Answer(ui::vbOK);
        reports.clear();
        w.Handle_Open_File(c.path);
        EXPECT_EQ(Last(Prompts()), c.message);
        EXPECT_TRUE(reports.empty()) << reports.front();
        EXPECT_FALSE(w.Replay_File.File_open());
        EXPECT_EQ(w.Current_File_Name, c.path);
        // The caption keeps only its fixed text, with no file name after it.
        EXPECT_EQ(w.Caption(), "Vantorel Video Replay ");
        for (QLabel* label : {w.Label_heatID, w.Label_start_time, w.Lbl_Frame_size, w.Lbl_filesize, w.Lbl_frameno,
                              w.lbl_elapsed_time, results.Lbl_heat})
            EXPECT_EQ(Text(label), "") << label->objectName().toStdString();
        EXPECT_EQ(results.orig_Start_Local_Time, 0);
        EXPECT_EQ(Text(&results.Lbl_hms(0)), "00");
        // The file is compared byte for byte with its copy taken before the attempt: a refusal
        // writes nothing.
        EXPECT_EQ(File_Bytes(c.path), before);
        // The window stays usable: the good heat opens after it.
        reports.clear();
        w.Handle_Open_File(good);
        EXPECT_TRUE(w.Replay_File.File_open());
        w.item_close_Click();
    }

    // A read-only heat opens, steps and closes without a byte written.
    std::filesystem::permissions(good, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    const std::vector<uint8_t> before = File_Bytes(good);
    reports.clear();
    w.Handle_Open_File(good);
    EXPECT_TRUE(w.Replay_File.File_open());
    EXPECT_TRUE(w.Replay_File.Read_only());
    Press(Qt::Key_Right);
    EXPECT_EQ(Text(w.Lbl_frameno), "0002");
    w.item_close_Click();
    EXPECT_EQ(File_Bytes(good), before);
    EXPECT_TRUE(reports.empty());
}

// Field 2n-1 shows frame n's first field and 2n its second, 20 ms later. Field 5 is frame 3: 140
// ms rounds to 160 by ticks, while 3 events give 120 by count. Field 7 is frame 4: -50 rounds to
// -40, as -1 event does. Field 9 is frame 5: 1003/40 = 25.075 rounds to 25, 1000 ms, the same as
// 25 events.
TEST_F(Review_fields, Field_times_by_time_stamp_and_by_frame_count) {
    Heat_layout layout;
    // Frame 1 at the start; frame 2 100 ms later, frame 3 140 ms, frame 4 50 ms before the start, frame 5
    // 25 events and 1003 ms after it.
    layout.frames = {{layout.start_tick, layout.start_events},
                   {layout.start_tick + 100, layout.start_events + 2},
                   {layout.start_tick + 140, layout.start_events + 3},
                   {layout.start_tick - 50, layout.start_events - 1},
                   {layout.start_tick + 1003, layout.start_events + 25}};
    const std::string path = Heat("times.kd3", layout);
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    struct Row {
        int32_t field;
        const char* timestamp;
        const char* framecount;
    } rows[] = {{1, " 00:00,00", " 00:00,00"}, {2, " 00:00,02", " 00:00,02"}, {3, " 00:00,08", " 00:00,08"},
                {4, " 00:00,10", " 00:00,10"}, {5, " 00:00,16", " 00:00,12"}, {7, "-00:00,04", "-00:00,04"},
                {8, "-00:00,02", "-00:00,02"}, {9, " 00:01,00", " 00:01,00"}, {10, " 00:01,02", " 00:01,02"}};
    for (bool frame_count : {false, true}) {
        // The timing mode is chosen through the window's own setters, then every row is shown
        // again under it.
        if (frame_count) w.Set_Timing_Framecount();
        else w.Set_Timing_Frametimestamp();
        for (const Row& r : rows) {
            SCOPED_TRACE(r.field);
            Show_Field(r.field);
            EXPECT_EQ(Text(w.Lbl_frameno), vb::Format(r.field, "0000"));
            EXPECT_EQ(Text(w.lbl_elapsed_time), frame_count ? r.framecount : r.timestamp);
            // The window counts each field's time as known, negative times included.
            EXPECT_TRUE(w.Shown_Field_Time_Known);
        }
    }
    // The delta label counts from the field its zero was taken at; before it, "---".
    Show_Field(9);
    // Clicking the delta label takes the shown field's time, 1000 ms at field 9, as its zero;
    // field 10 is 20 ms past it; field 3 lies before the zero and shows "---" instead of a
    // negative delta.
    w.Lbl_delta_time_Click();
    EXPECT_EQ(Text(w.Lbl_delta_time), " 00:00,00");
    Show_Field(10);
    EXPECT_EQ(Text(w.Lbl_delta_time), " 00:00,02");
    Show_Field(3);
    EXPECT_EQ(Text(w.Lbl_delta_time), "---");
    // Still in frame-count mode, field 3 is frame 2 with 2 events: 2 x 40 = 80 ms, and the rounded
    // time is the same.
    EXPECT_EQ(w.Get_Elapsed_HDMI_events_mill(), 80);
    EXPECT_EQ(w.Get_Elapsed_Rounded_mill(), 80);
    EXPECT_TRUE(reports.empty());
}

// Three progressive frames give six slider fields, two per frame, but both fields of a frame share
// its time: frame 3 at 41 ms gives 41/20 = 2.05, rounded to 2, so 40 ms, as its 2 events x 20 ms
// do.
TEST_F(Review_fields, Progressive_frame_is_whole_for_both_of_its_fields) {
    Heat_layout layout;
    layout.interlaced = false;
    layout.frames = {{layout.start_tick, layout.start_events}, {layout.start_tick + 20, layout.start_events + 1},
                   {layout.start_tick + 41, layout.start_events + 2}};
    const std::string path = Heat("progressive.kd3", layout);
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    EXPECT_EQ(w.Slider_play->maximum(), 6);
    struct Row {
        int32_t field;
        const char* time;
    } rows[] = {{1, " 00:00,00"}, {2, " 00:00,00"}, {3, " 00:00,02"}, {4, " 00:00,02"}, {5, " 00:00,04"}, {6, " 00:00,04"}};
    for (bool frame_count : {false, true}) {
        if (frame_count) w.Set_Timing_Framecount();
        else w.Set_Timing_Frametimestamp();
        for (const Row& r : rows) {
            SCOPED_TRACE(r.field);
            Show_Field(r.field);
            EXPECT_EQ(Text(w.lbl_elapsed_time), r.time);
        }
    }
    // Field 2 shows every line of frame 1, not every other line.
    Show_Field(2);
    // Comparing the field image with the frame image over BytesPerScanLine x Height bytes shows
    // that field 2 holds the whole frame.
    const cDIBSection& field = w.Replay_File.Field_Image();
    const cDIBSection& frame = w.Replay_File.Frame_Image();
    EXPECT_EQ(std::memcmp(field.DIBSectionBitsPtr(), frame.DIBSectionBitsPtr(),
                          static_cast<size_t>(frame.BytesPerScanLine()) * frame.Height()),
              0);
}

// The default frames are 40 ms apart, so key 3 at field 3, frame 2's first field, gives lane 3 the
// result 40.
TEST_F(Review_fields, A_field_that_cannot_be_read_has_no_time_and_takes_no_result) {
    const std::string path = Heat("cut.kd3");
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    Show_Field(3);
    Press(Qt::Key_3);
    EXPECT_EQ(w.Replay_File.Heat_time(1, 3), 40);
    // The last frames cut off the file behind the window's back.
    std::filesystem::resize_file(path, std::filesystem::file_size(path) - 3 * 40058);
    Show_Field(71);
    EXPECT_EQ(Text(w.Lbl_frameno), "0071");
    // The unreadable field keeps its number, but its time labels go empty and the window marks its
    // time as unknown.
    EXPECT_EQ(Text(w.lbl_elapsed_time), "");
    EXPECT_EQ(Text(w.Lbl_delta_time), "");
    EXPECT_FALSE(w.Shown_Field_Time_Known);
    // The file's bytes are taken before the key, so the comparison shows the key wrote nothing;
    // lane 2 reads 999999999, the time the overlay test draws in the no-result colour.
    const std::vector<uint8_t> header = File_Bytes(path);
    Press(Qt::Key_2);
    EXPECT_EQ(w.Replay_File.Heat_time(1, 2), 999999999);
    EXPECT_EQ(File_Bytes(path), header);
    // The key is dropped without a message box.
    EXPECT_TRUE(Prompts().empty());
    // A readable field has its time again.
    Show_Field(5);
    EXPECT_EQ(Text(w.lbl_elapsed_time), " 00:00,08");
}

// The default heat has 36 frames: End goes to field 72, and Left from there to 71, frame 36's
// first field, 35 x 40 = 1400 ms, " 00:01,40".
TEST_F(Review_fields, Keys_and_wheel_step_the_slider) {
    const std::string path = Heat("keys.kd3");
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    Press(Qt::Key_Right);
    EXPECT_EQ(w.Slider_play->value(), 2);
    EXPECT_EQ(Text(w.Lbl_frameno), "0002");
    EXPECT_EQ(Text(w.lbl_elapsed_time), " 00:00,02");
    Press(Qt::Key_End);
    EXPECT_EQ(Text(w.Lbl_frameno), "0072");
    Press(Qt::Key_Left);
    EXPECT_EQ(Text(w.Lbl_frameno), "0071");
    EXPECT_EQ(Text(w.lbl_elapsed_time), " 00:01,40");
    // The minus and plus keys and letters do nothing; digits give results (tested with the results).
    Press(Qt::Key_Minus);
    Press(Qt::Key_A);
    EXPECT_EQ(w.Slider_play->value(), 71);
    // The wheel towards the user steps forward, away back.
    w.Slider_play->setFocus();
    w.Show();
    QApplication::processEvents();
    w.Slider_play->setFocus();
    int32_t keys = 0, x = 0, y = 0;
    int32_t towards = -120, away = 120;
    // The wheel checks run only when the shown window actually gave the slider focus.
    if (w.focusWidget() == w.Slider_play) {
        // The handled wheel goes by the delta's sign: +120 (away) steps back to 70, -120 (towards)
        // forward to 71; keys and position are all zero.
        w.MouseWheel(keys, away, x, y);
        EXPECT_EQ(Text(w.Lbl_frameno), "0070");
        w.MouseWheel(keys, towards, x, y);
        EXPECT_EQ(Text(w.Lbl_frameno), "0071");
    }
    // Stepping past the last field stays on it.
    Show_Field(72);
    // Stepping forward at the last field leaves the slider there.
    w.item_step_forward_Click();
    EXPECT_EQ(w.Slider_play->value(), 72);
    w.Hide();
}

// Without "Handle Mouse wheel events" the slider's own wheel moves as the handled one does: a notch one
// field, toward the user forward, with keys held too; finer wheels once their turn makes a notch.
TEST_F(Review_fields, The_wheel_over_the_slider_moves_one_field_a_notch) {
    // The handled-wheel menu item must be off so the slider's own wheel handling runs; each
    // QWheelEvent carries its turn as the angle delta's y and is sent straight to the slider.
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(Heat("wheel.kd3"));
    ASSERT_FALSE(w.item_handle_mousewheel.Checked());
    Show_Field(10);
    struct Turn {
        int delta;
        Qt::KeyboardModifiers keys;
        const char* field;
    } turns[] = {
        {-120, Qt::NoModifier, "0011"},      {-120, Qt::NoModifier, "0012"},     {120, Qt::NoModifier, "0011"},
        {-120, Qt::ControlModifier, "0012"}, {120, Qt::ShiftModifier, "0011"},   {-360, Qt::NoModifier, "0014"},
        {-60, Qt::NoModifier, "0014"},       {-60, Qt::NoModifier, "0015"},      {60, Qt::NoModifier, "0015"},
        {-60, Qt::NoModifier, "0015"},       {-60, Qt::NoModifier, "0016"},      {0, Qt::NoModifier, "0016"},
    };
    // Trace: 10 to 11 to 12 by -120 each, back to 11 by +120; with Control or Shift held it still
    // moves one field; -360 is three notches, 11 to 14; two -60 turns make one notch, 14 to 15;
    // then +60, -60, -60 end on 16; a zero turn moves nothing.
    for (const Turn& t : turns) {
        QWheelEvent e(QPointF(5, 5), w.Slider_play->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, t.delta),
                      Qt::NoButton, t.keys, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w.Slider_play, &e);
        EXPECT_EQ(Text(w.Lbl_frameno), t.field) << t.delta;
    }
    // At field 72 a forward notch stays on the last field.
    Show_Field(72);
    QWheelEvent past(QPointF(5, 5), w.Slider_play->mapToGlobal(QPointF(5, 5)), QPoint(), QPoint(0, -120), Qt::NoButton,
                     Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(w.Slider_play, &past);
    EXPECT_EQ(Text(w.Lbl_frameno), "0072");
}

// 17000 frames of 16 by 8 pixels keep the file small and give 34000 fields. Field 33999 is frame
// 17000's first field, 16999 x 40 = 679960 ms, shown as 11:19,96; the frame label widens to five
// digits.
TEST_F(Review_fields, More_than_16383_frames_open_and_navigate) {
    Heat_layout layout;
    layout.width = 16;
    layout.height = 8;
    layout.buffer = 1000;
    layout.frames = Regular_Frames(17000, layout.start_tick, layout.start_events);
    const std::string path = Heat("long.kd3", layout);
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    EXPECT_EQ(w.Slider_play->maximum(), 34000);
    Show_Field(33999);
    EXPECT_EQ(Text(w.Lbl_frameno), "33999");
    EXPECT_EQ(w.Replay_File.KD3_Displayed_Frame(), 17000);
    EXPECT_EQ(Text(w.lbl_elapsed_time), " 11:19,96");
    EXPECT_TRUE(reports.empty());
}

// Frame 2's event count, 60000000, makes its frame-count time overflow 32 bits; frame 3's count of
// 2 does not.
TEST_F(Review_fields, A_time_beyond_32_bits_keeps_the_labels_and_the_next_field_draws) {
    Heat_layout layout;
    layout.start_events = 0;
    layout.frames = {{layout.start_tick, 0}, {layout.start_tick + 40, 60000000}, {layout.start_tick + 80, 2}};
    const std::string path = Heat("overflow.kd3", layout);
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    w.Set_Timing_Framecount();
    Show_Field(2);
    // Field 2 is frame 1's second field, 20 ms, before the overflowing frame.
    EXPECT_EQ(Text(w.lbl_elapsed_time), " 00:00,02");
    // In the built program the error is reported and the labels keep their texts.
    Is_Compiled = true;
    Show_Field(3);
    Is_Compiled = false;
    EXPECT_EQ(Text(w.Lbl_frameno), "0003");
    EXPECT_EQ(Text(w.lbl_elapsed_time), " 00:00,02");
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("Update_frame_time of Form frm_kanot_2: 6", 0), 0u) << reports[0];
    // Outside it the error reaches the caller, and the hub is not left busy.
    EXPECT_THROW(Show_Field(4), VbError);
    Show_Field(5);
    EXPECT_EQ(Text(w.Lbl_frameno), "0005");
    EXPECT_EQ(Text(w.lbl_elapsed_time), " 00:00,08");
}

// Zoom stays off without a heat open. With a 220 by 540 picture at a view scale of 0.5, a move to
// (20, 30) draws the frame; the pixels checked lie on its left edge at x 20, its right edge at 20
// + 110 = 130 and its bottom at 30 + 77 = 107.
TEST_F(Review_fields, The_magnifier_needs_a_file_and_draws_its_frame) {
    Frm_kanot_2& w = Window();
    w.item_zoom.Click();
    EXPECT_FALSE(w.Zoom_Mode);
    EXPECT_FALSE(w.item_zoom.Checked());
    w.Handle_Open_File(Heat("zoom.kd3"));
    w.Picture_large->resize(220, 540);
    w.View_Scale = 0.5f;
    w.item_zoom.Click();
    EXPECT_TRUE(w.Zoom_Mode);
    w.Picture_large_MouseMove(1, 0, 20, 30);
    // The yellow frame round the magnified part: 110 wide, 77 high, from (20, 30).
    gdi::Device_context* dc = w.Picture_large->hDC();
    EXPECT_EQ(gdi::GetPixel(dc, 20, 60), 0x10FFFFu);
    EXPECT_EQ(gdi::GetPixel(dc, 130, 60), 0x10FFFFu);
    EXPECT_EQ(gdi::GetPixel(dc, 60, 107), 0x10FFFFu);
    w.item_zoom.Click();
    EXPECT_FALSE(w.Zoom_Mode);
    // Opening a heat turns the magnifier off.
    w.item_zoom.Click();
    // Zoom was turned on with a heat open; opening another turns it off and unchecks the menu
    // item.
    w.Handle_Open_File(Heat("zoom2.kd3"));
    EXPECT_FALSE(w.Zoom_Mode);
    EXPECT_FALSE(w.item_zoom.Checked());
}

// An empty answer to the rename prompt keeps the heat open under its old path and the file where
// it was.
TEST_F(Review_fields, Rename_appends_the_suffix_and_an_empty_answer_keeps_the_file) {
    const std::string path = Heat("rename.kd3");
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    // The heat stays open under its old name when it keeps it, under the new one when it moves.
    Test_dialogs::Instance().Answer_Input("");
    w.item_rename_file_Click();
    EXPECT_TRUE(w.Replay_File.File_open());
    EXPECT_EQ(w.Replay_File.File_name(), path);
    EXPECT_TRUE(std::filesystem::exists(path));
    Test_dialogs::Instance().Answer_Input(heats + "/heat7");
    // The new name survives a power cut: the folder is synced once it holds it.
    std::vector<std::string> synced;
    // The hook records, at each folder sync, whether the new name exists yet; exactly one sync of
    // the heats folder, after the rename, is expected. It is cleared right after the rename so it
    // records nothing else.
    fs::Set_Folder_Sync_Hook([&](const std::string& folder) {
        synced.push_back(folder + (std::filesystem::exists(heats + "/heat7.kd3") ? ": renamed" : ": not yet"));
        return 0;
    });
    w.item_rename_file_Click();
    fs::Set_Folder_Sync_Hook(nullptr);
    EXPECT_EQ(synced, std::vector<std::string>{heats + ": renamed"});
    EXPECT_FALSE(std::filesystem::exists(path));
    ASSERT_TRUE(std::filesystem::exists(heats + "/heat7.kd3"));
    EXPECT_TRUE(w.Replay_File.File_open());
    EXPECT_EQ(w.Replay_File.File_name(), heats + "/heat7.kd3");
    EXPECT_EQ(w.Caption(), "Vantorel Video Replay heat7.kd3");
    // It takes keys: the shown field's time goes into the renamed file.
    w.Set_Slider_Value(51);
    w.Slider_play_Scroll();
    QKeyEvent press(QEvent::KeyPress, Qt::Key_2, Qt::NoModifier);
    QApplication::sendEvent(w.Slider_play, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_2, Qt::NoModifier);
    QApplication::sendEvent(w.Slider_play, &release);
    EXPECT_EQ(Text(&Frm_results::Instance().Lbl_result_lane(0)), "2");
    w.Close_File();
    {
        cls_VideoFile_handler store;
        store.File_name(heats + "/heat7.kd3");
        store.Open_RGB_File();
        EXPECT_GT(store.Heat_result(1, 2), 0);
        EXPECT_LT(store.Heat_result(1, 2), First_Code);
    }
    Test_dialogs::Instance().Answer_Input(heats + "/heat8");
    // rename_file takes the path directly; an answer without a suffix gets ".kd3" appended.
    w.rename_file(heats + "/heat7.kd3");
    EXPECT_TRUE(std::filesystem::exists(heats + "/heat8.kd3"));
    // A "." in a folder's name is no suffix of the file.
    const std::string dotted = heats + "/race.2026";
    std::filesystem::create_directory(dotted);
    Test_dialogs::Instance().Answer_Input(dotted + "/heat9");
    w.rename_file(heats + "/heat8.kd3");
    // heat9 inside race.2026 still gains ".kd3": the folder's dot is not taken as the file's
    // suffix.
    EXPECT_TRUE(std::filesystem::exists(dotted + "/heat9.kd3"));
    Test_dialogs::Instance().Answer_Input(heats + "/heat8");
    w.rename_file(dotted + "/heat9.kd3");
    ASSERT_TRUE(std::filesystem::exists(heats + "/heat8.kd3"));
    // An existing name is not overwritten.
    const std::string other = Heat("other.kd3");
    // The answer names an existing file with its suffix; in the built program the refusal comes as
    // one report from rename_file, number 58, and the source file stays.
    Test_dialogs::Instance().Answer_Input(heats + "/heat8.kd3");
    Is_Compiled = true;
    w.rename_file(other);
    Is_Compiled = false;
    EXPECT_TRUE(std::filesystem::exists(other));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_EQ(reports[0].rfind("rename_file of Form frm_kanot_2: 58", 0), 0u) << reports[0];
}

// 12 frames give 24 fields. Play runs on a timer; Cmd_play is disabled while it plays and enabled
// again at the end. The last field, frame 12's second, is 11 x 40 + 20 = 460 ms, " 00:00,46".
TEST_F(Review_fields, Playback_runs_on_its_timer_to_the_last_frame) {
    Heat_layout layout;
    layout.frames = Regular_Frames(12, layout.start_tick, layout.start_events);
    const std::string path = Heat("play.kd3", layout);
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    const int32_t start = Non_dependant::Get_Mill_Time();
    w.Cmd_play_Click();
    EXPECT_TRUE(w.Playing());
    EXPECT_FALSE(w.Cmd_play->isEnabled());
    Wait_For([&] { return !w.Playing(); });
    EXPECT_FALSE(w.Playing());
    EXPECT_TRUE(w.Cmd_play->isEnabled());
    EXPECT_EQ(w.Slider_play->value(), 24);
    EXPECT_EQ(Text(w.Lbl_frameno), "0024");
    EXPECT_EQ(Text(w.lbl_elapsed_time), " 00:00,46");
    // Paced on 40 ms a frame: the eleventh frame waits until 440 ms after the start.
    EXPECT_GE(Non_dependant::Get_Mill_Time() - start, 440);
}

// The times climb through -80, -40, 0, 40, 9960, 10000, 3599960, 3600000 and 3600040 ms; frame 10
// repeats 3600040, so play stops at slider value 20, frame 10's second field, before 22.
TEST_F(Review_fields, Playback_timing_check_compares_numbers) {
    Heat_layout layout;
    // Each step below goes on in time, and each is one a comparison of the times' texts takes as going
    // back: -0.04 s after -0.08 s, 0 after a negative time, 10 s after 9.96 s, and the hour after
    // 59:59.96. Then frame 10 is captured no later than frame 9, where the check stops.
    layout.frames = {{layout.start_tick - 80, 0},      {layout.start_tick - 40, 0},      {layout.start_tick, 0},
                   {layout.start_tick + 40, 0},      {layout.start_tick + 9960, 0},    {layout.start_tick + 10000, 0},
                   {layout.start_tick + 3599960, 0}, {layout.start_tick + 3600000, 0}, {layout.start_tick + 3600040, 0},
                   {layout.start_tick + 3600040, 0}, {layout.start_tick + 3600080, 0}};
    const std::string path = Heat("timing.kd3", layout);
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    w.Check_Timing = true;
    w.Cmd_play_Click();
    Wait_For([&] { return !w.Playing(); });
    EXPECT_EQ(w.Slider_play->value(), 20);
    EXPECT_TRUE(w.Cmd_play->isEnabled());
    w.Check_Timing = false;
}

// After a close the slider is back at 1 and Show_Field no longer changes the frame label; with
// Capture_Running set the label stays at 0001 even with the heat open again. Capture_Running is a
// global, so it is cleared before the test goes on.
TEST_F(Review_fields, Closing_keeps_no_file_and_the_hub_draws_nothing) {
    const std::string path = Heat("close.kd3");
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(path);
    Show_Field(5);
    w.item_close_Click();
    EXPECT_FALSE(w.Replay_File.File_open());
    EXPECT_EQ(w.Replay_File.File_name(), "");
    EXPECT_EQ(w.Slider_play->value(), 1);
    const std::string before = Text(w.Lbl_frameno);
    Show_Field(9);
    EXPECT_EQ(Text(w.Lbl_frameno), before);
    // The camera running: no drawing either.
    w.Handle_Open_File(path);
    Capture_Running = true;
    Show_Field(9);
    EXPECT_EQ(Text(w.Lbl_frameno), "0001");
    Capture_Running = false;
    // Deleting asks nothing: it closes the heat shown and removes its file.
    w.item_Delete_File_Click();
    // Deleting raises no prompt at all.
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    EXPECT_FALSE(w.Replay_File.File_open());
    EXPECT_FALSE(std::filesystem::exists(path));
}

// A file the window refused is not shown, though the store still names it: "Delete file" leaves it.
TEST_F(Review_fields, Delete_after_a_refused_open_removes_no_file) {
    // A heat whose header text names no Vantorel, the program's own marks edited out in place.
    const std::string path = Heat("notes.kd3");
    {
        // Every "antorel" in the first 32016 bytes becomes seven x's, the same length, so the
        // bytes after keep their offsets; the next search starts at the replaced spot, which
        // cannot match again.
        std::vector<uint8_t> bytes = File_Bytes(path);
        std::string head(bytes.begin(), bytes.begin() + 32016);
        for (size_t at = head.find("antorel"); at != std::string::npos; at = head.find("antorel", at))
            head.replace(at, 7, "xxxxxxx");
        std::fstream f(path, std::ios::in | std::ios::out | std::ios::binary);
        f.write(head.data(), static_cast<std::streamsize>(head.size()));
    }
    Check_Again(path);
    Frm_kanot_2& w = Window();
    w.Handle_Open_File(Heat("shown.kd3"));
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.Handle_Open_File(path);
    ASSERT_EQ(Last(Prompts()), "Not a valid vantOrel file!");
    ASSERT_FALSE(w.Replay_File.File_open());
    // Current_File_Name names this path after the refusal (the bad-files test shows the name is
    // kept), yet Delete removes nothing.
    w.item_Delete_File_Click();
    EXPECT_TRUE(std::filesystem::exists(path));
}

// Close File and Delete leave nothing of the heat on screen: no size, times, field, start or heat ID
// that would pass for the next heat's.
TEST_F(Review_fields, A_closed_heat_leaves_nothing_on_screen) {
    // Run twice, once closing and once deleting. Before that the heat shows field 5, has an event
    // name written into its file, a correction step chosen and its size and event labels filled,
    // so the checks after the close are against real text.
    Frm_kanot_2& w = Window();
    Frm_results& results = Frm_results::Instance();
    for (const bool deleted : {false, true}) {
        SCOPED_TRACE(deleted);
        const std::string path = Heat(deleted ? "deleted.kd3" : "closed.kd3");
        w.Handle_Open_File(path);
        {
            cls_VideoFile_handler store;
            store.File_name(path);
            store.Open_RGB_File();
            store.Event_name("Vallentuna Sprint");
        }
        // As an export leaves it: the program's event name is the heat's.
        Non_dependant::Write_Ini("Canoe", "event_name", "Program regatta", Ini_file_path);
        Event_Name = "Vallentuna Sprint";
        w.Set_Captions();
        Show_Field(5);
        // Clicking correction label 2 picks step 1000 and colours that label (255, 128, 0); both
        // must outlast the close.
        results.Lbl_hms_correction_Click(2);
        ASSERT_NE(results.Correction_Step(), 0);
        ASSERT_FALSE(Text(w.Lbl_filesize).empty());
        ASSERT_FALSE(Text(results.lbl_event_name).empty());
        if (deleted) {
            w.item_Delete_File_Click();
        } else {
            w.item_close_Click();
        }
        for (QLabel* label : {w.Lbl_Frame_size, w.Lbl_filesize, w.lbl_elapsed_time, w.Lbl_delta_time, w.Lbl_frameno,
                              w.Label_heatID, w.Label_start_time, w.Label_mismatch, results.Lbl_heat})
            EXPECT_EQ(Text(label), "") << Text(label);
        // The program's event name as the export left it: closing reads no ini value.
        EXPECT_EQ(Text(results.lbl_event_name), "Vallentuna Sprint");
        EXPECT_EQ(Event_Name, "Vallentuna Sprint");
        // Closing does not clear the chosen correction step.
        EXPECT_EQ(results.Correction_Step(), 1000);
        EXPECT_EQ(results.Lbl_hms_correction(2).palette().color(QPalette::Window), QColor(255, 128, 0));
        // The large picture holds no image after the close.
        EXPECT_TRUE(w.Picture_large->Picture().isNull());
    }
}

}  // namespace

// RGB_Y set to 30000 in the header gives a frame size no capture writes; the one message names the
// file and "440 x 30000", no error is reported, and the last heat's labels are cleared.
TEST_F(Review_fields, A_refused_heat_clears_the_last_one_and_a_heat_cut_short_offers_its_whole_frames) {
    Frm_kanot_2& w = Window();
    const std::string good = Heat("good.kd3");
    w.Handle_Open_File(good);
    Expect_Open(good);

    // A frame size no capture gives: the one plain message of a damaged heat, and nothing of the last heat
    // stays shown.
    const std::string huge = heats + "/huge.kd3";
    std::filesystem::copy_file(good, huge);
    {
        cls_VideoFile_handler editor;
        editor.File_name(huge);
        editor.Open_RGB_File();
        editor.Header().RGB_Y(30000);
        editor.Write_KD3_header();
        editor.Close_File();
    }
    Test_dialogs::Instance().Answer(ui::vbOK);
    w.Handle_Open_File(huge);
    EXPECT_FALSE(w.Replay_File.File_open());
    EXPECT_TRUE(reports.empty()) << reports.front();
    for (QLabel* label : {w.Label_heatID, w.Label_start_time, w.Lbl_Frame_size, w.Lbl_filesize, w.Lbl_frameno,
                          w.lbl_elapsed_time, w.Label_mismatch})
        EXPECT_EQ(Text(label), "");
    EXPECT_EQ(Prompts(), std::vector<std::string>{"The heat " + huge + " holds a value no capture writes, its frame "
                                                  "size \"440 x 30000\": the heat is not opened."});

    // Cut inside record 6: five frames offered.
    const std::string cut = heats + "/cut.kd3";
    std::filesystem::copy_file(good, cut);
    // The record size is read from the good heat through its own store, opened and closed before
    // the window opens the cut copy.
    cls_VideoFile_handler probe;
    probe.File_name(good);
    probe.Open_RGB_File();
    const int64_t record = probe.Header().RGB_Sample_Size();
    probe.Close_File();
    // 32016 + 5 records is where record 6 starts; 100 bytes more leave it partial, so five whole
    // frames, ten fields, are offered.
    std::filesystem::resize_file(cut, static_cast<uintmax_t>(32016 + 5 * record + 100));
    w.Handle_Open_File(cut);
    EXPECT_TRUE(w.Replay_File.File_open());
    EXPECT_EQ(w.Slider_play->maximum(), 10);
    EXPECT_TRUE(reports.empty());
}

// The fault hook fails only the opening of this path for writing, first with EACCES and then with
// EROFS; either way the heat opens as Expect_Open requires, read-only and without a message. The
// hook is removed right after the open, so closing runs without it.
TEST_F(Review_fields, A_heat_that_can_be_read_but_not_written_opens_read_only) {
    Frm_kanot_2& w = Window();
    const std::string path = Heat("theirs.kd3");
    const std::vector<uint8_t> before = File_Bytes(path);
    for (int error : {EACCES, EROFS}) {
        Binary_file::Set_Fault_Hook([&](Binary_file::Operation op, const std::string& file, int64_t, int64_t) {
            return op == Binary_file::Operation::open_for_writing && file == path ? Binary_file::Fault{0, error}
                                                                                 : Binary_file::Fault{};
        });
        w.Handle_Open_File(path);
        Binary_file::Set_Fault_Hook(nullptr);
        Expect_Open(path);
        EXPECT_TRUE(w.Replay_File.Read_only());
        EXPECT_TRUE(Prompts().empty());
        w.item_close_Click();
    }
    EXPECT_EQ(File_Bytes(path), before);
}

// A header that parses but holds a value no capture writes (a damaged file): one plain message naming the
// file and the value, never the program-fault report. The heat opens without that value, or, for the
// start's correction that every time shown is counted from, is refused.
TEST_F(Review_fields, A_header_value_no_capture_writes_is_left_out_or_refuses_the_heat_in_one_plain_message) {
    // The base heat gets results for lanes 1 to 3, times 61000, 62000 and 63000 with click times
    // and goal fields, so the lane places are 1, 2 and 3.
    Frm_kanot_2& w = Window();
    const std::string base = Heat("base.kd3");
    {
        cls_VideoFile_handler store;
        store.File_name(base);
        store.Open_RGB_File();
        for (int16_t lane = 1; lane <= 3; ++lane) {
            store.Heat_time(1, lane, 60000 + 1000 * lane);
            store.Heat_Clicktime(1, lane, 5000 + lane);
            store.Heat_Goalfield(1, lane, 10 * lane);
        }
        store.Write_KD3_header();
        store.Close_File();
    }
    // What the window does with each damaged value: it leaves out the lane marks, the goal line,
    // lane 2's result or the segment count, or it refuses the heat.
    enum Outcome { Without_marks, Without_goal, Without_lane_2_result, Without_segment_count, Refused };
    struct Row {
        const char* element;
        const char* anchor;  // the element is the first after it
        const char* text;
        std::string value;   // as the message names it
        Outcome outcome;
    } rows[] = {
        {"num_lanes", "", "17", "its lane count \"17\"", Without_marks},
        {"num_lanes", "", "1000", "its lane count \"1000\"", Without_marks},
        {"num_lanes", "", "2147483647", "its lane count \"2147483647\"", Without_marks},
        {"lane_x_2", "", "2147483648", "lane mark 2's x \"2147483648\"", Without_marks},
        {"lane_x_2", "", "-2147483648", "lane mark 2's x \"-2147483648\"", Without_marks},
        {"goal_x_1", "", "99999999", "its goal line \"99999999\"", Without_goal},
        {"goal_y_2", "", "-99999999", "its goal line \"-99999999\"", Without_goal},
        {"heat_correction_mill", "", "2147483648", "its start correction \"2147483648\"", Refused},
        {"heat_correction_mill", "", "-2147483648", "its start correction \"-2147483648\"", Refused},
        {"heat_time_mill", "<lane_record id=\"2\">", "99999999999", "lane 2's result record \"99999999999\"",
         Without_lane_2_result},
        {"start_pc_mill", "", "abc", "its start tick \"abc\"", Refused},
        {"start_pc_mill", "", "99999999999", "its start tick \"99999999999\"", Refused},
        {"num_segments", "", "abc", "its segment count \"abc\"", Without_segment_count},
        {"num_segments", "", "", "its segment count \"\"", Without_segment_count},
        {"num_segments", "", "99999999999", "its segment count \"99999999999\"", Without_segment_count},
    };
    // Each outcome's text closes the one message, after the value it names.
    const std::map<Outcome, std::string> outcomes = {
        {Without_marks, "it is shown without its lane marks"},
        {Without_goal, "it is shown without its goal line"},
        {Without_lane_2_result, "that lane shows no result, and the heat takes no new result until that record is "
                                "repaired and the heat is opened again"},
        {Without_segment_count, "its file size is shown without it"},
        {Refused, "every time shown is counted from it, so the heat is not opened"},
    };
    // Is_Compiled is set for the whole test and cleared by the destructor, so an ASSERT that
    // returns early still leaves it false.
    struct Compiled {
        Compiled() { Is_Compiled = true; }
        ~Compiled() { Is_Compiled = false; }
    } compiled;
    int n = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.element) + " " + row.text);
        const std::string path = heats + "/damaged" + std::to_string(n++) + ".kd3";
        std::filesystem::copy_file(base, path);
        {
            cls_VideoFile_handler editor;
            editor.File_name(path);
            editor.Open_RGB_File();
            std::string text = editor.XML_Header_string();
            const std::string open = "<" + std::string(row.element) + ">";
            // An empty anchor makes find return 0, so the search starts at the beginning; for lane
            // 2's result it starts at lane 2's record, so the first heat_time_mill found is lane
            // 2's.
            const size_t at = text.find(open, text.find(row.anchor));
            ASSERT_NE(at, std::string::npos);
            const size_t from = at + open.size();
            // The old value runs from the end of the opening tag to the next '<' and is replaced
            // whole, by an empty text too.
            text.replace(from, text.find('<', from) - from, row.text);
            editor.XML_Header_string(text);
            editor.Write_KD3_header();
            editor.Close_File();
        }
        // Reset drops the last row's prompts, so exactly one message is expected per row.
        Test_dialogs::Instance().Reset();
        reports.clear();
        Test_dialogs::Instance().Answer(ui::vbOK);
        w.Handle_Open_File(path);
        EXPECT_TRUE(reports.empty()) << reports.front();
        EXPECT_EQ(Prompts(), std::vector<std::string>{"The heat " + path + " holds a value no capture writes, " +
                                                      row.value + ": " + outcomes.at(row.outcome) + "."});
        // Refused rows leave no file open, no name in the caption and no heat ID; every other row
        // opens the heat.
        EXPECT_EQ(w.Replay_File.File_open(), row.outcome != Refused);
        if (row.outcome == Refused) {
            EXPECT_EQ(w.Caption(), "Vantorel Video Replay ");
            EXPECT_EQ(Text(w.Label_heatID), "");
            continue;
        }
        // What was not left out is the heat's.
        EXPECT_EQ(Lane_Collection.size(), row.outcome == Without_marks ? 0u : 3u);
        EXPECT_EQ(File_Goalline.x1, row.outcome == Without_goal ? 0 : 200);
        // Lane 3 is read past lane 2's record, which leaves lane 2 alone without its place.
        EXPECT_EQ(Lane_To_Place(1), 1);
        EXPECT_EQ(Lane_To_Place(2), row.outcome == Without_lane_2_result ? 0 : 2);
        EXPECT_EQ(Lane_To_Place(3), row.outcome == Without_lane_2_result ? 2 : 3);
        EXPECT_EQ(Text(w.Label_heatID), "K1 Final A");
        // The size label has a slash only when the segment count was read.
        EXPECT_EQ(Text(w.Lbl_filesize).find('/') == std::string::npos, row.outcome == Without_segment_count)
            << Text(w.Lbl_filesize);
        // A step through the fields reads nothing more the heat cannot give.
        Show_Field(3);
        EXPECT_TRUE(reports.empty()) << reports.front();
        // Each row closes its heat so the next row opens its copy afresh.
        w.item_close_Click();
    }
}
