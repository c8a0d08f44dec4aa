#pragma once
// The recording side of the capture console: one capture file store per heat slot, and the capture
// segment that appends frames to one of them. Frames arrive on the capture worker (Frame); segments open and
// close, and start values are taken, under the same lock, so every frame of an open segment is appended once,
// in order, to the file the segment was opened on, and a start takes the last frame's tick and count as they
// were at the start signal. That lock is held for bookkeeping and the worker's own appends only: never while a
// heat's file waits for another program, nor while a header is written and synced. While the file work of the
// recording heat writes its header, its store is lent to that work and the worker keeps the heat's frames in
// memory, in order; the work appends them once it is done. So the worker never waits on a disk or another
// program, and the recording of every heat goes on.
//
// A heat's frame counts go on by the frames its time has held: when the camera ran again after a stop,
// or the heat was taken back after the program ended, its next frame's count is its last recorded
// count (or its start's) plus the frame periods since then, so frame-count times stay true. Its ticks
// go on likewise when the machine was restarted meanwhile (its tick counts from a new origin): the
// heat's start tick is of the old clock, so frame-timestamp times stay true.
#include "Frame_history.h"
#include "store/cls_VideoFile_handler.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

class cls_Capture_HDMI;

class Heat_recorder {
public:
    static constexpr int Slots = 3;

    // What a segment did, read when it ends.
    struct Segment {
        int slot = -1;
        std::string path;  // the heat's file
        int32_t frames_written = 0;
        int32_t m_Segment_Max_JPG = 0;
        int32_t m_Segment_Min_JPG = 999999;
        int32_t reductions = 0;    // lower qualities tried for this segment's frames
        int32_t held_back = 0;     // frames not recorded while recording was paused
        int32_t not_recorded = 0;  // frames without a JPEG that fits the file, or refused by the store
        std::string write_error;   // why the disk took no more of this segment's frames; "" when it did
    };
    struct Start_values {
        int32_t tick = 0;
        int32_t events = 0;
    };

    Heat_recorder();
    Heat_recorder(const Heat_recorder&) = delete;
    Heat_recorder& operator=(const Heat_recorder&) = delete;

    // The slot's store. Error 91 once released. The slot of the open segment shares it with the capture
    // worker: it is used through With_Store.
    cls_VideoFile_handler& Store(int slot);
    // Runs `work` with the slot's store, within one action on its heat (cls_VideoFile_handler::Header_action).
    // The store of the open segment's slot (`segment_here`) has its heat's header held for the action first,
    // while the worker appends; then it is lent to `work`, which may write and sync, while the worker holds the
    // heat's frames; they are appended before With_Store returns. Neither waits for the other. Any other slot's
    // store is the caller's alone while a segment cannot open on it. Call from the slot's file work.
    void With_Store(int slot, const std::function<void(cls_VideoFile_handler& store, bool segment_here)>& work);
    // The console unloads: the stores go, their files closed. Call with no segment open.
    void Release_Stores();

    // Whether a segment was opened, and when not, what the operator is told of it ("" where the store has told it).
    struct Opened {
        bool open = false;
        std::string refusal;
        explicit operator bool() const { return open; }
    };
    // Opens the slot's file for appending, with its own record buffer from its header, and opens a segment on
    // it. The file is opened before the recorder is locked: another program that holds it is waited for on the
    // caller's thread while the frames of every heat go on. Call with no segment open and none opening.
    // Nothing is open, and the file is as it was, when it cannot be opened (its refusal says why), has no
    // record buffer yet, may not be written or holds a start or start tick no capture writes (a damaged file),
    // which are told plainly with the file; or when `refuse`, the caller's look at the open heat, says why.
    Opened Open_File_for_Direct_Append(int slot, const std::string& path,
                                       const std::function<std::string(cls_VideoFile_handler&)>& refuse = {});
    // Ends the open segment: no further frame is taken for it. The slot's file stays open for its header. What
    // it did so far; frames its heat's file work holds for it are appended and counted once that work is done.
    Segment End_Segment();
    // The slot's last segment, with every frame it took: call from the slot's file work once it has ended.
    Segment Ended_Segment(int slot) const;
    bool Segment_Open() const { return m_Segment_Open; }
    int Segment_Slot() const;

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

    // Read on any thread, for display.
    int32_t Frames_Written() const { return m_Frames_Written; }
    int32_t Held_Back_Frames() const { return held_back_; }
    int64_t Frames_Seen() const { return frames_seen_; }
    // The disk has refused the open segment's frames (full, read-only): they are counted, not recorded.
    bool Write_Failed() const { return write_failed_; }
    int32_t Not_Recorded() const { return not_recorded_; }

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
    // The heat's count and tick for a frame of the open segment.
    struct Heat_stamp {
        int32_t count = 0;
        int32_t tick = 0;
    };
    // Ticks and time of day since the base that differ by more than this mean a restarted clock. A
    // start's tick is its last frame's, up to the camera's arrival window older than its time of day,
    // and the two clocks drift apart slowly; a restart puts them apart by at least the old machine's
    // uptime at the base.
    static constexpr int32_t Clock_Restart_ms = 2000;
    Heat_stamp Heat_Stamp(int32_t camera_events, int32_t camera_tick, int32_t local);
    // A frame of the open segment as its record takes it.
    struct Frame_record {
        int32_t local = 0, tick = 0, delta = 0, count = 0;
        int16_t quality = 0;
        int32_t size = 0;
        const uint8_t* jpeg = nullptr;
        std::vector<uint8_t> held;  // the picture's copy, while the worker holds the frame
    };
    // Whether the frame is on disk; if not, why the disk took it not ("" where the store refused it itself).
    struct Appended {
        bool written = false;
        std::string failure;
    };
    static Appended Append(cls_VideoFile_handler& store, const Frame_record& frame);
    // Counts the frame's outcome into the slot's segment; under the lock.
    void Count(int slot, const Frame_record& frame, const Appended& appended);
    // What a slot's segment did, and the frames the worker holds for it while its store is lent.
    struct Slot_segment {
        Segment tally;
        bool lent = false;
        std::vector<Frame_record> held;
        int64_t held_bytes = 0;
    };
    // Frames held for a lent store beyond this many bytes of pictures are counted, not recorded: a disk that
    // never comes back takes no more than this of the memory.
    static constexpr int64_t Most_Held_Bytes = int64_t{256} << 20;
    // Appends, off the lock, what the worker held for the slot while its store was lent, until nothing is held
    // any more; then the store is the worker's again.
    void Give_Back(int slot, cls_VideoFile_handler& store);

    mutable std::mutex mutex_;
    std::array<std::unique_ptr<cls_VideoFile_handler>, Slots> obj_File_Handler;
    std::atomic<bool> m_Segment_Open{false};
    std::atomic<bool> paused_{false};
    int open_slot_ = -1;  // the open segment's slot
    std::array<Slot_segment, Slots> segments_{};
    int32_t buffer_size_ = 0;  // the open segment's file's record buffer
    Start_values last_;
    Frame_history history_;
    int64_t run_ = 0;  // camera runs seen: the camera's count starts again at each
    std::array<Count_offset, Slots> offsets_{};
    std::array<Clock_offset, Slots> clocks_{};
    Count_base base_;
    int32_t frame_period_ = 40;  // ms per frame of the open segment's file
    std::atomic<bool> write_failed_{false};
    std::atomic<int32_t> not_recorded_{0};
    std::atomic<int32_t> m_Frames_Written{0};
    std::atomic<int32_t> held_back_{0};
    std::atomic<int64_t> frames_seen_{0};
};
