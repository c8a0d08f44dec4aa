// The console's window around its heat slots: the menus, the clock and frame-rate timer, and the
// showing and hiding of the live preview.
#include "Form_capture_multi_file.h"
#include "Form_select_Video.h"
#include "Form_simulated_control_box.h"
#include "Frm_fullscreen.h"
#include "cls_Capture_HDMI.h"

#include "diagnostics/Form_HDMI_performance.h"
#include "diagnostics/Form_Vantorel_HDMI_debug.h"

#include "platform/ui/Dialog_service.h"
#include "platform/ui/Key_state.h"
#include "platform/ui/Picture_box.h"
#include "platform/ui/Place.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_Vantorel_startup.h"
#include "shell/Non_dependant.h"
#include "shell/Program_commands.h"
#include "shell/mTrace.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QTime>
#include <QTimer>

#include <algorithm>

using namespace Module_Vantorel;

namespace {

// Adds a captioned action to the menu, with an optional key sequence and check mark. The shortcut
// also works through the window itself, because Build_Window later adds every menu entry to the
// form.
QAction* Item(QMenu* menu, const char* caption, const char* shortcut = nullptr, bool checkable = false) {
    QAction* item = menu->addAction(caption);
    if (shortcut) item->setShortcut(QKeySequence(shortcut));
    item->setCheckable(checkable);
    return item;
}

}  // namespace

// Builds the menu bar and its handlers first, then places the clock, the camera monitor and the
// red status circle on client, and creates the five-second timer. Nothing here starts Timer1, so
// Timer1_Timer runs only once it is started elsewhere.
void Form_capture_multi_file::Build_Window(QWidget* client) {
    auto* bar = new QMenuBar(this);
    // The bar goes on the form's layout so it sits above client, not inside it. layout() must
    // already exist when Build_Window is called.
    layout()->setMenuBar(bar);
    QMenu* form = bar->addMenu("Form");
    item_preview = Item(form, "Video preview", "Ctrl+V", true);
    // The triggered signal carries the new check state. Checking opens the preview through
    // do_Preview; unchecking only hides the fullscreen form and does not unload it.
    connect(item_preview, &QAction::triggered, this, [this](bool checked) {
        mTrace::Trace("item_preview_Click");
        vb::Trap(Is_Compiled, "item_preview_Click of Form Form_capture_multi_file", [&] {
            if (checked)
                do_Preview();
            else
                Frm_fullscreen::Instance().Hide();
        });
    });
    item_test_control_box = Item(form, "Test Control Box", "Ctrl+B", true);
    connect(item_test_control_box, &QAction::triggered, this, [this] { item_test_control_box_Click(); });
    item_view_last = Item(form, "View last Finished heat", "Ctrl+L");
    connect(item_view_last, &QAction::triggered, this, [this] { View_Last_Finished(); });
    item_select_video = Item(form, "Select Video Source");
    // Modeless, so the console keeps running. The dialog's choice reaches the console through
    // Set_Source_and_Property when "Select Done" is pressed.
    connect(item_select_video, &QAction::triggered, this, [] { Form_select_Video::Instance().Show(ui::vbModeless); });
    item_exit = Item(form, "Exit", "Ctrl+X");
    connect(item_exit, &QAction::triggered, this, [] {
        // The trace after Vantorel_exit is written only if that call returns.
        Program_commands::Vantorel_exit();
        mTrace::Trace("******After calling Vantorel_Exit");
    });
    QMenu* settings = bar->addMenu("Settings");
    item_allow_preview = Item(settings, "Allow preview while capturing", nullptr, true);
    // Checking only shows a warning. The option's effect comes from reading item_allow_preview
    // later: Hide_Video_preview, for example, leaves the preview up while it is checked.
    connect(item_allow_preview, &QAction::triggered, this, [](bool checked) {
        if (checked)
            ui::MsgBox("Please be aware that video preview is CPU intensive,\r\nand when capturing can cause lost frames "
                       "and possible timing errors!");
    });
    QMenu* diagnostics = bar->addMenu("Diagnostics");
    item_HDMI_performance = Item(diagnostics, "HDMI Performance", "Ctrl+H", true);
    connect(item_HDMI_performance, &QAction::triggered, this, [this](bool checked) {
        vb::Trap(Is_Compiled, "item_HDMI_performance_Click of Form Form_capture_multi_file", [&] {
            // The value is the duration of ten frames in milliseconds, as the rate at the end
            // shows. Without a device, or when the device reports 0, the monitor cannot open.
            const int32_t ten_frames = obj_Capture_HDMI_ ? obj_Capture_HDMI_->HDMI_10_mill() : 0;
            if (ten_frames == 0) {
                // QAction has already flipped its check mark before triggered fires, so setting
                // !checked undoes the click.
                item_HDMI_performance->setChecked(!checked);
                ui::MsgBox("No active HDMI source!");
                return;
            }
            // Unchecking unloads the monitor rather than hiding it, so the next check runs the
            // whole setup below again.
            if (!checked) {
                Form_HDMI_performance::Instance().Unload();
                return;
            }
            Form_HDMI_performance& monitor = Form_HDMI_performance::Instance();
            // Both callbacks hold a QPointer, so a call after this console is destroyed does
            // nothing instead of touching a dead object.
            monitor.Hide_HDMI_performance = [console = QPointer<Form_capture_multi_file>(this)] {
                if (console) console->Hide_HDMI_performance();
            };
            // The monitor reads the device's frame count and last interval while it is shown.
            monitor.Feed_From([console = QPointer<Form_capture_multi_file>(this)]()
                                  -> std::optional<Frame_arrival_poll::Reading> {
                // The device is fetched on every poll, so a device replaced or cleared after setup
                // is seen. std::nullopt tells the monitor there is no reading.
                const cls_Capture_HDMI* device = console ? console->obj_Capture_HDMI() : nullptr;
                if (!device) return std::nullopt;
                return Frame_arrival_poll::Reading{device->HDMI_events(), device->last_Capture_mill(),
                                                   device->last_Capture_delta()};
            });
            monitor.Show_Properties(obj_Capture_HDMI_->Current_FriendlyName() + " / " +
                                    obj_Capture_HDMI_->Current_PropertyString());
            // The camera rate is set and the counters are zeroed before the window appears, so its
            // first poll starts from a clean count.
            monitor.Set_Camera_fps(obj_Capture_HDMI_->Camera_fps());
            monitor.Reset_Counters();
            // Top-most before it shows: changing the flag of a shown window loses its frame's place.
            monitor.Set_Top_Most(true);
            monitor.Show(ui::vbModeless);
            // Runs after Show. The rate is 1000 / (ten_frames / 10), truncated to an integer:
            // ten_frames 200 gives 20 ms per frame and "50 fps"; 333 gives 33.3 ms and "30 fps".
            monitor.HDMI_Dimensions(obj_Capture_HDMI_->HDMI_Sample_Dimensions() + ", " +
                                    std::to_string(static_cast<int64_t>(1000.0 / (ten_frames / 10.0))) + " fps");
        });
    });
    menu_specials = bar->addMenu("Specials");
    item_stop_camera = Item(menu_specials, "Pause camera");
    // This "Pause camera" stops all captures through Program_commands. The Debug menu's "Pause
    // camera" only pauses and resumes the device.
    connect(item_stop_camera, &QAction::triggered, this, [] { Program_commands::Stop_All_Captures(); });
    item_timing_correction = Item(menu_specials, "Timing correction");
    connect(item_timing_correction, &QAction::triggered, this, [this] { item_timing_correction_Click(); });
    QMenu* help = bar->addMenu("Help");
    item_about = Item(help, "About");
    connect(item_about, &QAction::triggered, this, [] {
        mTrace::Trace("item_about_Click");
        Program_commands::Do_about();
    });
    // Must come before the loop below, which connects to menu_debug.
    Build_Debug_Menu(bar);
    // Alt held while a menu title is clicked shows or hides the developer menu.
    for (QMenu* title : {form, menu_debug})
        connect(title, &QMenu::aboutToShow, this, [this] {
            // Alt is read as a menu opens. Each Alt-held opening of "Form" or "Debug" flips the
            // Debug title's visibility, so two such openings restore it.
            if (Non_dependant::Alt_Down()) menu_debug->menuAction()->setVisible(!menu_debug->menuAction()->isVisible());
        });
    // Each top-level bar action here comes from addMenu, so menu() is non-null. Adding each entry
    // to the form ties its shortcut to this window even while the Debug title is hidden.
    for (QAction* item : bar->actions())
        for (QAction* sub : item->menu()->actions()) addAction(sub);

    Frame_PC_time = ui::Place(new QGroupBox("PC time", client), 7200, 960, 1455, 735);
    // The label keeps this text until Show_Clock first runs.
    Label_PC_Time = ui::Place(new QLabel("12:37", Frame_PC_time), 200, 240, 1100, 420);
    // As large as the label holds in this platform's font (the design's 20.25 points is wider here).
    Label_PC_Time->setStyleSheet("color: rgb(0, 0, 255); font-size: 17pt; font-weight: bold");
    Frame_camera_monitor = ui::Place(new QGroupBox("Camera monitor", client), 8880, 120, 1935, 1575);
    Picture_HDMI_arm = ui::Place(new ui::Picture_box(Frame_camera_monitor), 360, 360, 1215, 1095);
    // A child of the picture box, overlaid at its top-left corner. It stays hidden until
    // Show_Running_Fps gets a positive rate.
    Label_running_FPS = ui::Place(new QLabel("50 f/s", Picture_HDMI_arm), 0, 0, 615, 255);
    Label_running_FPS->setAlignment(Qt::AlignCenter);
    Label_running_FPS->setVisible(false);
    // U+25CF, a filled circle, drawn as text in red.
    Shape_circle = ui::Place(new QLabel(QString::fromUtf8("\u25CF"), client), 6240, 1080, 255, 255);
    Shape_circle->setStyleSheet("color: red");
    Timer1 = new QTimer(this);
    // The clock and rate refresh every 5000 ms, so the minute shown can lag by up to five seconds.
    Timer1->setInterval(5000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1_Timer(); });
}

void Form_capture_multi_file::Build_Debug_Menu(QMenuBar* bar) {
    // Built on the caller's bar. The Alt hook in Build_Window shows and hides its title.
    menu_debug = bar->addMenu("Debug");
    item_measured_fps = Item(menu_debug, "Measured FPS");
    connect(item_measured_fps, &QAction::triggered, this, [this] {
        // Shows 0 when no device exists.
        ui::MsgBox(obj_Capture_HDMI_ ? QString::number(obj_Capture_HDMI_->Measured_fps()).toStdString() : "0");
    });
    Item_pausecam = Item(menu_debug, "Pause camera", "Ctrl+P", true);
    // Without a device the click does nothing except toggle the check mark.
    connect(Item_pausecam, &QAction::triggered, this, [this](bool checked) {
        if (!obj_Capture_HDMI_) return;
        if (checked)
            obj_Capture_HDMI_->Pause_Capture();
        else
            obj_Capture_HDMI_->UnPause_Capture();
    });
    item_direct_compress = Item(menu_debug, "Direct Compress", "Ctrl+D", true);
    connect(item_direct_compress, &QAction::triggered, this, [this](bool checked) {
        // Without a device the check mark still toggles but nothing is sent.
        if (obj_Capture_HDMI_) obj_Capture_HDMI_->Direct_Compress(checked ? -1 : 0);
    });
    item_direct_write_compressed = Item(menu_debug, "Direct write compressed");
    item_direct_compress_results = Item(menu_debug, "Direct compress results");
    connect(item_direct_compress_results, &QAction::triggered, this, [this] {
        const cls_Capture_HDMI* device = obj_Capture_HDMI_.get();
        // Both counts are read at click time and show 0 without a device.
        ui::MsgBox("Number Direct Compress = " + std::to_string(device ? device->Direct_Compressed_Num() : 0) +
                   "\r\nMax Direct compress size = " + std::to_string(device ? device->Max_Direct_Compressed_size() : 0));
    });
    item_debug_form = Item(menu_debug, "Debug_form", nullptr, true);
    // Every click, checking or unchecking, replaces the statistics form's feed. As with the HDMI
    // monitor, the window is made top-most before it is shown.
    connect(item_debug_form, &QAction::triggered, this, [this](bool checked) {
        Form_Vantorel_HDMI_debug& statistics = Form_Vantorel_HDMI_debug::Instance();
        statistics.Feed_From([console = QPointer<Form_capture_multi_file>(this)]()
                                 -> std::optional<Form_Vantorel_HDMI_debug::Statistics> {
            const cls_Capture_HDMI* device = console ? console->obj_Capture_HDMI() : nullptr;
            if (!device) return std::nullopt;
            return Form_Vantorel_HDMI_debug::Statistics{device->Max_Seen_Compressed_Size(), device->Min_Seen_Compressed_Size(),
                                                        device->Direct_Compressed_Num(), device->Total_Compressed_Bytes(),
                                                        static_cast<double>(device->Compression_fps())};
        });
        statistics.Set_Top_Most(true);
        if (checked)
            statistics.Show(ui::vbModeless);
        else
            statistics.Hide();
    });
    item_my_size = Item(menu_debug, "Show my size");
    connect(item_my_size, &QAction::triggered, this, [this] {
        // width() and height() are in pixels, while the screen sizes are in twips. A 1920-pixel
        // screen at 15 twips per pixel reports 28800.
        const int tx = ui::Twips_Per_Pixel_X(), ty = ui::Twips_Per_Pixel_Y();
        ui::MsgBox("My size is: " + std::to_string(width()) + "*" + std::to_string(height()) +
                   "\r\nScreen.TwipsPerPixelX = " + std::to_string(tx) + " Screen.TwipsPerPixelY = " + std::to_string(ty) +
                   "\r\nScreen.Width = " + std::to_string(ui::Screen_Width_Twips()) +
                   " Screen.Height = " + std::to_string(ui::Screen_Height_Twips()));
    });
    item_playpop = Item(menu_debug, "Playpop");
    connect(item_playpop, &QAction::triggered, this, [] { PlayPOP(false); });
    // Drives the simulated control box, so that every path of the box runs without a board.
    item_simulated_box = Item(menu_debug, "Simulated control box");
    connect(item_simulated_box, &QAction::triggered, this, [] { Form_simulated_control_box::Instance().Show(ui::vbModeless); });
}

void Form_capture_multi_file::Show_Clock() {
    // 24-hour hours and minutes with no seconds, for example "09:05".
    Label_PC_Time->setText(QTime::currentTime().toString("HH:mm"));
}

// The clock and event name update first, so they keep running while exiting or without a device;
// only the rate display stops.
void Form_capture_multi_file::Timer1_Timer() {
    Show_Clock();
    Show_Event_Name();
    if (Is_Exiting || !obj_Capture_HDMI_) return;
    Show_Running_Fps(obj_Capture_HDMI_->Running_Fps());
}

void Form_capture_multi_file::Show_Running_Fps(int16_t fps) {
    // A rate of zero or less leaves the label as it was: the last rate stays shown, or the label
    // stays hidden if no positive rate has come yet.
    if (fps <= 0) return;
    // Above 27 is red, otherwise blue: 30 shows red and 25 shows blue.
    Label_running_FPS->setStyleSheet(fps > 27 ? "color: rgb(255, 0, 0)" : "color: rgb(0, 0, 255)");
    Label_running_FPS->setText(QString::number(fps) + " f/s");
    Label_running_FPS->setVisible(true);
    // Paints at once instead of waiting for the event loop.
    Label_running_FPS->repaint();
}

// Stacks the heat panels and then the rows below them. Each has a design top in twips and is
// pushed down when the item above it ends lower. Finally the client is grown, or shrunk back, to
// fit.
void Form_capture_multi_file::Arrange_Rows() {
    const int ty = ui::Twips_Per_Pixel_Y();
    int bottom = 0;
    // Each heat's panel at its place, or right under the one above where that needed more: as tall as its file name
    // and, while it waits for another program, the waiting line under it need, shown whole.
    for (size_t i = 0; i < Slots; ++i) {
        QGroupBox* frame = Frame_capture[i];
        QLabel* name = Label_filename[i];
        QLabel* waiting = Label_waiting[i];
        // Polishing first makes heightForWidth use the style sheet's font, even before the form is
        // first shown.
        name->ensurePolished();
        waiting->ensurePolished();
        // Twips become pixels by integer division: at 15 twips per pixel, name_top is 40 and room
        // is 83.
        const int name_top = 600 / ty, room = 1245 / ty;
        // isVisibleTo(this) counts a waiting line that would show, even while the form itself is
        // hidden.
        const int waiting_height = waiting->isVisibleTo(this) ? waiting->heightForWidth(waiting->width()) : 0;
        // The name gets whatever room the waiting line leaves, but never less than its wrapped
        // text needs. With room 83 and waiting 20, that is at least 63.
        const int name_height = std::max(room - waiting_height, name->heightForWidth(name->width()));
        name->setGeometry(name->x(), name_top, name->width(), name_height);
        waiting->setGeometry(waiting->x(), name_top + name_height, waiting->width(), waiting_height);
        // The panel goes at its design top or 225 twips below the previous panel, whichever is
        // lower; bottom is 0 only before the first panel. At 15 twips per pixel, panel 1's design
        // top is (2040+2160)/15 = 280; if panel 0 ends at 300, the panel goes at 315.
        const int top = std::max(static_cast<int>(2040 + 2160 * i) / ty, bottom == 0 ? 0 : bottom + 225 / ty);
        // At least the design's 1935 twips; otherwise the content plus a 90-twip margin.
        const int height = std::max(1935 / ty, name_top + name_height + waiting_height + 90 / ty);
        frame->setGeometry(frame->x(), top, frame->width(), height);
        bottom = top + height;
    }
    // The rows below the heats, top to bottom at their places or, when a row above needs more, right under it.
    bottom += 30 / ty;
    const auto place = [&](QWidget* row, int32_t top_twips, int32_t height_twips) {
        // A hidden row takes no space and does not move bottom.
        if (!row->isVisibleTo(this)) return;
        const int top = std::max(top_twips / ty, bottom);
        int height = height_twips / ty;
        // A notice is shown whole, wrapped at its words, never cut at the window's edge.
        if (auto* notice = qobject_cast<QLabel*>(row)) {
            notice->ensurePolished();
            height = std::max(height, notice->heightForWidth(notice->width()));
        }
        row->setGeometry(row->x(), top, row->width(), height);
        bottom = top + height;
    };
    // The order matters, because each call starts from the bottom the previous visible row left.
    place(Label_paused, 8325, 300);
    place(Frame_Control_box, 8640, 1095);
    place(Label_box_message, 9750, 255);
    // The three rows are expected to share one parent, the client widget being resized.
    QWidget* client = Label_paused->parentWidget();
    // A grown window keeps a little room below the last line.
    const int design = 10005 / ty;
    // At 15 twips per pixel the design height is 667. Content ending at 700 gives 704; content
    // ending at 600 keeps 667.
    const int height = bottom > design ? bottom + 60 / ty : design;
    // Returning when the height is unchanged avoids a relayout and resize on every call.
    if (client->height() == height) return;
    client->setFixedHeight(height);
    // Activating first makes sizeHint reflect the new fixed height.
    layout()->activate();
    // Back to the design's height once the notices are gone, and never below the screen.
    resize(width(), layout()->sizeHint().height());
    // Deferred to the event loop, so Keep_On_Screen sees the finished resize. It only runs when
    // the form is showing.
    if (isVisible()) QTimer::singleShot(0, this, [this] { Keep_On_Screen(); });
}

// Reached through the callback the HDMI monitor was given. It unchecks the menu item and hides the
// monitor only if it is loaded.
void Form_capture_multi_file::Hide_HDMI_performance() {
    item_HDMI_performance->setChecked(false);
    if (ui::Is_Loaded("Form_HDMI_performance")) Form_HDMI_performance::Instance().Hide();
}

// Shows the preview before sizing it, then moves it to the top of the screen at its current left,
// checks its full-preview item and sets Run_Mode to 1.
void Form_capture_multi_file::do_Preview() {
    vb::Trap(Is_Compiled, "do_Preview of Form Form_capture_multi_file", [&] {
        Frm_fullscreen& preview = Frm_fullscreen::Instance();
        preview.Show(ui::vbModeless);
        preview.Set_Preview_Size();
        preview.Move(preview.Left(), 0);
        preview.item_full_preview->setChecked(true);
        Run_Mode = 1;
    });
}

// Does nothing while "Allow preview while capturing" is checked. Otherwise it hides the preview if
// loaded and unchecks the menu item.
void Form_capture_multi_file::Hide_Video_preview() {
    if (item_allow_preview->isChecked()) return;
    if (ui::Is_Loaded("Frm_fullscreen")) Frm_fullscreen::Instance().Hide();
    item_preview->setChecked(false);
}

void Form_capture_multi_file::View_Last_Finished() {
    mTrace::Trace("item_view_last_Click");
    vb::Trap(Is_Compiled, "item_view_last_Click of Form Form_capture_multi_file", [&] {
        // Captures are stopped and DV events flushed before the last file is opened for viewing.
        Program_commands::Stop_All_Captures();
        Non_dependant::Flush_DV_events();
        Program_commands::View_last_File();
    });
}

void Form_capture_multi_file::item_timing_correction_Click() {
    vb::Trap(Is_Compiled, "item_timing_correction_Click of Form Form_capture_multi_file", [&] {
        // The box opens with the current correction. The converted answer is applied at once and
        // also written to the ini file under Settings/timingcorrection.
        const std::string answer =
            ui::InputBox("Enter new timing correction", "Vantorel timing", std::to_string(Timing_Correction));
        const int32_t value = vb::CLng(answer);
        Timing_Correction = value;
        Non_dependant::Write_Ini("Settings", "timingcorrection", std::to_string(value), Ini_file_path);
    });
}
