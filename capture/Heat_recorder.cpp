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
}

cls_VideoFile_handler& Heat_recorder::Store(int slot) {
    const std::unique_ptr<cls_VideoFile_handler>& store = obj_File_Handler.at(static_cast<size_t>(slot));
    if (!store) vb::Raise(vb::Err_Object_Not_Set);
    return *store;
}

void Heat_recorder::Release_Stores() {
    decltype(obj_File_Handler) stores;
    {
        std::lock_guard lock(mutex_);
        stores.swap(obj_File_Handler);
    }
    // Their files close, and their headers are written, off the lock.
    for (auto& store : stores) store.reset();
}

void Heat_recorder::With_Store(int slot, const std::function<void(cls_VideoFile_handler&, bool)>& work) {
    cls_VideoFile_handler& store = Store(slot);
    cls_VideoFile_handler::Header_action action(store);
    bool segment_here = false;
    {
        std::lock_guard lock(mutex_);
        segment_here = m_Segment_Open && open_slot_ == slot;
    }
    if (!segment_here) return work(store, false);
    // Another program is waited for while the worker appends; the work then has the store to itself, and the
    // worker holds the heat's frames until it is done.
    store.Hold_Header();
    {
        std::lock_guard lock(mutex_);
        segments_.at(static_cast<size_t>(slot)).lent = true;
    }
    try {
        work(store, true);
    } catch (...) {
        Give_Back(slot, store);
        throw;
    }
    Give_Back(slot, store);
}

void Heat_recorder::Give_Back(int slot, cls_VideoFile_handler& store) {
    Slot_segment& segment = segments_.at(static_cast<size_t>(slot));
    for (;;) {
        std::vector<Frame_record> held;
        {
            std::lock_guard lock(mutex_);
            if (segment.held.empty()) {
                segment.lent = false;
                return;
            }
            held.swap(segment.held);
            segment.held_bytes = 0;
        }
        for (const Frame_record& frame : held) {
            const Appended appended = Append(store, frame);
            std::lock_guard lock(mutex_);
            Count(slot, frame, appended);
        }
    }
}

Heat_recorder::Opened Heat_recorder::Open_File_for_Direct_Append(
    int slot, const std::string& path, const std::function<std::string(cls_VideoFile_handler&)>& refuse) {
    cls_VideoFile_handler& store = Store(slot);
    cls_VideoFile_handler::Header_action action(store);
    if (store.File_open()) store.Close_File();
    store.File_name(path);
    const std::string unopened = store.Open_RGB_File("nothing is recorded");
    if (!store.File_open()) return {false, unopened};
    // Frames the file cannot take, or counted from a start that cannot be read, are refused before the first.
    std::string refusal = store.Read_only() ? "The capture file " + path + " is read-only; nothing is recorded."
                                            : Heat_header_damage::Start_Refusal(store, "nothing is recorded");
    const int32_t buffer = store.RGB_Compressed_buffer_Size();
    if (refusal.empty() && buffer > 0 && refuse) refusal = refuse(store);
    if (!refusal.empty() || buffer <= 0) {
        store.Close_File();
        return {false, refusal};
    }
    // Where the heat's counts and ticks go on from: its last whole record, or its start.
    const bool started = store.Start_local_Mill_Time(1) > 0 || store.Start_PC_Mill_time(1) != 0;
    Count_base base{store.Start_HDMI_events(1), store.Start_local_Mill_Time(1), store.Start_PC_Mill_time(1), false,
                    started};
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
    const int32_t frame_period = store.mill_per_frame() > 0 ? store.mill_per_frame() : 40;
    store.Position_at_End();
    std::lock_guard lock(mutex_);
    base_ = base;
    Clock_offset& clock = clocks_.at(static_cast<size_t>(slot));
    if (clock.path != path) clock = {path, std::nullopt};
    frame_period_ = frame_period;
    buffer_size_ = buffer;
    Slot_segment& segment = segments_.at(static_cast<size_t>(slot));
    segment = Slot_segment{};
    segment.tally.slot = slot;
    segment.tally.path = path;
    open_slot_ = slot;
    m_Frames_Written = 0;
    held_back_ = 0;
    write_failed_ = false;
    not_recorded_ = 0;
    m_Segment_Open = true;
    return {true, {}};
}

Heat_recorder::Segment Heat_recorder::End_Segment() {
    std::lock_guard lock(mutex_);
    if (!m_Segment_Open) return {};
    m_Segment_Open = false;
    write_failed_ = false;
    const int slot = std::exchange(open_slot_, -1);
    return segments_.at(static_cast<size_t>(slot)).tally;
}

Heat_recorder::Segment Heat_recorder::Ended_Segment(int slot) const {
    std::lock_guard lock(mutex_);
    return segments_.at(static_cast<size_t>(slot)).tally;
}

int Heat_recorder::Segment_Slot() const {
    std::lock_guard lock(mutex_);
    return open_slot_;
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
    offsets_.at(s) = {run_, 0};
    clocks_.at(s) = {Store(slot).File_name(), 0};
}

Heat_recorder::Heat_stamp Heat_recorder::Heat_Stamp(int32_t camera_events, int32_t camera_tick, int32_t local) {
    const auto slot = static_cast<size_t>(open_slot_);
    Count_offset& offset = offsets_.at(slot);
    Clock_offset& clock = clocks_.at(slot);
    if (offset.run != run_ || !clock.tick) {
        int64_t since = int64_t{local} - base_.local;
        if (since < 0) since += 86400000;  // past midnight
        if (offset.run != run_) {
            int64_t periods = std::llround(static_cast<double>(since) / frame_period_);
            if (base_.recorded) periods = std::max<int64_t>(periods, 1);
            offset = {run_, int64_t{base_.events} + periods - camera_events};
        }
        if (!clock.tick) {
            // A restarted machine's tick counts from a new origin, while the heat's start tick is of the
            // old one: its ticks go on from the base's by the time of day instead.
            clock.tick = 0;
            if (base_.started && std::abs(sys::Tick_Diff(camera_tick, base_.tick) - since) > Clock_Restart_ms)
                clock.tick = sys::Tick_Diff(sys::Tick_Add(base_.tick, static_cast<int32_t>(since)), camera_tick);
        }
    }
    return {static_cast<int32_t>(std::clamp<int64_t>(camera_events + offset.offset, 0, INT32_MAX)),
            sys::Tick_Add(camera_tick, *clock.tick)};
}

Heat_recorder::Appended Heat_recorder::Append(cls_VideoFile_handler& store, const Frame_record& frame) {
    Appended appended;
    const int32_t refused_before = store.Refused_Frames();
    {
        // A disk that takes no more is told to the operator by the console, never as a program error.
        const auto failed = [&](const VbError& e) {
            if (appended.failure.empty())
                appended.failure = e.Description().empty() ? "the disk refused the frame" : e.Description();
        };
        vb::Report_Redirect redirect([&](const VbError& e, std::string_view, std::string_view) { failed(e); });
        try {
            store.Append_Compressed_RGB_Frame(frame.local, frame.tick, frame.delta, frame.quality, frame.size,
                                              frame.held.empty() ? frame.jpeg : frame.held.data(), frame.count);
        } catch (const VbError& e) {
            failed(e);
        }
    }
    appended.written = appended.failure.empty() && store.Refused_Frames() == refused_before;
    return appended;
}

void Heat_recorder::Count(int slot, const Frame_record& frame, const Appended& appended) {
    Segment& tally = segments_.at(static_cast<size_t>(slot)).tally;
    const bool open = m_Segment_Open && open_slot_ == slot;
    if (!appended.written) {
        if (!appended.failure.empty() && tally.write_error.empty()) tally.write_error = appended.failure;
        ++tally.not_recorded;
        if (open) {
            not_recorded_ = tally.not_recorded;
            if (!appended.failure.empty()) write_failed_ = true;
        }
        return;
    }
    tally.m_Segment_Max_JPG = std::max(tally.m_Segment_Max_JPG, frame.size);
    tally.m_Segment_Min_JPG = std::min(tally.m_Segment_Min_JPG, frame.size);
    ++tally.frames_written;
    if (open) m_Frames_Written = tally.frames_written;
}

void Heat_recorder::Frame(cls_Capture_HDMI& device) {
    std::lock_guard lock(mutex_);
    const int32_t events = device.HDMI_events();
    // The camera ran again: its count started anew.
    if (events < last_.events) ++run_;
    last_ = {device.last_Capture_mill(), events};
    history_.Add({sys::timeGetTime(), last_.tick, events});
    ++frames_seen_;
    if (!m_Segment_Open) return;
    Slot_segment& segment = segments_.at(static_cast<size_t>(open_slot_));
    Segment& tally = segment.tally;
    if (paused_) {
        ++tally.held_back;
        held_back_ = tally.held_back;
        return;
    }
    tally.reductions += device.Last_Frame_Reductions();
    int32_t size = device.Last_JPG_Compressed_Size();
    if (size <= 0) {
        // No picture for this frame (the encoder failed or nothing fits): never an old picture with new times.
        not_recorded_ = ++tally.not_recorded;
        return;
    }
    if (size > buffer_size_) {
        const int32_t before = device.Reduced_Quality_Num();
        const bool fits = device.Fit_JPG_Under(buffer_size_);
        tally.reductions += device.Reduced_Quality_Num() - before;
        if (!fits) {
            not_recorded_ = ++tally.not_recorded;
            return;
        }
        size = device.Last_JPG_Compressed_Size();
    }
    const int32_t local = device.last_Capture_local();
    const Heat_stamp stamp = Heat_Stamp(events, device.last_Capture_mill(), local);
    Frame_record frame{local, stamp.tick, device.last_Capture_delta(), stamp.count, device.Last_Frame_Quality(),
                       size, device.Last_JPG_addr(), {}};
    if (segment.lent) {
        // The heat's file work has the store: the frame waits its turn in memory, its picture copied (the device's
        // is the next frame's soon).
        if (segment.held_bytes + size > Most_Held_Bytes) {
            not_recorded_ = ++tally.not_recorded;
            return;
        }
        frame.held.assign(frame.jpeg, frame.jpeg + size);
        frame.jpeg = nullptr;
        segment.held_bytes += size;
        segment.held.push_back(std::move(frame));
        base_ = {stamp.count, local, stamp.tick, true, base_.started};
        return;
    }
    const Appended appended = Append(Store(open_slot_), frame);
    Count(open_slot_, frame, appended);
    if (appended.written) base_ = {stamp.count, local, stamp.tick, true, base_.started};
}
