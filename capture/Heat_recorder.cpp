/*
 * Keeps camera frames for capture segments and appends them to each slot's file from a writer
 * thread. Frame, under mutex_, copies each frame into recent_ while no segment is open, or into
 * the open segment's queue through Hold. The writer takes, through Writable, the first ready,
 * unlent and unheld segment with frames. It stamps the front frame with the heat's count and tick
 * and appends it with the lock released, then counts the outcome. held_bytes_ sums every kept
 * picture against held_bound_.
 */
#include "Heat_recorder.h"

#include "cls_Capture_HDMI.h"
#include "platform/sys/Sys_clock.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/VbError.h"
#include "review/Heat_header_damage.h"
#include "shell/mTrace.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

Heat_recorder::Heat_recorder() {
    for (auto& store : obj_File_Handler) store = std::make_unique<cls_VideoFile_handler>();
    writer_ = std::thread([this] { Write_Frames(); });
}

Heat_recorder::~Heat_recorder() {
    {
        // stopping_ is set under the lock so the writer's wait predicate cannot miss it; the
        // writer returns at its next wake even with frames queued.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    writer_wakes_.notify_all();
    writer_.join();
}

cls_VideoFile_handler& Heat_recorder::Store(int slot) {
    const std::unique_ptr<cls_VideoFile_handler>& store = obj_File_Handler.at(static_cast<size_t>(slot));
    // After Release_Stores every entry is null, so this raises Err_Object_Not_Set.
    if (!store) vb::Raise(vb::Err_Object_Not_Set);
    return *store;
}

void Heat_recorder::Release_Stores() {
    decltype(obj_File_Handler) stores;
    {
        std::lock_guard lock(mutex_);
        // Swapped out under the lock: the writer then finds a null store and counts its frames as
        // failed with "the store is gone".
        stores.swap(obj_File_Handler);
    }
    // Their files close, and their headers are written, off the lock.
    for (auto& store : stores) store.reset();
}

void Heat_recorder::With_Store(int slot, const std::function<void(cls_VideoFile_handler&, bool)>& work) {
    cls_VideoFile_handler& store = Store(slot);
    cls_VideoFile_handler::Header_action action(store);
    const auto ready = [&](const auto& run) { return run->tally.slot == slot && run->ready; };
    const auto writing = [&](const auto& run) { return run->tally.slot == slot && run->writing; };
    bool segment_here = false;
    {
        std::lock_guard lock(mutex_);
        // Only a ready segment, whose file is open, shares the store; one still waiting for its
        // file leaves the store to the work.
        segment_here = std::any_of(runs_.begin(), runs_.end(), ready);
    }
    if (!segment_here) return work(store, false);
    // Another program is waited for while the writer appends; the work then has the store to itself once the frame
    // being appended is on disk, and the segment's frames wait until it is done.
    store.Hold_Header();
    {
        // lent_ is set first so Writable skips this slot; the wait then lasts only while this
        // slot's frame in flight is appended.
        std::unique_lock lock(mutex_);
        lent_.at(static_cast<size_t>(slot)) = true;
        appended_.wait(lock, [&] { return std::none_of(runs_.begin(), runs_.end(), writing); });
    }
    // Clears the loan and wakes the writer; it runs on a throw as well as on return, so the slot's
    // frames never stay blocked.
    const auto give_back = [&] {
        {
            std::lock_guard lock(mutex_);
            lent_.at(static_cast<size_t>(slot)) = false;
        }
        writer_wakes_.notify_all();
    };
    try {
        work(store, true);
    } catch (...) {
        give_back();
        throw;
    }
    give_back();
}

int64_t Heat_recorder::Begin_Segment(int slot, int32_t signal_events, int32_t record_buffer) {
    std::lock_guard lock(mutex_);
    // One segment at a time: while one is open this returns 0 and begins nothing.
    if (open_) return 0;
    auto run = std::make_shared<Segment_run>();
    run->tally.serial = ++serials_;
    run->tally.slot = slot;
    run->fit = record_buffer;
    // The frames that came after the signal, of those the recorder still keeps.
    size_t first = recent_.size();
    while (first > 0 && recent_[first - 1].run == run_ && recent_[first - 1].events > signal_events) --first;
    // The walk back stops at the first kept frame of an earlier camera run, or with a count at or
    // below the signal. Kept counts 98 to 103 with signal 100 leave first at 101, so 101, 102 and
    // 103 move over with their reductions.
    for (size_t i = first; i < recent_.size(); ++i) {
        run->tally.reductions += recent_[i].reductions;
        run->frames.push_back(std::move(recent_[i]));
    }
    // The moved frames' bytes stay in held_bytes_, now in the segment's queue; the older kept
    // frames are dropped and their bytes taken off.
    recent_.resize(first);
    Drop_Frames(recent_, 0);
    open_ = run;
    shown_ = run->tally.serial;
    runs_.push_back(run);
    m_Segment_Open = true;
    m_Frames_Written = 0;
    held_back_ = 0;
    write_failed_ = false;
    not_recorded_ = 0;
    beyond_bound_ = 0;
    return run->tally.serial;
}

Heat_recorder::Opened Heat_recorder::Open_File_for_Direct_Append(
    int64_t serial, const std::string& path, const std::function<std::string(cls_VideoFile_handler&)>& refuse) {
    const std::shared_ptr<Segment_run> run = Find(serial);
    // A cancelled or finished serial opens nothing and has no refusal to tell.
    if (!run) return {false, {}};
    const int slot = run->tally.slot;
    cls_VideoFile_handler& store = Store(slot);
    Opened opened;
    Count_base base;
    int32_t buffer = 0, frame_period = 40;
    {
        // The store is worked on without mutex_, so frames keep arriving and other segments keep
        // being written while this open waits.
        cls_VideoFile_handler::Header_action action(store);
        if (store.File_open()) store.Close_File();
        store.File_name(path);
        const std::string unopened = store.Open_RGB_File("nothing is recorded");
        if (!store.File_open()) {
            // Cancelling drops the frames that waited for this file.
            Cancel_Segment(serial);
            return {false, unopened};
        }
        // Frames the file cannot take, or counted from a start that cannot be read, are refused before the first.
        std::string refusal = store.Read_only() ? "The capture file " + path + " is read-only; nothing is recorded."
                                                : Heat_header_damage::Start_Refusal(store, "nothing is recorded");
        buffer = store.RGB_Compressed_buffer_Size();
        // The caller's look is taken only when there is no refusal yet and the file has a record
        // buffer.
        if (refusal.empty() && buffer > 0 && refuse) refusal = refuse(store);
        if (!refusal.empty() || buffer <= 0) {
            store.Close_File();
            Cancel_Segment(serial);
            return {false, refusal};
        }
        // Where the heat's counts and ticks go on from: its last whole record, or its start.
        const bool started = store.Start_local_Mill_Time(1) > 0 || store.Start_PC_Mill_time(1) != 0;
        base = {store.Start_HDMI_events(1), store.Start_local_Mill_Time(1), store.Start_PC_Mill_time(1), false,
                started};
        // With records in the file, the last one becomes the base; if it cannot be read, the start
        // stays the base and the failure is traced.
        if (store.Num_Frames() > 0) {
            try {
                store.Read_RGB_sample(store.Num_Frames(), false);
                if (store.Frame_available())
                    base = {store.Capture_HDMI_events(), store.KD3_Capture_local(), store.KD3_Capture_mill(), true,
                            started};
            } catch (const VbError& e) {
                mTrace::Trace("*Heat_recorder: last record not read: ", e.Description());
            }
        }
        // The file's own period replaces the default 40 ms where it has one.
        if (store.mill_per_frame() > 0) frame_period = store.mill_per_frame();
        store.Position_at_End();
        opened.open = true;
    }
    {
        std::lock_guard lock(mutex_);
        Clock_offset& clock = clocks_.at(static_cast<size_t>(slot));
        // The clock offset is kept for the same file and cleared for another, so Heat_Stamp finds
        // it again at this heat's first frame.
        if (clock.path != path) clock = {path, std::nullopt};
        run->base = base;
        run->frame_period = frame_period;
        run->fit = buffer;
        run->tally.path = path;
        run->tally.opened = true;
        run->ready = true;
    }
    writer_wakes_.notify_all();
    return opened;
}

void Heat_recorder::Cancel_Segment(int64_t serial) {
    std::lock_guard lock(mutex_);
    const std::shared_ptr<Segment_run> run = Find(serial);
    if (!run) return;
    if (open_ == run) {
        open_.reset();
        m_Segment_Open = false;
    }
    Forget(run);
}

Heat_recorder::Segment Heat_recorder::End_Segment(std::optional<int32_t> signal_events) {
    std::lock_guard lock(mutex_);
    if (!open_) return {};
    const std::shared_ptr<Segment_run> run = std::exchange(open_, nullptr);
    m_Segment_Open = false;
    write_failed_ = false;
    // Queued frames past the end's signal are dropped from the back, stopping at one of an earlier
    // camera run or with a count at or below it.
    if (signal_events) {
        size_t keep = run->frames.size();
        while (keep > 0 && run->frames[keep - 1].run == run_ && run->frames[keep - 1].events > *signal_events) --keep;
        Drop_Frames(run->frames, keep);
    }
    // Taking the end clears any held end and wakes the writer, so the rest of the queue goes on to
    // the file.
    if (std::exchange(run->end_held, std::nullopt)) writer_wakes_.notify_all();
    return run->tally;
}

void Heat_recorder::Hold_End(int32_t signal_events) {
    std::lock_guard lock(mutex_);
    // The end is tagged with the current camera run, so frames of a later run also count as after
    // it.
    if (open_) open_->end_held = {{run_, signal_events}};
}

void Heat_recorder::Release_End() {
    {
        std::lock_guard lock(mutex_);
        if (!open_ || !std::exchange(open_->end_held, std::nullopt)) return;
    }
    writer_wakes_.notify_all();
}

Heat_recorder::Segment Heat_recorder::Finished_Segment(int64_t serial) {
    std::unique_lock lock(mutex_);
    const std::shared_ptr<Segment_run> run = Find(serial);
    if (!run) return {};
    // Waits until the writer has emptied the queue and finished its frame in flight; where the
    // file never opened it does not wait, and Forget drops what is left.
    appended_.wait(lock, [&] { return !run->ready || (run->frames.empty() && !run->writing); });
    Forget(run);
    return run->tally;
}

Heat_recorder::Segment Heat_recorder::Last_Segment(int slot) const {
    std::lock_guard lock(mutex_);
    // The newest live segment of the slot comes first; the last forgotten one only when none is
    // live.
    for (auto at = runs_.rbegin(); at != runs_.rend(); ++at)
        if ((*at)->tally.slot == slot) return (*at)->tally;
    return last_segments_.at(static_cast<size_t>(slot));
}

int Heat_recorder::Segment_Slot() const {
    std::lock_guard lock(mutex_);
    return open_ ? open_->tally.slot : -1;
}

bool Heat_recorder::Recording_Into(int slot) const {
    std::lock_guard lock(mutex_);
    return std::any_of(runs_.begin(), runs_.end(), [&](const auto& run) { return run->tally.slot == slot; });
}

std::shared_ptr<Heat_recorder::Segment_run> Heat_recorder::Find(int64_t serial) const {
    const auto at =
        std::find_if(runs_.begin(), runs_.end(), [&](const auto& run) { return run->tally.serial == serial; });
    return at == runs_.end() ? nullptr : *at;
}

void Heat_recorder::Forget(const std::shared_ptr<Segment_run>& run) {
    Drop_Frames(run->frames, 0);
    run->ready = false;
    // Kept per slot so Last_Segment still answers once the segment is erased.
    last_segments_.at(static_cast<size_t>(run->tally.slot)) = run->tally;
    runs_.erase(std::remove(runs_.begin(), runs_.end(), run), runs_.end());
}

void Heat_recorder::Drop_Frames(std::deque<Frame_record>& frames, size_t keep) {
    while (frames.size() > keep) {
        held_bytes_ -= static_cast<int64_t>(frames.back().jpeg.size());
        frames.pop_back();
    }
}

Heat_recorder::Start_values Heat_recorder::Take_Start_Values() {
    std::lock_guard lock(mutex_);
    return last_;
}

std::optional<Frame_history::Frame> Heat_recorder::Frame_At(int32_t at) const {
    std::lock_guard lock(mutex_);
    return history_.At(at);
}

void Heat_recorder::Started(int slot) {
    std::lock_guard lock(mutex_);
    const auto s = static_cast<size_t>(slot);
    // A heat started in this camera run has count offset 0 for this run and tick offset 0 for its
    // file, so Heat_Stamp keeps both.
    offsets_.at(s) = {run_, 0};
    clocks_.at(s) = {Store(slot).File_name(), 0};
}

Heat_recorder::Heat_stamp Heat_recorder::Heat_Stamp(Segment_run& run, const Frame_record& frame) {
    const auto slot = static_cast<size_t>(run.tally.slot);
    const Count_base& base = run.base;
    Count_offset& offset = offsets_.at(slot);
    Clock_offset& clock = clocks_.at(slot);
    // Offsets are found again only for a new camera run (count) or a heat without a tick offset.
    // Example: base count 500 at 10,000 ms, a restarted camera's count 3 at 12,000 ms, period 40:
    // since 2,000 gives 50 periods, offset 500 + 50 - 3 = 547, count 550.
    if (offset.run != frame.run || !clock.tick) {
        int64_t since = int64_t{frame.local} - base.local;
        // A frame at 1,000 ms after a base at 86,399,000 gives -86,398,000; adding a day gives
        // 2,000.
        if (since < 0) since += 86400000;  // past midnight
        if (offset.run != frame.run) {
            int64_t periods = std::llround(static_cast<double>(since) / run.frame_period);
            // After a recorded base the count moves on by at least one period, never repeating the
            // last count.
            if (base.recorded) periods = std::max<int64_t>(periods, 1);
            offset = {frame.run, int64_t{base.events} + periods - frame.events};
        }
        if (!clock.tick) {
            // A restarted machine's tick counts from a new origin, while the heat's start tick is of the
            // old one: its ticks go on from the base's by the time of day instead.
            clock.tick = 0;
            // Where the ticks since the base stray from the time of day by more than
            // Clock_Restart_ms, the offset makes the stamp's tick go on from base.tick by since;
            // otherwise it stays 0.
            if (base.started && std::abs(sys::Tick_Diff(frame.tick, base.tick) - since) > Clock_Restart_ms)
                clock.tick = sys::Tick_Diff(sys::Tick_Add(base.tick, static_cast<int32_t>(since)), frame.tick);
        }
    }
    return {static_cast<int32_t>(std::clamp<int64_t>(frame.events + offset.offset, 0, INT32_MAX)),
            sys::Tick_Add(frame.tick, *clock.tick)};
}

Heat_recorder::Appended Heat_recorder::Append(cls_VideoFile_handler& store, const Frame_record& frame,
                                              const Heat_stamp& stamp) {
    Appended appended;
    const int32_t refused_before = store.Refused_Frames();
    // Nothing of the store comes up on this thread: what it says is held for the segment's end.
    auto said = std::make_shared<Held_messages>();
    {
        // A disk that takes no more is told to the operator by the console, never as a program error.
        const auto failed = [&](const VbError& e) {
            if (appended.failure.empty())
                appended.failure = e.Description().empty() ? "the disk refused the frame" : e.Description();
        };
        // The store's reports during the append become the frame's failure instead of being shown.
        vb::Report_Redirect redirect([&](const VbError& e, std::string_view, std::string_view) { failed(e); });
        try {
            store.Append_Compressed_RGB_Frame(frame.local, stamp.tick, frame.delta, frame.quality,
                                              static_cast<int32_t>(frame.jpeg.size()), frame.jpeg.data(), stamp.count);
        } catch (const VbError& e) {
            failed(e);
        }
    }
    said->Stop_Holding();
    if (!said->Empty()) appended.said = std::move(said);
    // A frame counts as written only with no failure and no new refusal by the store.
    appended.written = appended.failure.empty() && store.Refused_Frames() == refused_before;
    return appended;
}

void Heat_recorder::Count(Segment_run& run, const Frame_record& frame, const Heat_stamp& stamp,
                          const Appended& appended) {
    Segment& tally = run.tally;
    if (appended.said) tally.said.push_back(appended.said);
    if (!appended.written) {
        // The segment's first disk failure becomes its write error; write_failed_ is raised only
        // for the open segment.
        if (!appended.failure.empty() && tally.write_error.empty()) tally.write_error = appended.failure;
        ++tally.not_recorded;
        if (!appended.failure.empty() && open_.get() == &run) write_failed_ = true;
        Show(run);
        return;
    }
    const auto size = static_cast<int32_t>(frame.jpeg.size());
    tally.m_Segment_Max_JPG = std::max(tally.m_Segment_Max_JPG, size);
    tally.m_Segment_Min_JPG = std::min(tally.m_Segment_Min_JPG, size);
    ++tally.frames_written;
    // A written frame becomes the base later offsets are measured from.
    run.base = {stamp.count, frame.local, stamp.tick, true, run.base.started};
    Show(run);
}

void Heat_recorder::Show(const Segment_run& run) {
    // Only the shown segment updates the display, so an older segment's late frames never
    // overwrite the newer one's figures.
    if (run.tally.serial != shown_) return;
    m_Frames_Written = run.tally.frames_written;
    not_recorded_ = run.tally.not_recorded;
    beyond_bound_ = run.tally.beyond_bound;
    held_back_ = run.tally.held_back;
}

std::shared_ptr<Heat_recorder::Segment_run> Heat_recorder::Writable() const {
    // Frames come in order: where the first waiting one came after an end not yet taken, so did the rest.
    const auto held = [](const Segment_run& run) {
        const Frame_record& next = run.frames.front();
        // Pairs compare by camera run, then count: with an end held at run 2, count 100, a front
        // frame of run 2, count 101, or of run 3 waits.
        return run.end_held && std::pair(next.run, next.events) > *run.end_held;
    };
    for (const auto& run : runs_)
        if (run->ready && !run->frames.empty() && !lent_.at(static_cast<size_t>(run->tally.slot)) && !held(*run))
            return run;
    return nullptr;
}

void Heat_recorder::Write_Frames() {
    std::unique_lock lock(mutex_);
    for (;;) {
        std::shared_ptr<Segment_run> run;
        writer_wakes_.wait(lock, [&] { return stopping_ || (run = Writable()) != nullptr; });
        if (stopping_) return;
        // The frame leaves the queue and writing is set before the lock is released, so With_Store
        // and Finished_Segment wait for it while it is in flight.
        Frame_record frame = std::move(run->frames.front());
        run->frames.pop_front();
        run->writing = true;
        const Heat_stamp stamp = Heat_Stamp(*run, frame);
        cls_VideoFile_handler* store = obj_File_Handler.at(static_cast<size_t>(run->tally.slot)).get();
        lock.unlock();
        const Appended appended = store ? Append(*store, frame, stamp) : Appended{false, "the store is gone", {}};
        lock.lock();
        held_bytes_ -= static_cast<int64_t>(frame.jpeg.size());
        Count(*run, frame, stamp, appended);
        run->writing = false;
        appended_.notify_all();
    }
}

Heat_recorder::Frame_record Heat_recorder::Copy(cls_Capture_HDMI& device, int64_t run, int32_t size) {
    Frame_record frame{run,
                       device.HDMI_events(),
                       device.last_Capture_mill(),
                       device.last_Capture_local(),
                       device.last_Capture_delta(),
                       device.Last_Frame_Quality(),
                       device.Last_Frame_Reductions(),
                       {}};
    const uint8_t* jpeg = device.Last_JPG_addr();
    frame.jpeg.assign(jpeg, jpeg + size);
    return frame;
}

void Heat_recorder::Hold(Segment_run& run, Frame_record&& frame) {
    const auto size = static_cast<int64_t>(frame.jpeg.size());
    // The frames of the last moments give way first; beyond the bound the frame is counted, not recorded.
    while (!recent_.empty() && held_bytes_ + size > held_bound_) {
        held_bytes_ -= static_cast<int64_t>(recent_.front().jpeg.size());
        recent_.pop_front();
    }
    if (held_bytes_ + size > held_bound_) {
        ++run.tally.not_recorded;
        ++run.tally.beyond_bound;
        Show(run);
        return;
    }
    held_bytes_ += size;
    run.frames.push_back(std::move(frame));
    writer_wakes_.notify_all();
}

void Heat_recorder::Keep_Recent(cls_Capture_HDMI& device) {
    // Frames while the review window is shown are not recorded, nor kept for a segment begun after them.
    const int32_t size = paused_ ? 0 : device.Last_JPG_Compressed_Size();
    // A paused or empty frame clears every kept moment, so a segment never takes frames from
    // before the gap.
    if (size <= 0) {
        Drop_Frames(recent_, 0);
        return;
    }
    Frame_record frame = Copy(device, run_, size);
    // Kept moments older than Pre_Roll_ms before this frame's tick, or in the way of the bound,
    // leave from the front; a frame that still does not fit is not kept.
    while (!recent_.empty() && (sys::Tick_Diff(frame.tick, recent_.front().tick) > Pre_Roll_ms ||
                                held_bytes_ + size > held_bound_)) {
        held_bytes_ -= static_cast<int64_t>(recent_.front().jpeg.size());
        recent_.pop_front();
    }
    if (held_bytes_ + size > held_bound_) return;
    held_bytes_ += size;
    recent_.push_back(std::move(frame));
}

void Heat_recorder::Frame(cls_Capture_HDMI& device) {
    std::lock_guard lock(mutex_);
    const int32_t events = device.HDMI_events();
    // The camera ran again: its count started anew.
    if (events < last_.events) ++run_;
    last_ = {device.last_Capture_mill(), events};
    history_.Add({sys::timeGetTime(), last_.tick, events});
    ++frames_seen_;
    if (!open_) return Keep_Recent(device);
    Segment_run& run = *open_;
    Segment& tally = run.tally;
    if (paused_) {
        ++tally.held_back;
        Show(run);
        return;
    }
    tally.reductions += device.Last_Frame_Reductions();
    int32_t size = device.Last_JPG_Compressed_Size();
    if (size <= 0) {
        // No picture for this frame (the encoder failed or nothing fits): never an old picture with new times.
        ++tally.not_recorded;
        Show(run);
        return;
    }
    // An oversized frame is refitted by the device; the quality steps it tried are added whether
    // or not it fits.
    if (run.fit > 0 && size > run.fit) {
        const int32_t before = device.Reduced_Quality_Num();
        const bool fits = device.Fit_JPG_Under(run.fit);
        tally.reductions += device.Reduced_Quality_Num() - before;
        if (!fits) {
            ++tally.not_recorded;
            Show(run);
            return;
        }
        size = device.Last_JPG_Compressed_Size();
    }
    Frame_record frame = Copy(device, run_, size);
    // Its reductions are in the tally already; frames kept in recent_ keep theirs for
    // Begin_Segment to add.
    frame.reductions = 0;  // counted above
    Hold(run, std::move(frame));
}
