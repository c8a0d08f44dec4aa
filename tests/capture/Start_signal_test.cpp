// A start is timed when it is given. The control box (a serial adapter's, here a fake port) is read on a thread of
// its own and a Start click keeps the time of its input, so a start given while the window is held up (another
// heat's file step on a disk whose every sync takes 2 s, or the window thread itself blocked for 2 s) starts its
// heat within one poll and one frame of its signal, however late the window handles it.
#include "Fake_modem_port.h"
#include "Heat_console_fixture.h"

#include "platform/controlbox/Interface_kit.h"
#include "platform/controlbox/Serial_board.h"
#include "platform/sys/Sys_clock.h"
#include "store/Binary_file.h"

#include <QAction>
#include <QApplication>
#include <QGroupBox>
#include <QMouseEvent>
#include <QTest>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <mutex>
#include <thread>
#include <utility>

namespace {

using State = Form_capture_multi_file::Slot_state;
using controlbox::Modem_port;
using controlbox::Serial_board;

constexpr int32_t Frame_ms = 40;  // the synthetic camera's 25 frames a second
// The time of day and the tick are read one after the other, each to the millisecond.
constexpr int32_t Clock_reading_ms = 2;

// Holds the calling thread, handling nothing, until the capture worker has taken `frames` more frames.
void Hold_For_Frames(Heat_recorder& recorder, int64_t frames) {
    const int64_t seen = recorder.Frames_Seen();
    const auto bound = std::chrono::steady_clock::now() + Hang_Bound;
    while (recorder.Frames_Seen() < seen + frames && std::chrono::steady_clock::now() < bound)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}
constexpr int64_t Two_seconds_of_frames = 2000 / Frame_ms;

// A start signal as it was given: its moment, and the camera's last frame then.
struct Signal {
    int32_t local = 0, tick = 0, events = 0;
    sys::Moment at;
};
Signal Signal_Now(Heat_recorder& recorder) {
    // The frame first: any frame the recorder takes before the moment is the start's too.
    const Heat_recorder::Start_values camera = recorder.Take_Start_Values();
    const sys::Moment at = sys::Moment_Now();
    return {at.local, camera.tick, camera.events, at};
}

// The left button pressed or let go on `button` at the tick `tick`, the event handled now; as the window system's, the
// application's mouse buttons follow it.
void Mouse_At(QPushButton& button, QEvent::Type type, int32_t tick) {
    QTest::lastMouseTimestamp = tick - 1;
    if (type == QEvent::MouseButtonPress)
        QTest::mousePress(&button, Qt::LeftButton, Qt::NoModifier, QPoint(), 1);
    else
        QTest::mouseRelease(&button, Qt::LeftButton, Qt::NoModifier, QPoint(), 1);
}
// The Start button clicked at the tick `tick`, its events handled now.
void Click_At(QPushButton& button, int32_t tick) {
    const QPointF inside(button.width() / 2.0, button.height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, inside, button.mapToGlobal(inside), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        event.setTimestamp(static_cast<uint32_t>(tick));
        QApplication::sendEvent(&button, &event);
    }
}

// For its scope every sync of a file lasts 2 s of the camera's frames, as on a disk far slower than the camera; the
// first sync after each arming gives a signal as it begins.
class Slow_syncs_giving {
public:
    explicit Slow_syncs_giving(Heat_recorder& recorder, std::function<void()> give = {}) {
        Arm(std::move(give));
        Binary_file::Set_Fault_Hook(
            [this, &recorder](Binary_file::Operation op, const std::string&, int64_t, int64_t) {
                if (op != Binary_file::Operation::sync) return Binary_file::Fault{};
                std::function<void()> give;
                {
                    std::lock_guard lock(guard_);
                    give = std::exchange(give_, nullptr);
                }
                if (give) {
                    give();
                    ++given;
                }
                Hold_For_Frames(recorder, Two_seconds_of_frames);
                return Binary_file::Fault{};
            });
    }
    ~Slow_syncs_giving() { Binary_file::Set_Fault_Hook(nullptr); }
    Slow_syncs_giving(const Slow_syncs_giving&) = delete;
    Slow_syncs_giving& operator=(const Slow_syncs_giving&) = delete;

    // The next sync gives `give` as it begins.
    void Arm(std::function<void()> give) {
        std::lock_guard lock(guard_);
        give_ = std::move(give);
    }
    std::atomic<int> given{0};  // signals given

private:
    std::mutex guard_;
    std::function<void()> give_;
};

class Start_signal : public Heat_console {
protected:
    void TearDown() override {
        Binary_file::Set_Fault_Hook(nullptr);
        Heat_console::TearDown();
    }
    // A running console whose box is on a serial adapter (a fake port of `port`), past its quiet periods, with heat
    // A initiated and the start slot.
    Form_capture_multi_file& Console_With_Serial_Box(const std::shared_ptr<Fake_modem_port::State>& port) {
        controlbox::Interface_kit::Set_Port_Maker(
            [port](const std::string&) { return std::make_unique<Fake_modem_port>(port); });
        Non_dependant::Write_Ini("controlbox", "serial_port", "/dev/ttyUSB7", Ini_file_path);
        Form_capture_multi_file& console = Running_Console();
        // Opened again, as the load does, on a clock the quiet periods after the load and the attach are over on.
        console.Box_Tick = [] { return 0; };
        console.Open_Control_Box();
        console.Box_Tick = [] { return 2 * Form_capture_multi_file::Box_Quiet_ms; };
        EXPECT_FALSE(console.obj_phidget()->Simulated());
        EXPECT_TRUE(console.obj_phidget()->Attached());
        // The window system's input times are the tick's: an event has come a moment after its own time.
        QMouseEvent fresh(QEvent::MouseMove, QPointF(1, 1), console.mapToGlobal(QPointF(1, 1)), Qt::NoButton,
                          Qt::NoButton, Qt::NoModifier);
        fresh.setTimestamp(static_cast<uint32_t>(sys::timeGetTime()));
        QApplication::sendEvent(&console, &fresh);
        console.Text_Heat_ID[0]->setText("1");
        console.Command_newFile_Click(0);
        EXPECT_TRUE(Done(console));
        EXPECT_EQ(console.State(0), State::Initiated);
        return console;
    }
    // The heat's start within one poll of the box and one frame of the camera after its signal. Its frame is no
    // earlier than the one the recorder had taken at the signal, and came from the camera no later than a poll and a
    // frame after it: on a busy machine the recorder may take frames that came before the signal only after it.
    static testing::AssertionResult Within_A_Poll_And_A_Frame(const Read_back& heat, const Signal& signal) {
        constexpr int32_t bound = Serial_board::Poll_Interval_ms + Frame_ms;
        const int32_t late = heat.start_local - signal.local;
        const int32_t frame_late = sys::Tick_Diff(heat.start_tick, signal.at.tick);
        const int32_t frames_late = heat.start_events - signal.events;
        if (late < -Clock_reading_ms || late > bound || sys::Tick_Diff(heat.start_tick, signal.tick) < 0 ||
            frame_late > bound || frames_late < 0)
            return testing::AssertionFailure() << "started " << late << " ms after its signal, at a frame that came "
                                               << frame_late << " ms after it, " << frames_late
                                               << " frames after the one taken at the signal";
        return testing::AssertionSuccess();
    }
};

}  // namespace

TEST_F(Start_signal, A_start_given_while_the_window_is_held_up_is_timed_at_its_signal) {
    enum class By { box, button };
    enum class During { new_file, abort, start, window_blocked };
    struct Row {
        const char* what;
        By by;
        During during;
    } rows[] = {
        {"box, during another heat's New file", By::box, During::new_file},
        {"box, during an Abort of another heat", By::box, During::abort},
        {"box, during a Start of another heat", By::box, During::start},
        {"button, during another heat's New file", By::button, During::new_file},
        {"button, during an Abort of another heat", By::button, During::abort},
        {"button, during a Start of another heat", By::button, During::start},
        {"box, the window thread blocked", By::box, During::window_blocked},
        {"button, the window thread blocked", By::button, During::window_blocked},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto port = std::make_shared<Fake_modem_port::State>();
        Form_capture_multi_file& console = Console_With_Serial_Box(port);
        Heat_recorder& recorder = console.Recorder();
        if (row.during == During::abort) {
            ASSERT_NO_FATAL_FAILURE(New_Started_Heat(console, 1, "2"));
            Test_dialogs::Instance().Answer(ui::vbOK);
        } else {
            console.Text_Heat_ID[1]->setText("2");
            if (row.during == During::start) {
                console.Command_newFile_Click(1);
                ASSERT_TRUE(Done(console));
            }
        }
        console.Set_Active_Heat_start(0);
        ASSERT_TRUE(Ready_For_A_Start(console));

        // The start button on the box pressed, or the Start button clicked: its input comes now, and the window
        // handles it when it can.
        Signal signal;
        const auto give = [&] {
            signal = Signal_Now(recorder);
            if (row.by == By::box) {
                port->Set_Lines(Modem_port::DCD);
            } else {
                QMetaObject::invokeMethod(
                    &console, [&console, at = signal.at.tick] { Click_At(*console.Command_start[0], at); },
                    Qt::QueuedConnection);
            }
        };
        if (row.during == During::window_blocked) {
            give();
            Hold_For_Frames(recorder, Two_seconds_of_frames);
        } else {
            Slow_syncs_giving slow(recorder, give);
            State after = State::Empty;
            switch (row.during) {
            case During::new_file: console.Command_newFile_Click(1), after = State::Initiated; break;
            case During::abort: console.Handle_Abort(1), after = State::Aborted; break;
            case During::start: console.Handle_Start_Event(1), after = State::Started; break;
            case During::window_blocked: break;
            }
            // The syncs end before the hook goes.
            ASSERT_TRUE(Wait_For([&] { return console.State(1) == after && console.State(0) == State::Started; }));
            EXPECT_EQ(slow.given, 1);
        }
        ASSERT_TRUE(Wait_For([&] { return console.State(0) == State::Started; }));
        EXPECT_TRUE(Within_A_Poll_And_A_Frame(Read(console.File_path(0)), signal));
        EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().size() == (row.during == During::abort ? 1u : 0u))
            << testing::PrintToString(Test_dialogs::Instance().Shown_Prompts());
        // The next row starts from a fresh console, with no started heat to restore.
        ui::Destroy_All_Forms();
        Test_dialogs::Instance().Reset();
        Use_Folder(Test_folder());
    }
}

// A capture segment records from its signal, by the box's capture switch and by the Capture button, however late the
// window handles it: its first frame is the first after its start was given, within one poll of the box and one frame
// of the camera; and it ends at its signal likewise, the box's even with the window thread blocked.
TEST_F(Start_signal, A_segment_records_from_its_signal_to_its_signal_while_the_window_is_held_up) {
    enum class By { box, button };
    enum class During { new_file, window_blocked };
    struct Row {
        const char* what;
        By by;
        During during;
    } rows[] = {
        {"box, during other heats' New files", By::box, During::new_file},
        {"box, the window thread blocked", By::box, During::window_blocked},
        {"button, during other heats' New files", By::button, During::new_file},
        {"button, the window thread blocked", By::button, During::window_blocked},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto port = std::make_shared<Fake_modem_port::State>();
        Form_capture_multi_file& console = Console_With_Serial_Box(port);
        Heat_recorder& recorder = console.Recorder();
        ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
        ASSERT_TRUE(Done(console));
        ASSERT_EQ(console.State(0), State::Started);
        console.Set_Active_heat(0);
        const std::string path = console.File_path(0);

        // The capture switch closed or opened, or Capture pressed or let go: its input comes now.
        const auto give = [&](Signal& signal, bool on) {
            signal = Signal_Now(recorder);
            if (row.by == By::box) {
                port->Set_Lines(on ? uint32_t{Modem_port::RI} : 0u);
            } else {
                const QEvent::Type type = on ? QEvent::MouseButtonPress : QEvent::MouseButtonRelease;
                QMetaObject::invokeMethod(
                    &console, [&console, type, at = signal.at.tick] { Mouse_At(*console.Command_Capture, type, at); },
                    Qt::QueuedConnection);
            }
        };
        // One hook for the whole segment: its writer reads it as it appends.
        std::optional<Slow_syncs_giving> slow;
        if (row.during == During::new_file) slow.emplace(recorder);
        // The signal given while the window is held up: by the window thread itself, or during a New file of
        // another slot whose every sync is slow.
        const auto held_up = [&](Signal& signal, bool on, int16_t other) {
            if (row.during == During::window_blocked) {
                give(signal, on);
                Hold_For_Frames(recorder, Two_seconds_of_frames);
                return;
            }
            const int given = slow->given;
            slow->Arm([&give, &signal, on] { give(signal, on); });
            console.Text_Heat_ID[static_cast<size_t>(other)]->setText(QString::number(other + 1));
            console.Command_newFile_Click(other);
            ASSERT_TRUE(Wait_For([&] { return console.State(other) == State::Initiated; }));
            EXPECT_EQ(slow->given, given + 1);
        };
        Signal start, end;
        ASSERT_NO_FATAL_FAILURE(held_up(start, true, 1));
        ASSERT_TRUE(Wait_For([&] { return recorder.Segment_Open(); }));
        const int32_t written = recorder.Frames_Written();
        ASSERT_TRUE(Wait_For([&] { return recorder.Frames_Written() >= written + 5; }));
        ASSERT_NO_FATAL_FAILURE(held_up(end, false, 2));
        ASSERT_TRUE(Wait_For([&] { return !recorder.Segment_Open(); }));
        // The segment's frames appended and its header stored before the slow syncs end.
        ASSERT_TRUE(Done(console));
        slow.reset();
        EXPECT_FALSE(console.Command_Capture->isChecked());

        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        ASSERT_GT(store.Num_Frames(), 0);
        // The heat was started in this run of the camera: its counts are the camera's.
        store.Read_RGB_sample(1, false);
        const int32_t first = store.Capture_HDMI_events();
        const int32_t first_came = store.KD3_Capture_mill();
        store.Read_RGB_sample(store.Num_Frames(), false);
        const int32_t last = store.Capture_HDMI_events();
        const int32_t last_came = store.KD3_Capture_mill();
        EXPECT_EQ(last - first, store.Num_Frames() - 1);
        store.Close_File();
        // No frame the recorder had taken at a signal is on the wrong side of it, and the segment's first and last
        // frames are within a poll and a frame of their signals: by the frames taken since, or by when they came
        // from the camera. (On a busy machine the recorder may take frames that came before a signal only after it,
        // or the camera may give none for a while.)
        constexpr int32_t bound = Serial_board::Poll_Interval_ms + Frame_ms;
        const auto within = [](int32_t frames_since, int32_t came, const Signal& signal) {
            return frames_since * Frame_ms <= bound || sys::Tick_Diff(came, signal.at.tick) <= bound;
        };
        EXPECT_GE(first - 1, start.events);
        EXPECT_TRUE(within(first - 1 - start.events, first_came, start))
            << "began " << first - 1 - start.events << " frames after its signal";
        EXPECT_GE(last, end.events);
        // Capture's release is a window event: with the window thread blocked, nothing sees it until the window
        // goes on, and the frames appended meanwhile stay in the segment (nothing before the end is lost).
        if (row.by == By::box || row.during != During::window_blocked) {
            EXPECT_TRUE(within(last - end.events, last_came, end)) << "ended " << last - end.events << " frames late";
        }
        EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty())
            << testing::PrintToString(Test_dialogs::Instance().Shown_Prompts());
        ui::Destroy_All_Forms();
        Test_dialogs::Instance().Reset();
        Use_Folder(Test_folder());
    }
}

// The capture switch opened where it ends no segment (the panel tests the wiring, or a quiet period) while the window
// thread is blocked: the segment Capture holds open loses no frame, and those after the opening go on to its file.
TEST_F(Start_signal, A_capture_switch_opened_where_it_ends_nothing_holds_back_no_frame) {
    struct Row {
        const char* what;
        std::function<void(Form_capture_multi_file&)> no_end;
    } rows[] = {
        {"the panel tests the wiring",
         [](Form_capture_multi_file& console) {
             console.item_test_control_box->trigger();
             ASSERT_TRUE(console.Frame_Control_box->isVisible());
         }},
        {"in the quiet period after the load", [](Form_capture_multi_file& console) { console.Box_Tick = [] { return 0; }; }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        auto port = std::make_shared<Fake_modem_port::State>();
        Form_capture_multi_file& console = Console_With_Serial_Box(port);
        Heat_recorder& recorder = console.Recorder();
        ASSERT_NO_FATAL_FAILURE(Start_When_Ready(console, 0));
        ASSERT_TRUE(Done(console));
        console.Set_Active_heat(0);
        const std::string path = console.File_path(0);
        ASSERT_NO_FATAL_FAILURE(row.no_end(console));
        port->Set_Lines(Modem_port::RI);
        ASSERT_TRUE(Wait_For([&] { return console.obj_phidget()->InputState(5); }));
        Mouse_At(*console.Command_Capture, QEvent::MouseButtonPress, sys::timeGetTime());
        ASSERT_TRUE(Wait_For([&] { return recorder.Segment_Open(); }));
        const int32_t written = recorder.Frames_Written();
        ASSERT_TRUE(Wait_For([&] { return recorder.Frames_Written() >= written + 5; }));

        const Signal opened = Signal_Now(recorder);
        port->Set_Lines(0);
        Hold_For_Frames(recorder, Two_seconds_of_frames);
        const int32_t before = recorder.Frames_Written();
        ASSERT_TRUE(Wait_For([&] { return !console.obj_phidget()->InputState(5); }));
        EXPECT_TRUE(recorder.Segment_Open());
        // The frames that came while the window was blocked reach the file.
        ASSERT_TRUE(Wait_For([&] { return recorder.Frames_Written() >= before + Two_seconds_of_frames / 2; }));
        Mouse_At(*console.Command_Capture, QEvent::MouseButtonRelease, sys::timeGetTime());
        ASSERT_TRUE(Wait_For([&] { return !recorder.Segment_Open(); }));
        ASSERT_TRUE(Done(console));

        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        ASSERT_GT(store.Num_Frames(), 0);
        store.Read_RGB_sample(1, false);
        const int32_t first = store.Capture_HDMI_events();
        store.Read_RGB_sample(store.Num_Frames(), false);
        const int32_t last = store.Capture_HDMI_events();
        EXPECT_EQ(last - first, store.Num_Frames() - 1);
        EXPECT_GT(last, opened.events + Two_seconds_of_frames / 2);
        store.Close_File();
        EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty())
            << testing::PrintToString(Test_dialogs::Instance().Shown_Prompts());
        ui::Destroy_All_Forms();
        Test_dialogs::Instance().Reset();
        Use_Folder(Test_folder());
    }
}
