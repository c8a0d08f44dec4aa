// The console's file work on its heats: each operation's steps on a heat's file run off the window thread
// (Heat_file_work), so another program that holds a heat holds up neither the window nor the recording of any
// heat; the operations that come for that heat meanwhile wait their turn. A segment's end writes its counts into
// the heat's header, and counts a header did not take are written once it takes them.
#include "Form_capture_multi_file.h"

#include "Heat_file_work.h"
#include "Heat_recorder.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/mTrace.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>

using namespace Module_Vantorel;

void Form_capture_multi_file::File_Step(int16_t s, const char* location, bool armed, std::function<void()> step,
                                        std::function<void()> end) {
    const bool box = box_operations_ > 0;
    const bool ended = file_work_->Run(s, std::move(step), [this, s, location, armed, box, end = std::move(end)](
                                                              Heat_file_work::Outcome& outcome) {
        const auto finish = [&] {
            if (outcome.waited) Show_Waiting(s, false);
            outcome.said->Show();
            vb::Trap(armed, location, [&] {
                if (outcome.failure) std::rethrow_exception(outcome.failure);
                end();
            });
        };
        if (!outcome.waited) return finish();
        // Later, on its own: told as the operation would have told it, then what waited its turn.
        Heat_operation operation(*this);
        if (box)
            As_Box_Operation(finish);
        else
            finish();
        Run_Following(s);
    });
    if (!ended) Show_Waiting(s, true);
}

bool Form_capture_multi_file::Follows_File_Work(int16_t s, std::function<void()> operation) {
    if (!file_work_->Busy(Index(s))) return false;
    if (box_operations_ > 0)
        following_[Index(s)].push_back([this, operation = std::move(operation)] { As_Box_Operation(operation); });
    else
        following_[Index(s)].push_back(std::move(operation));
    return true;
}

void Form_capture_multi_file::Run_Following(int16_t s) {
    std::deque<std::function<void()>>& following = following_[Index(s)];
    while (!following.empty() && !file_work_->Busy(s)) {
        const std::function<void()> operation = std::move(following.front());
        following.pop_front();
        operation();
    }
}

void Form_capture_multi_file::Show_Waiting(int16_t s, bool waiting) {
    QLabel* label = Label_waiting[Index(s)];
    if (waiting) {
        const std::string holder = file_work_->Holder(s);
        label->setText(QString::fromStdString(
            "Waiting for " + (holder.empty() ? std::string("another program") : holder) + ", which holds the heat"));
        label->raise();
        QApplication::setOverrideCursor(Qt::BusyCursor);
    } else {
        QApplication::restoreOverrideCursor();
    }
    label->setVisible(waiting);
}

void Form_capture_multi_file::Show_Not_Started(int16_t s) {
    const size_t i = Index(s);
    if (slot_[i].state != Slot_state::Initiated) return;
    Label_start_time[i]->setText("Not started");
    Label_heat_time[i]->setText("");
}

void Form_capture_multi_file::Owed_counts::Add(const Owed_counts& more) {
    segments += more.segments;
    smallest = std::min(smallest, more.smallest);
    largest = std::max(largest, more.largest);
    reductions += more.reductions;
    fps = more.fps;
    last_capture_time = more.last_capture_time;
}

void Form_capture_multi_file::Owed_counts::Put_Into(cls_VideoFile_handler& store) const {
    Cls_XML_header& h = store.Header();
    h.Segments_no(vb::To_Int32(int64_t{h.Segments_no()} + segments));
    if (largest > h.RGB_Compressed_max_Size()) h.RGB_Compressed_max_Size(largest);
    if (smallest < h.RGB_Compressed_min_Size()) h.RGB_Compressed_min_Size(smallest);
    store.Add_Reduced_Quality_num(static_cast<int16_t>(std::clamp(reductions, 0, 32767)));
    if (fps >= 0) store.Measured_fps(fps);
    store.Last_Capture_time(last_capture_time);
}

void Form_capture_multi_file::Close_Segment(int16_t s, int16_t fps, const std::string& last_capture_time) {
    struct Closed {
        Heat_recorder::Segment segment;
        std::string path;
        std::string statistics_error;
        std::string write_error;   // the disk refused the segment's frames, or its file's close
        std::string header_error;  // the frames are on disk, the header did not take their counts
        bool held_elsewhere = false;
    };
    auto closed = std::make_shared<Closed>();
    File_Step(
        s, "Handle_Capture_End of Form Frm_capture_multi_file", Is_Compiled,
        [this, s, fps, last_capture_time, closed] {
            // The segment has ended, and the frames held for it while its heat's header was written are appended:
            // the capture worker no longer touches the store.
            const Heat_recorder::Segment segment = closed->segment = recorder_->Ended_Segment(s);
            closed->write_error = segment.write_error;
            cls_VideoFile_handler& store = recorder_->Store(s);
            cls_VideoFile_handler::Header_action action(store);
            closed->path = store.File_name();
            const Owed_counts this_segment{closed->path, 1, segment.m_Segment_Min_JPG, segment.m_Segment_Max_JPG,
                                           segment.reductions, fps, last_capture_time};
            Owed_counts& owed = owed_[static_cast<size_t>(s)];
            // A header that takes this segment's counts takes those it owes of its earlier ones too.
            const bool carried = owed.segments > 0 && owed.path == closed->path && segment.frames_written > 0;
            try {
                store.JPG_Sizes(segment.m_Segment_Min_JPG, segment.m_Segment_Max_JPG);
                store.Add_Segment_num();
                store.Add_Reduced_Quality_num(static_cast<int16_t>(std::clamp(segment.reductions, 0, 32767)));
                if (fps >= 0) store.Measured_fps(fps);
                store.Last_Capture_time(last_capture_time);
                if (carried) {
                    Owed_counts earlier = owed;
                    earlier.fps = fps;
                    earlier.last_capture_time = last_capture_time;
                    earlier.Put_Into(store);
                }
            } catch (const VbError& e) {
                // A statistic is the least of a segment: its frames are still counted and its file closed.
                closed->statistics_error = e.Description();
            }
            std::string close_error;
            {
                // A disk that takes no more keeps the heat open and is told plainly.
                vb::Report_Redirect redirect([&](const VbError& e, std::string_view, std::string_view) {
                    if (close_error.empty()) close_error = e.Description();
                });
                try {
                    store.Close_File();
                } catch (const VbError& e) {
                    if (close_error.empty()) close_error = e.Description();
                }
            }
            if (close_error.empty()) {
                if (carried) owed = {};
                return;
            }
            if (!closed->write_error.empty() || segment.frames_written == 0) {
                if (closed->write_error.empty()) closed->write_error = close_error;
                return;
            }
            // Every frame is on disk: only the header's counts are missing, and kept until a write takes them.
            closed->header_error = close_error;
            closed->held_elsewhere = store.Header_Held_Elsewhere();
            if (owed.segments > 0 && owed.path != closed->path)
                Write_Event_Log(" The header of " + owed.path + " takes no more the counts of " +
                                std::to_string(owed.segments) + " segments it owes: the slot records another heat");
            if (owed.segments == 0 || owed.path != closed->path) owed = this_segment;
            else owed.Add(this_segment);
        },
        [this, s, closed] {
            const Heat_recorder::Segment& segment = closed->segment;
            const std::string heat = Frame_capture[Index(s)]->title().toStdString();
            if (!closed->statistics_error.empty())
                Write_Event_Log(" " + heat + ": the segment's statistics were not all kept: " +
                                closed->statistics_error);
            if (!closed->write_error.empty())
                Tell_Write_Failure(segment.slot, slot_[Index(s)].path, closed->write_error, segment.not_recorded);
            else if (segment.frames_written > 0) {
                write_failure_told_[Index(s)] = false;
                write_notice_.clear();
            }
            if (!closed->header_error.empty()) {
                const std::string recorded = heat + ": the segment's " + std::to_string(segment.frames_written) +
                                             " frames are recorded";
                if (closed->held_elsewhere) {
                    Tell_Logged(recorded + ". Another program holds the heat and did not give it up within a few "
                                           "seconds: the header's frame and segment counts are written once it lets go "
                                           "of the heat.\r\n" + closed->path,
                                recorded + "; the header's counts wait for another program that holds the heat: " +
                                    closed->path,
                                ui::vbExclamation);
                    Watch_Owed_Counts(s);
                } else {
                    // The next segment's end writes them, where the header takes them then.
                    const std::string told =
                        recorded + ", but the header's frame and segment counts are not written: " +
                        closed->header_error;
                    Tell_Logged(told, told, ui::vbExclamation);
                }
            }
            if (segment.held_back > 0)
                Write_Event_Log(" " + heat + ": " + std::to_string(segment.held_back) +
                                " frames not recorded while the review window was shown");
            if (segment.not_recorded > 0 && closed->write_error.empty())
                Write_Event_Log(
                    " " + heat + ": " + std::to_string(segment.not_recorded) +
                    " frames not recorded (no JPEG within the file's record buffer, or refused by the store)");
            Update_File_Size(s);
            if (closed->write_error.empty()) Show_Paused(write_notice_);
        });
}

void Form_capture_multi_file::Write_Owed_Counts(int16_t s) {
    const size_t i = Index(s);
    if (owed_[i].segments == 0 || Is_Exiting) return;
    if (Follows_File_Work(s, [this, s] { Write_Owed_Counts(s); })) return;
    // A segment of the slot records: its end carries them, or they follow it.
    if (recorder_->Segment_Open() && recorder_->Segment_Slot() == s) return;
    struct Written {
        std::string refusal;
        bool held_elsewhere = false;
        Owed_counts owed;
    };
    auto written = std::make_shared<Written>();
    written->owed = owed_[i];
    File_Step(
        s, "Handle_Capture_End of Form Frm_capture_multi_file", Is_Compiled,
        [this, s, i, written] {
            recorder_->With_Store(s, [&](cls_VideoFile_handler& store, bool) {
                if (store.File_open()) store.Close_File();
                store.File_name(written->owed.path);
                written->refusal = store.Open_RGB_File("the segment's counts are not written onto it");
                if (store.File_open()) {
                    // The opening counted the frames the file holds; the segments and their statistics are added.
                    try {
                        written->owed.Put_Into(store);
                        store.Write_KD3_header();
                    } catch (const VbError& e) {
                        written->refusal = e.Description();
                    }
                    store.Close_File();
                }
                written->held_elsewhere = store.Header_Held_Elsewhere();
                if (written->refusal.empty()) owed_[i] = {};
            });
        },
        [this, s, written] {
            const std::string heat = Frame_capture[Index(s)]->title().toStdString();
            const int32_t segments = written->owed.segments;
            const std::string counts =
                "counts of " + std::to_string(segments) + (segments == 1 ? " segment" : " segments");
            if (written->refusal.empty())
                Write_Event_Log(" " + heat + ": the header takes the " + counts + " it owed: " + written->owed.path);
            else if (written->held_elsewhere)
                Watch_Owed_Counts(s);
            else
                Write_Event_Log(" " + heat + ": the header does not take the " + counts +
                                " it owes: " + written->refusal);
        });
}

void Form_capture_multi_file::Watch_Owed_Counts(int16_t s) {
    const int watch = Slots + s;
    if (file_work_->Busy(watch) || Is_Exiting) return;
    const std::string path = owed_[Index(s)].path;
    file_work_->Run(
        watch,
        [this, watch, path] {
            // No operation waits for this one: the window goes on at once.
            file_work_->Waiting(watch, {});
            while (!stop_watching_ && !cls_VideoFile_handler::Header_Let_Go(path)) {
            }
        },
        [this, s](Heat_file_work::Outcome&) {
            // The counts are written as the slot's file work, after what came for the slot before.
            if (!stop_watching_) Write_Owed_Counts(s);
        });
}
