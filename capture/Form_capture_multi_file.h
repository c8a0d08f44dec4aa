#pragma once
// The heat capture console: the camera (the capture device, the source choice, start and stop), three
// heat slots that each record a heat into its own capture file (New file, Start, capture segments, Abort,
// Finish), the control box that starts heats and opens and closes capture segments, and the members that
// start-up and shutdown call. Frames are recorded on the capture worker (Heat_recorder); this window sends
// it the segment and start commands and shows what it reports.
#include "Heat_recorder.h"
#include "Owed_counts.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Form.h"
#include "platform/ui/Timed_button.h"
#include "shell/Module_Vantorel.h"
#include "store/cls_VideoFile_handler.h"

#include <QString>

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

class QAction;
class QGroupBox;
class QMenu;
class QTimer;
class QLabel;
class QLineEdit;
class QMenuBar;
class QPushButton;
class Heat_file_work;
class cls_Capture_HDMI;
namespace controlbox {
class Interface_kit;
}
namespace ui {
class Picture_box;
}

class Form_capture_multi_file : public ui::Form {
public:
    static constexpr int Slots = 3;
    // A slot's state is kept here, never read back from what its labels show.
    // Restored: a heat found started at the console's start and taken back after the operator's OK; its
    // file's header holds the start.
    enum class Slot_state { Empty, Initiated, Started, Aborted, Finished, Restored };

    static Form_capture_multi_file& Instance() { return ui::Instance_Of<Form_capture_multi_file>(); }
    Form_capture_multi_file();
    ~Form_capture_multi_file() override;

    // When the console has a capture device: stops its capture.
    void Stop_Capture();
    // When the console has a capture device: ends an open segment, stops the device, disconnects its
    // frame events and releases it.
    void Terminate_obj_Capture_HDMI();
    // The console's rotate flag is the one program-wide setting Capture_Rotated, which the crop choice
    // sets; the start-up window's later False would stop a rotated camera, so this has no effect.
    void Set_Capture_Rotate(bool rotate) { (void)rotate; }
    // Makes the capture device when there is none and gives it Crop_Width x Crop_Height and the rotation.
    // Refused with a message while a heat is started or a segment is open: that heat's frame count and
    // JPEG limit stay as they were.
    void Set_OBJ_Capture_Crop();
    // A choice of source and format (the source dialog's): the device selects the saved source and
    // format; when the console is in use the camera starts with them at once, otherwise at the
    // console's next activation. A source not found opens the source dialog, or says that none is
    // selected when the dialog was cancelled. Refused, as a new crop is, while a heat is started.
    void Set_Source_and_Property();

    // True, after saying so, while a heat is started or a segment is open: `change` would restart the
    // camera's frame count under it (and a saved format would become a started heat's after a crash).
    bool Refuse_While_Started(const std::string& change);
    // Tells plainly, in one message, of every heat the slots hold (started, aborted or restored) that was
    // recorded at another source format (size and rate) or crop than frames of `format` ("W*H/rate")
    // cropped as the camera crops: such frames would not match its picture and times, and none is
    // recorded for it; and of every heat not yet started whose Start `format` would be refused at (a rate
    // a heat cannot count in). `source` says where the format comes from ("the camera now delivers").
    // True when one was told.
    bool Tell_Format_Mismatch(const std::string& format, const std::string& source);

    // Whether the file work of a heat operation runs, or an operation waits for it.
    bool File_Work_Running() const;

    // Whether the console holds a capture device (from the start-up crop choice or a source choice).
    bool Has_Capture_Device() const { return obj_Capture_HDMI_ != nullptr; }
    cls_Capture_HDMI* obj_Capture_HDMI() const { return obj_Capture_HDMI_.get(); }
    Heat_recorder& Recorder() { return *recorder_; }

    // ---- heat operations ----
    void Command_newFile_Click(int16_t slot);
    void Handle_Start_Event(int16_t slot);
    // A capture segment of the slot's heat, signalled now: it records from this moment on; its file is opened after
    // what came for the heat before (Capture_Turn).
    void Handle_Capture_Start(int16_t slot);
    // Ends the open segment now, on the slot and file it was opened on; nothing without an open segment.
    void Handle_Capture_End();
    // Frames a capture kept in Frame_Buffers instead of compressing each as it arrived, appended to the slot's
    // heat, the record buffer first fixed from them when the slot's store has none. This console
    // compresses every frame as it arrives, so nothing calls it.
    void Append_Frames_from_Object(int16_t slot);
    void Handle_Abort(int16_t slot);
    void Command_Finish_Click(int16_t slot);
    // The slot is finished: no start, no file, and its ini record names the file as finished.
    void Clear_Heat(int16_t slot);
    // The capture slot and the start slot; Set_Active_Heat_start moves the start slot alone.
    void Set_Active_heat(int16_t slot);
    void Set_Active_Heat_start(int16_t slot);
    void Update_File_Size(int16_t slot);
    void Load_capture_folder();

    // ---- started heats found at the console's start ----
    // Asks whether to restore the started heats the ini records; OK restores them, Cancel removes the
    // records. Nothing is asked when there is none.
    void Restore_Offer();
    // With load False: found tells whether a record of a started heat (not yet restored) exists. With
    // load True: restores each into its slot; a record that cannot be read, or whose file is missing or
    // damaged, is skipped with a message and the others go on. The start, the heat ID and the record
    // buffer come from the file's header, never from the record.
    void Check_for_Active_Heats(bool load, bool& found);
    // The record buffer of a restored heat is its file's (`buffer`, from its header); the one its ini
    // record `value` notes is only compared, and a difference logged.
    void Reset_JPG_maxsize(const std::string& heat, const std::string& value, int32_t buffer, const std::string& path);
    // Removes the records of every slot but those of heats the slots hold in this session.
    void Delete_Heat_ini_entries();
    // A record of ini "active_heats": "<path>,started,<start>,<heat ID>,<record buffer>" or
    // "<path> finished". A folder or heat ID may hold "," or "started": the path is the first prefix
    // before ",started," that ends in ".kd3" and names an existing file.
    struct Started_record {
        bool started = false;
        std::string path;      // "" when no path can be read from it
        bool file_found = false;
    };
    static Started_record Read_Started_Record(const std::string& value);
    void Load_Event_name();
    void save_Event();
    // The event name box shows the program's event name, the one a New file gives.
    void Show_Event_Name();

    Slot_state State(int16_t slot) const { return slot_[Index(slot)].state; }
    const std::string& File_path(int16_t slot) const { return slot_[Index(slot)].path; }
    int16_t Capture_Heat() const { return m_Capture_Heat; }
    int16_t Start_Heat() const { return m_Start_Heat; }
    // The heat ID or event name as it may stand in a file name.
    static std::string File_Name_Safe(const std::string& text);

    // The device's frame event, on the window thread: nothing while the program is exiting, else HDMI_event.
    void obj_Capture_HDMI_HDMIreceived();
    // One frame handled on the window thread: heat times, frames written and the paused indicator.
    void HDMI_event();
    // Escape pressed at `at` in any window of the program while frames arrive asks, once per press, to abort the
    // start slot, however late the window handles the press. The first key or button held is what counts (none
    // below Escape's code); an Escape that closes a dialog is the dialog's.
    void Escape_Pressed(const sys::Moment& at);
    void Update_Heat_Times();

    // The controls of each slot, indexed by slot.
    std::array<QGroupBox*, Slots> Frame_capture{};
    std::array<QLineEdit*, Slots> Text_Heat_ID{};
    std::array<QPushButton*, Slots> Command_newFile{}, Command_abort{}, Command_Finish{};
    // A start's moment is its click's input, however late the click is handled.
    std::array<ui::Timed_button*, Slots> Command_start{};
    std::array<QLabel*, Slots> Label_active_capture{}, Label_active_start{}, Label_filename{}, Label_heat_time{},
        Label_start_time{}, Label_file_size{};
    std::array<QLabel*, Slots> Lbl_heat_ID{}, Lbl_file_size{}, Lbl_elapsed_time{}, Lbl_start_time{}, Lbl_file_name{};
    std::array<QGroupBox*, Slots> Frame_active{};
    // Shown while the slot's file work waits for another program that holds its heat.
    std::array<QLabel*, Slots> Label_waiting{};
    QPushButton* Command_Capture;
    QLabel* Label_num_written;
    QLabel* Label_paused;
    QLabel* Lbl_capture_folder;
    QGroupBox* Frame_event_name;
    QLineEdit* Text_Event_name;

    // ---- the window around the slots ----
    // Unless previews are allowed while capturing: hides the live preview and clears "Video preview".
    void Hide_Video_preview();
    // Shows the live preview in run mode 1.
    void do_Preview();
    // Stops the capture and has the review window open the last finished heat, the console hidden.
    void View_Last_Finished();
    // Asks for a new timing correction; an answer that is no number (Cancel's empty one too) raises
    // the conversion error and stores nothing.
    void item_timing_correction_Click();
    void Timer1_Timer();
    // A rate above 0 shows in blue, above 27 in red; 0 or below keeps what the label showed.
    void Show_Running_Fps(int16_t fps);
    // Clears "HDMI Performance" and hides the frame-arrival monitor (its own hide button calls it).
    void Hide_HDMI_performance();
    QAction *item_preview, *item_test_control_box, *item_view_last, *item_select_video, *item_exit;
    QAction* item_allow_preview;
    QAction* item_HDMI_performance;
    QAction *item_stop_camera, *item_timing_correction;
    QAction* item_about;
    QAction *item_measured_fps, *Item_pausecam, *item_direct_compress, *item_direct_write_compressed,
        *item_direct_compress_results, *item_debug_form, *item_my_size, *item_playpop, *item_simulated_box;
    QMenu *menu_specials, *menu_debug;
    // Shown in a development run.
    QLabel* Shape_circle;
    QGroupBox* Frame_PC_time;
    // The running arm the device draws after every frame handled here: red while a segment is open.
    QGroupBox* Frame_camera_monitor;
    ui::Picture_box* Picture_HDMI_arm;
    QLabel *Label_PC_Time, *Label_running_FPS;
    QTimer* Timer1;

    // ---- the control box ----
    // Inputs the box uses: 0 remote start contact, 1 arming switch, 2 start button, 5 capture switch;
    // output 0 is the lamp. Inputs count only when 5000 ms have passed since the load and since the
    // last attach; a change inside such a quiet period is dropped without any effect.
    static constexpr int32_t Box_Quiet_ms = 5000;
    static constexpr int Box_Inputs = 8;
    // The kit the ini names: ini "controlbox"/"serial_port" a serial adapter's device path, else the
    // simulated board (attached only when a test or the developer window attaches it).
    void Open_Control_Box();
    controlbox::Interface_kit* obj_phidget() const { return obj_phidget_.get(); }
    bool p_Phidget_Attached() const { return p_Phidget_Attached_; }
    // The millisecond tick the quiet periods are measured with; a test puts a fake clock here before
    // Open_Control_Box.
    std::function<int32_t()> Box_Tick;
    int32_t m_Load_Tick = 0;
    // An input change, which the box saw at `at`. Changes that arrive while a heat operation or an earlier change is
    // still being handled wait in order and follow it (In_Turn); a start keeps the moment the box saw.
    void obj_phidget_OnInputChange(int32_t Index, bool NewState, const sys::Moment& at);
    void obj_phidget_OnAttach();
    void obj_phidget_OnDetach();
    void Display_Control_Box();
    void Draw_LED();
    void Update_Control_Box_Led();
    void Set_Phidget_State(int16_t Index, bool State);
    void Handle_start_mouseup(int16_t heat);
    void item_test_control_box_Click();
    void Picture_LED_Press(bool pressed);
    bool LED_Lit() const { return led_lit_; }
    bool Armed_Remote_State() const { return armed_remote_; }
    // The last message of a heat operation started by the box: shown here, never in a blocking box, until
    // a start or a capture segment goes through.
    QLabel* Label_box_message;
    QGroupBox* Frame_Control_box;
    QLabel *Label_remote, *Picture_LED, *Label_attached, *Label_serial, *Label_cb_version;
    std::array<QWidget*, 2> Frame_toggle{}, Shape_on{}, Shape_off{};
    std::array<QLabel*, 2> Toggle_circle{};
    // The start button (0), and input 3 (1), which acts on no heat.
    std::array<QLabel*, 2> Shape_Button{};

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(int16_t& cancel, int16_t unload_mode) override;
    // The desktop's close request: the console has no Close command, the operator leaves by "Exit".
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    static size_t Index(int16_t slot);
    // Whether the slot holds, in this session, the heat recorded in `path` (started, aborted or restored).
    bool Holds_Live_Heat(int16_t slot, const std::string& path) const;
    // The caption of a started slot, or of the slot of the open segment; "" when there is none.
    std::string Started_Heat() const;
    // Presses and clicks on a slot's frame, heat ID, labels and marks choose it.
    bool Slot_Selection_Event(QObject* watched, QEvent* event);
    bool Select_Saved_Source();
    // A crop in camera pixels, and whether the camera is turned (a preset higher than 1080 pixels).
    struct Crop {
        int32_t width = 0, height = 0;
        bool rotated = false;
        // As the start-up window's "Preset Crop" names it ("400*1400" for a turned 1400 x 400).
        std::string Preset() const;
    };
    // The source a heat was recorded from, as its header keeps it.
    struct Recorded_source {
        std::string format;  // "W*H/rate"; "" when the header does not say
        Crop crop;
        bool interlaced = true;
    };
    static Recorded_source Recorded_Source(cls_VideoFile_handler& open_store);
    struct Slot {
        Slot_state state = Slot_state::Empty;
        std::string path;  // the capture file; kept after Finish
        int32_t buffer = 0;  // its record buffer, as its header said at the start or the restoration; 0: not known
        // What the heat was recorded from, as its header said at its start, its restoration or its last segment.
        Recorded_source recorded;
    };
    // Why frames of `format` cropped as `camera` do not fit a heat recorded from `recorded`: its text
    // ("was recorded at ...; <source> ..."), "" when they fit or the format says nothing; which of the
    // two differs; and the heat's crop as its preset was chosen.
    struct Source_mismatch {
        std::string text;
        bool format = false, crop = false;
        std::string heat_crop;
    };
    static Source_mismatch Source_Mismatch(const Recorded_source& recorded, const std::string& format, const Crop& camera,
                                           const std::string& source);
    // Where a heat's crop is chosen, for a heat recorded at another crop than the camera's.
    static std::string Crop_Advice(const std::string& heat, const Source_mismatch& mismatch);
    // The refusal of `refused` (New file, Start) under a camera whose rate a heat cannot count in.
    static std::string Untimed_Refusal(const std::string& heat, const std::string& refused, const std::string& format,
                                       const std::string& again);
    void Tell_Untimed_Refusal(const std::string& told);
    // ---- the heats' file work ----
    // Runs `step`, the file work of a heat operation on slot s, off the window thread, then `end`, what the
    // window makes of it, on it through its event loop (Heat_file_work); an error of either is reported at
    // `location` where `armed`. The window goes on at once. A step that lasts shows so on its slot, and with a busy
    // cursor, until it ends (at once where it waits for another program); its end tells what it has to tell as the
    // operation would have (on the notice row for the box's), and the operations that came for the slot meanwhile
    // follow it.
    void File_Step(int16_t s, const char* location, bool armed, std::function<void()> step, std::function<void()> end);
    // While the slot's file work runs, an operation on the slot waits its turn: true when `operation` was put off.
    // A box's operation stays the box's.
    bool Follows_File_Work(int16_t s, std::function<void()> operation);
    void Run_Following(int16_t s);
    // The slot's file work lasts (it works on the heat's file, or waits for another program that holds the heat),
    // or has ended: its panel and the cursor say so.
    void Show_Waiting(int16_t s, bool waiting);
    // Quitting: the file work going on ends, and what followed it; the console says so while it waits.
    void Finish_File_Work();
    // The end of the slot's segment: its statistics and counts go into the heat's header as the file closes, with
    // the counts of earlier segments the heat owes; a header that does not take them leaves them owed, and says so.
    void Close_Segment(int16_t s, int64_t serial, int16_t fps, const std::string& last_capture_time);
    // ---- counts a heat owes ----
    // Step indexes of the file work beside the slots': the writer of the counts of heats no slot holds, and the
    // watch of the heats another program holds.
    static constexpr int Owed_Writer = Slots, Owed_Watch = Slots + 1;
    // The slot that holds the heat of `path` in this session (started, aborted, restored or only initiated); -1
    // when none does.
    int16_t Slot_Holding(const std::string& path) const;
    // `more` is owed to its heat; where another program holds the heat (`held`), it is watched for.
    void Owe(const Owed_counts& more, bool held);
    // Takes what the heat of `path` owes for a write of its header (empty where nothing is owed, or a write has it
    // already); Settle_Owed gives back what the write did not take.
    Owed_counts Take_Owed(const std::string& path);
    void Settle_Owed(const Owed_counts& taken, bool written);
    // The counts owed, in the ini file, so that they reach their heats after a restart of the program too.
    void Keep_Owed() const;
    // Those an earlier run kept: owed again, each written at once.
    void Take_Kept_Owed();
    // Writes the counts the heat of `path` owes: as the file work of the slot that holds it, after what came for
    // that slot before (the end of a segment of the heat carries them), or else on the writer of its own.
    void Write_Owed_Counts(const std::string& path);
    // Watches, off the window thread, the heats owed counts whose last write another program refused, and writes
    // each as soon as it is let go of.
    void Watch_Owed_Counts();
    // A Start refused on a heat not started: its panel shows no start time.
    void Show_Not_Started(int16_t s);
    // The crop the camera's frames have: the device's, else the crop chosen.
    Crop Camera_Crop() const;
    // Capture_Property and Actual_Sample from the camera's present format, for a header.
    void Take_Source_Texts();
    void Start_Camera();
    void Start_Capture();
    void Build_Slot(int slot, QWidget* client);
    void Build_Window(QWidget* client);
    // Captions every slot's frame with its letter and shows its file size.
    void Arrange_Frames();
    void Build_Debug_Menu(QMenuBar* bar);
    void Show_Clock();
    void Paint_Preview();
    void Paint_State(int slot);
    // The slot holds no heat (a New file made none): its panel shows none, as after the load.
    void Show_No_Heat(int16_t slot);
    void Command_Capture_Mouse(QEvent* event);
    void Check_Capture_Held();
    // The disk refused a segment's frames: the operator is told once per heat until it records again.
    void Tell_Write_Failure(int slot, const std::string& path, const std::string& reason, int32_t not_recorded);
    void Frame_arrived_on_worker(cls_Capture_HDMI& device);
    // The notice that frames are held back; an empty one hides it.
    void Show_Paused(const QString& notice);
    // Places the heats' panels, each as tall as its file name and waiting line need, then the notice rows and the
    // control box panel below them, each notice as tall as its wrapped text; the window as tall as they need.
    void Arrange_Rows();
    void Build_Control_Box_Panel(QWidget* client);
    // The moment of a start signal: time of day, and the camera's last frame tick and frame count.
    struct Start_signal {
        int32_t local = 0;
        int32_t tick = 0;
        int32_t events = 0;
    };
    // Now; or at `at`, a moment gone by (the box saw the signal, or its input came, while the window was busy), also
    // on the thread that read the box.
    Start_signal Take_Start_Signal();
    Start_signal Take_Start_Signal(const sys::Moment& at);
    // A capture segment's start (`on`) or end as its signal comes (Capture pressed or let go, the box's capture
    // switch): the recorder takes the frames from the start's signal and none after the end's at once; the rest
    // follows in turn.
    void Capture_Signal(bool on, const Start_signal& signal);
    // Begins recording a segment of the slot's heat from `signal`; its serial, 0 where one is open already.
    int64_t Begin_Capture(int16_t s, const Start_signal& signal);
    // The begun segment's turn: the checks, then the opening of its file, after what came for the heat before. A
    // segment refused records nothing.
    void Capture_Turn(int16_t s, int64_t serial);
    // The ended segment's turn (at `local`, its end's time of day): its file's header takes its counts, after what
    // came for the heat before.
    void Capture_End_Turn(const Heat_recorder::Segment& ended, int32_t local);
    // Starts the slot's heat at `signal`, the moment the signal came, however late it is handled.
    void Handle_Start_Event(int16_t slot, const Start_signal& signal);
    struct Box_change {
        int32_t index;
        bool state;
        int32_t tick;
        Start_signal signal;  // taken when the change came: a start that waited keeps its moment
        // The capture switch acted as it changed: the segment begun then (its slot and serial), or ended then.
        bool captured = false;
        int16_t capture_slot = 0;
        int64_t begun = 0;
        Heat_recorder::Segment ended;
    };
    // Runs `operation` (a press of the operator's, a change of the box, a heat let go of) now, or, while a heat
    // operation is being handled, once it and those that came before have ended: operations run in the order they
    // came, none in the middle of another.
    void In_Turn(std::function<void()> operation);
    void Run_In_Turn();
    void Box_Change(const Box_change& change);
    void Box_Act(const Box_change& change);
    bool In_Quiet_Period(int32_t tick) const;
    void Box_Start_Event(int16_t slot, const Start_signal& signal);
    // Runs a heat operation the box started: its messages go to the notice line, not to a dialog.
    void As_Box_Operation(const std::function<void()>& operation);
    // Shows `text` on the notice row and keeps `logged` in the event log as the box's.
    void Box_Notice(const std::string& text, const std::string& logged);
    // Tells the operator `told` and keeps `logged` in the event log, once: in an operation of the box on the
    // notice row.
    void Tell_Logged(const std::string& told, const std::string& logged, int32_t buttons);
    // A start or a capture segment went through: what a refused one told no longer holds.
    void Clear_Box_Notice();
    void Open_Control_Box_Kit();
    // A serial port that cannot be opened or went away: the operator is told once, and the event log.
    void Tell_Box_Port_Fault(const std::string& what, const std::string& reason, const std::string& then);
    // Held by every heat operation: what comes In_Turn waits until the outermost one has ended.
    class Heat_operation {
    public:
        explicit Heat_operation(Form_capture_multi_file& console);
        ~Heat_operation();
        Heat_operation(const Heat_operation&) = delete;
        Heat_operation& operator=(const Heat_operation&) = delete;

    private:
        Form_capture_multi_file& console_;
    };

    std::unique_ptr<cls_Capture_HDMI> obj_Capture_HDMI_;
    std::unique_ptr<Heat_recorder> recorder_;
    std::array<Slot, Slots> slot_{};
    std::array<std::deque<std::function<void()>>, Slots> following_{};
    // Used on the window thread alone. By heat; those a write has taken, until its end.
    std::map<std::string, Owed_counts> owed_;
    std::set<std::string> owed_taken_;
    std::set<std::string> owed_held_;  // heats whose last write of owed counts another program refused
    std::deque<std::string> owed_writes_;  // heats no slot holds that wait for the writer
    // The notice row's text, for a heat whose owed counts it tells of: it goes once they are written.
    std::map<std::string, QString> owed_notices_;
    std::unique_ptr<cls_VideoFile_handler> owed_store_;  // the writer's
    std::atomic<bool> stop_watching_{false};  // the console unloads: no watch of owed counts goes on
    // After what its steps use: they end before it goes.
    std::unique_ptr<Heat_file_work> file_work_;
    // A step shows on its slot's panel once it has lasted this long; a step that waits for another program at once.
    static constexpr int Working_Shown_ms = 300;
    std::array<QTimer*, Slots> working_shown_{};
    // Per slot: the camera's tick of the last frame at the start signal, and the time of day of the signal
    // (all a restored heat brings back). Whether a slot is started is its state, not a tick above 0.
    std::array<int32_t, Slots> m_Start_Tick{}, m_Start_Local{};
    QString paused_notice_;
    int16_t m_Capture_Heat = 0;
    int16_t m_Start_Heat = 0;
    int32_t frame_counter_ = 0;
    int32_t preview_counter_ = 0;
    std::atomic<bool> frame_pending_{false};
    int32_t reported_held_back_ = 0;
    bool capture_held_ = false;  // the operator holds Command_Capture down
    std::array<bool, Slots> write_failure_told_{};
    QString write_notice_;  // a disk that took no more frames, shown until frames are written again
    bool& m_Capture_Rotate = Module_Vantorel::Capture_Rotated;  // no copy of its own that could differ
    std::unique_ptr<controlbox::Interface_kit> obj_phidget_;
    bool p_Phidget_Attached_ = false;
    std::string box_port_;  // the serial port the ini names; "" for the simulated box
    bool box_fault_told_ = false;
    int32_t attach_tick_ = 0;
    bool attached_once_ = false;
    bool armed_remote_ = false;
    bool in_turn_running_ = false;
    bool closing_ = false;  // the unload waits for the file work: frames are no longer shown
    bool lamp_pressed_ = false;
    bool led_lit_ = false;
    int heat_operations_ = 0;
    int box_operations_ = 0;
    std::deque<std::function<void()>> in_turn_;
    std::array<bool, Box_Inputs> box_inputs_{};  // the inputs as they were at the change being handled
    // The camera has been started once: the restore offer is over.
    bool m_Recovery_Done = false;
    // The slots whose heats are being taken back from their files: their records stay. The camera started meanwhile
    // tells its format once they are back.
    std::array<bool, Slots> restoring_{};
    int16_t restored_last_ = -1;  // the last slot of the answer taken back so far
    bool mismatch_after_restore_ = false;
    // The present source choice has been set up: the camera is set up and started once per choice, so
    // a mere activation never restarts it (a running heat keeps its frame count and JPEG limit).
    bool choice_set_up_ = false;
};
