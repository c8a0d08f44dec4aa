#pragma once
// The recording side of the capture console: one capture file store per heat slot, and the capture segments that
// record into them. The capture worker (Frame) never waits on a disk: under the recorder's lock it stamps each frame
// and keeps a copy of its picture, and the recorder's writer thread appends the frames of each segment, off the
// lock, to the file the segment was opened on, in order, each once. Start values are taken under the same lock, so
// a start takes the last frame's tick and count as they were at the start signal.
//
// A segment records from its signal. The pictures of the last moments are kept (Pre_Roll_ms), so a segment begun
// a little after its signal (the window was busy) still takes every frame that came after it; and the frames of a
// segment whose file is still opening (another program holds its header, an earlier step of its heat runs) wait in
// memory until it is open. While the file work of the recording heat writes its header, its store is lent to that
// work and the writer leaves it alone; its frames wait meanwhile, and the work never waits for them. Everything kept
// in memory at once stays under one bound (Most_Held_Bytes): a frame beyond it is counted, not recorded.
//
// A heat's frame counts go on by the frames its time has held: when the camera ran again after a stop,
// or the heat was taken back after the program ended, its next frame's count is its last recorded
// count (or its start's) plus the frame periods since then, so frame-count times stay true. Its ticks
// go on likewise when the machine was restarted meanwhile (its tick counts from a new origin): the
// heat's start tick is of the old clock, so frame-timestamp times stay true.
#include "Frame_history.h"
#include "Held_messages.h"
#include "store/cls_VideoFile_handler.h"

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

class cls_Capture_HDMI;

class Heat_recorder {
public:
    static constexpr int Slots = 3;
    // Pictures kept in memory at once, those of the last moments and those that wait for their segment's file:
    // frames beyond this many bytes are counted, not recorded, so a disk that never comes back takes no more of
    // the memory.
    static constexpr int64_t Most_Held_Bytes = int64_t{256} << 20;
    // How far back a segment begun after its signal finds its frames.
    static constexpr int32_t Pre_Roll_ms = 4000;

    // What a segment did, read when it ends.
    struct Segment {
        int64_t serial = 0;  // 0: no segment
        int slot = -1;
        std::string path;     // the heat's file, once it was opened
        bool opened = false;  // its file was opened for it: its end closes it
        int32_t frames_written = 0;
        int32_t m_Segment_Max_JPG = 0;
        int32_t m_Segment_Min_JPG = 999999;
        int32_t reductions = 0;    // lower qualities tried for this segment's frames
        int32_t held_back = 0;     // frames not recorded while recording was paused
        // Frames without a JPEG that fits the file, refused by the store, or beyond the bound.
        int32_t not_recorded = 0;
        int32_t beyond_bound = 0;  // of those: frames that found the memory for waiting frames full
        std::string write_error;   // why the disk took no more of this segment's frames; "" when it did
        // What the store said as it appended (held, never shown on the writer's thread).
        std::vector<std::shared_ptr<Held_messages>> said;
    };
    struct Start_values {
        int32_t tick = 0;
        int32_t events = 0;
    };

    // The writer thread starts.
    Heat_recorder();
    // The writer ends; frames still waiting are dropped, as at a power cut.
    ~Heat_recorder();
    Heat_recorder(const Heat_recorder&) = delete;
    Heat_recorder& operator=(const Heat_recorder&) = delete;

    // The slot's store. Error 91 once released. While a segment's file is open on it, the writer shares it: it is
    // used through With_Store.
    cls_VideoFile_handler& Store(int slot);
    // Runs `work` with the slot's store, within one action on its heat (cls_VideoFile_handler::Header_action).
    // Where a segment's file is open on it (`segment_here`, also a segment that ended and whose frames are still
    // being appended) its heat's header is held for the action first, while the writer appends; then the store is
    // lent to `work`, which may write and sync but leaves the file open, while the segment's frames wait. Neither
    // waits for the other beyond the one frame being appended. Any other slot's store is the caller's alone while
    // no segment's file is open on it. Call from the slot's file work.
    void With_Store(int slot, const std::function<void(cls_VideoFile_handler& store, bool segment_here)>& work);
    // The console unloads: the stores go, their files closed. Call with no segment left.
    void Release_Stores();

    // A capture segment of the slot's heat, signalled when the camera's count was `signal_events`: from now on it
    // takes every frame that came after the signal, those the recorder still keeps of the last moments among them,
    // each fitted under `record_buffer` where that is known (above 0). Its serial; 0 where a segment is open
    // already (one at a time), and nothing is begun.
    int64_t Begin_Segment(int slot, int32_t signal_events, int32_t record_buffer);
    // Whether a segment was opened, and when not, what the operator is told of it ("" where the store has told it).
    struct Opened {
        bool open = false;
        std::string refusal;
        explicit operator bool() const { return open; }
    };
    // Opens the heat's file at `path` for the begun segment `serial`, with its own record buffer from its header;
    // then the writer appends the segment's frames to it, those that waited first. Another program that holds the
    // file is waited for on the caller's thread while the segment's frames wait in memory. Nothing is open, the
    // segment records nothing, and the file is as it was, when it cannot be opened (its refusal says why), has no
    // record buffer yet, may not be written or holds a start or start tick no capture writes (a damaged file),
    // which are told plainly with the file; or when `refuse`, the caller's look at the open heat, says why. Call
    // from the slot's file work.
    Opened Open_File_for_Direct_Append(int64_t serial, const std::string& path,
                                       const std::function<std::string(cls_VideoFile_handler&)>& refuse = {});
    // The begun segment records nothing: its frames are dropped (it was refused before its file was opened).
    void Cancel_Segment(int64_t serial);
    // Ends the open segment: no frame is taken for it any more, nor kept of those still waiting that came after
    // the camera's count `signal_events` (the end's signal). What it did so far.
    Segment End_Segment(std::optional<int32_t> signal_events = std::nullopt);
    // An end of the open segment signalled when the camera's count was `signal_events`, seen off the window thread
    // before the window takes it: the segment's frames that came after the signal wait, neither appended nor
    // dropped, until End_Segment takes the end (and drops them) or Release_End lets them go on to the file (it was
    // no end). Any thread.
    void Hold_End(int32_t signal_events);
    void Release_End();
    // The ended segment once every frame it took is appended to its file (or dropped where none was opened): call
    // once from its slot's file work, which closes the file after it.
    Segment Finished_Segment(int64_t serial);
    // The slot's latest segment as counted so far, for display.
    Segment Last_Segment(int slot) const;
    bool Segment_Open() const { return m_Segment_Open; }
    int Segment_Slot() const;
    // Whether a segment of the slot is open, or its frames still go to its file.
    bool Recording_Into(int slot) const;

    // The last frame's tick and frame count at this moment.
    Start_values Take_Start_Values();
    // The last frame the recorder had taken at the tick `at`, a moment gone by; nothing where none had come yet.
    std::optional<Frame_history::Frame> Frame_At(int32_t at) const;
    // The slot's heat has just been started in this run of the camera: its counts and ticks are the camera's.
    void Started(int slot);

    // While paused (the review window is shown) frames of an open segment are counted, not recorded.
    void Pause(bool paused) { paused_ = paused; }
    bool Paused() const { return paused_; }
    bool Holding_Back() const { return paused_ && m_Segment_Open; }

    // Read on any thread, for display: of the latest segment, as it records and once it has ended.
    int32_t Frames_Written() const { return m_Frames_Written; }
    int32_t Held_Back_Frames() const { return held_back_; }
    int64_t Frames_Seen() const { return frames_seen_; }
    // The disk has refused the open segment's frames (full, read-only): they are counted, not recorded.
    bool Write_Failed() const { return write_failed_; }
    int32_t Not_Recorded() const { return not_recorded_; }
    // Frames of the open segment not recorded because the memory for waiting frames was full.
    int32_t Beyond_Bound() const { return beyond_bound_; }
    // Bytes of pictures kept in memory now, and the bound they stay under (Most_Held_Bytes, or a test's lower one).
    int64_t Held_Bytes() const { return held_bytes_; }
    void Held_Bound(int64_t bytes) { held_bound_ = bytes; }

    // The capture worker's per-frame work (the device's HDMIreceived).
    void Frame(cls_Capture_HDMI& device);

private:
    // Where a heat's counts and ticks go on from: its last recorded frame, or its start.
    struct Count_base {
        int32_t events = 0;
        int32_t local = 0;
        int32_t tick = 0;
        bool recorded = false;  // a frame, not the start
        bool started = false;   // the heat had a start when the segment opened: its ticks are measured from it
    };
    // The offset from the camera's count to the heat's, and the camera run it holds for.
    struct Count_offset {
        int64_t run = -1;
        int64_t offset = 0;
    };
    // The offset from the camera's tick to the heat's (not 0 only when the machine was restarted since the
    // heat's base), found at the heat's first frame in this run of the program and kept for the run: the
    // clock cannot restart while the program runs, so a time of day set meanwhile moves no tick.
    struct Clock_offset {
        std::string path;  // the heat it was found for
        std::optional<int32_t> tick;
    };
    // The heat's count and tick for a frame.
    struct Heat_stamp {
        int32_t count = 0;
        int32_t tick = 0;
    };
    // Ticks and time of day since the base that differ by more than this mean a restarted clock. A
    // start's tick is its last frame's, up to the camera's arrival window older than its time of day,
    // and the two clocks drift apart slowly; a restart puts them apart by at least the old machine's
    // uptime at the base.
    static constexpr int32_t Clock_Restart_ms = 2000;
    // A frame as the camera gave it, its picture copied (the device's is the next frame's soon).
    struct Frame_record {
        int64_t run = 0;  // the camera run it came in
        int32_t events = 0, tick = 0, local = 0, delta = 0;
        int16_t quality = 0;
        int32_t reductions = 0;  // lower qualities tried for it
        std::vector<uint8_t> jpeg;
    };
    // A segment from its beginning until its file work has taken its end.
    struct Segment_run {
        Segment tally;
        bool ready = false;   // its file is open: the writer appends its frames
        bool writing = false;  // the writer appends one of its frames now
        int32_t fit = 0;       // the record buffer its frames are fitted under; 0 while not known
        int32_t frame_period = 40;  // ms per frame of its file
        Count_base base;
        std::deque<Frame_record> frames;  // waiting to be appended
        // An end seen before the window took it: frames after this camera run and count are not appended yet.
        std::optional<std::pair<int64_t, int32_t>> end_held;
    };
    // Whether the frame is on disk; if not, why the disk took it not ("" where the store refused it itself).
    struct Appended {
        bool written = false;
        std::string failure;
        std::shared_ptr<Held_messages> said;  // what the store said as it appended, where it said anything
    };
    Heat_stamp Heat_Stamp(Segment_run& run, const Frame_record& frame);
    static Appended Append(cls_VideoFile_handler& store, const Frame_record& frame, const Heat_stamp& stamp);
    // Counts the frame's outcome into its segment; under the lock.
    void Count(Segment_run& run, const Frame_record& frame, const Heat_stamp& stamp, const Appended& appended);
    // Under the lock: the frame waits for its segment's writer, or is counted where the bound is reached.
    void Hold(Segment_run& run, Frame_record&& frame);
    // Under the lock: a copy of the frame the device has now.
    static Frame_record Copy(cls_Capture_HDMI& device, int64_t run, int32_t size);
    // Under the lock: the frame is kept as one of the last moments', while no segment is open.
    void Keep_Recent(cls_Capture_HDMI& device);
    void Drop_Frames(std::deque<Frame_record>& frames, size_t keep);
    std::shared_ptr<Segment_run> Find(int64_t serial) const;
    // Forgets the segment; its frames, if any are left, are dropped. Under the lock.
    void Forget(const std::shared_ptr<Segment_run>& run);
    // The writer thread: appends the frames of every segment whose file is open and whose store is not lent.
    void Write_Frames();
    std::shared_ptr<Segment_run> Writable() const;
    // Under the lock: the latest segment's figures, for display.
    void Show(const Segment_run& run);

    mutable std::mutex mutex_;
    std::condition_variable writer_wakes_;  // a frame can be appended, or the writer stops
    std::condition_variable appended_;       // the writer has appended a frame, or a store is given back
    std::array<std::unique_ptr<cls_VideoFile_handler>, Slots> obj_File_Handler;
    std::array<bool, Slots> lent_{};  // the slot's store is lent to its file work: the writer leaves it alone
    std::atomic<bool> m_Segment_Open{false};
    std::atomic<bool> paused_{false};
    std::shared_ptr<Segment_run> open_;  // the open segment, which takes frames
    std::vector<std::shared_ptr<Segment_run>> runs_;  // begun and not yet forgotten, oldest first: open_ among them
    std::array<Segment, Slots> last_segments_{};  // each slot's latest segment, once forgotten
    int64_t serials_ = 0;
    int64_t shown_ = 0;  // the latest segment: its figures are shown until the next begins
    std::deque<Frame_record> recent_;  // while no segment is open: the frames of the last moments
    std::atomic<int64_t> held_bytes_{0};  // pictures kept: recent_ and every segment's waiting frames
    std::atomic<int64_t> held_bound_{Most_Held_Bytes};
    Start_values last_;
    Frame_history history_;
    int64_t run_ = 0;  // camera runs seen: the camera's count starts again at each
    std::array<Count_offset, Slots> offsets_{};
    std::array<Clock_offset, Slots> clocks_{};
    bool stopping_ = false;
    std::atomic<bool> write_failed_{false};
    std::atomic<int32_t> not_recorded_{0};
    std::atomic<int32_t> beyond_bound_{0};
    std::atomic<int32_t> m_Frames_Written{0};
    std::atomic<int32_t> held_back_{0};
    std::atomic<int64_t> frames_seen_{0};
    std::thread writer_;  // last: it starts once the rest is made
};
