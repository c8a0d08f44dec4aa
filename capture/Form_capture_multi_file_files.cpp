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
#include <QCoreApplication>
#include <QEventLoop>
#include <QGroupBox>
#include <QLabel>

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <optional>
#include <vector>

using namespace Module_Vantorel;

void Form_capture_multi_file::File_Step(int16_t s, const char* location, bool armed, std::function<void()> step,
                                        std::function<void()> end) {
    const bool box = box_operations_ > 0;
    file_work_->Run(s, std::move(step), [this, s, location, armed, box,
                                         end = std::move(end)](Heat_file_work::Outcome& outcome) {
        working_shown_[Index(s)]->stop();
        Show_Waiting(s, false);
        // Told as the operation would have told it, then what waited its turn.
        Heat_operation operation(*this);
        const auto finish = [&] {
            outcome.said->Show();
            vb::Trap(armed, location, [&] {
                if (outcome.failure) std::rethrow_exception(outcome.failure);
                end();
            });
        };
        if (box)
            As_Box_Operation(finish);
        else
            finish();
        Run_Following(s);
    });
    working_shown_[Index(s)]->start();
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

bool Form_capture_multi_file::File_Work_Running() const {
    if (file_work_->Busy(Owed_Writer)) return true;
    for (int16_t s = 0; s < Slots; ++s)
        if (file_work_->Busy(s) || !following_[Index(s)].empty()) return true;
    return false;
}

void Form_capture_multi_file::Show_Waiting(int16_t s, bool waiting) {
    QLabel* label = Label_waiting[Index(s)];
    const bool shown = label->isVisibleTo(this);
    if (waiting) {
        // Whoever holds the heat is said once the step waits for it.
        const std::string holder = file_work_->Holder(s);
        const std::string program = holder.empty() ? std::string("another program") : holder;
        label->setText(QString::fromStdString(!file_work_->Waits_For_Another_Program(s)
                                                  ? std::string("Working on the heat's file")
                                                  : "Waiting for " + program + ", which holds the heat"));
        label->raise();
        if (!shown) QApplication::setOverrideCursor(Qt::BusyCursor);
    } else if (shown) {
        QApplication::restoreOverrideCursor();
    }
    label->setVisible(waiting);
    Arrange_Rows();
}

void Form_capture_multi_file::Finish_File_Work() {
    std::string heats;
    for (int16_t s = 0; s < Slots; ++s)
        if (file_work_->Busy(s)) heats += (heats.empty() ? "" : ", ") + Frame_capture[Index(s)]->title().toStdString();
    if (heats.empty() && !file_work_->Busy(Owed_Writer)) return;
    mTrace::Trace("*Form_capture_multi_file: waiting for the file work of " + heats);
    closing_ = true;
    Show_Paused(QString::fromStdString("The console closes once the file work of " +
                                       (heats.empty() ? std::string("the heats") : heats) + " has ended."));
    if (!isVisible()) show();
    raise();
    // Each step's end comes through the event loop, and starts what followed it.
    while (File_Work_Running()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    Show_Paused({});
}

void Form_capture_multi_file::Show_Not_Started(int16_t s) {
    const size_t i = Index(s);
    if (slot_[i].state != Slot_state::Initiated) return;
    Label_start_time[i]->setText("Not started");
    Label_heat_time[i]->setText("");
}

void Form_capture_multi_file::Close_Segment(int16_t s, int64_t serial, int16_t fps,
                                            const std::string& last_capture_time) {
    struct Closed {
        Heat_recorder::Segment segment;
        std::string path;
        Owed_counts earlier;  // what the heat owes of its earlier segments, for the header to take with this one's
        bool carried = false;  // the header took them
        std::string statistics_error;
        std::string write_error;   // the disk refused the segment's frames, or its file's close
        std::string header_error;  // the frames are on disk, the header did not take their counts
        bool held_elsewhere = false;
        std::exception_ptr failure;  // raised after what was taken is settled
    };
    auto closed = std::make_shared<Closed>();
    // The heat the segment recorded: the slot keeps it while a segment records.
    closed->path = slot_[Index(s)].path;
    closed->earlier = Take_Owed(closed->path);
    File_Step(
        s, "Handle_Capture_End of Form Frm_capture_multi_file", Is_Compiled,
        [this, s, serial, fps, last_capture_time, closed] {
            try {
                // The segment has ended, and every frame it took is appended: the writer no longer touches the store.
                const Heat_recorder::Segment segment = closed->segment = recorder_->Finished_Segment(serial);
                // A segment refused before its file was opened recorded nothing, and its refusal has said so.
                if (!segment.opened) return;
                closed->write_error = segment.write_error;
                cls_VideoFile_handler& store = recorder_->Store(s);
                cls_VideoFile_handler::Header_action action(store);
                // A header that takes this segment's counts takes those the heat owes of its earlier ones too.
                const bool carries = closed->earlier.segments > 0 && segment.frames_written > 0;
                try {
                    store.JPG_Sizes(segment.m_Segment_Min_JPG, segment.m_Segment_Max_JPG);
                    store.Add_Segment_num();
                    store.Add_Reduced_Quality_num(static_cast<int16_t>(std::clamp(segment.reductions, 0, 32767)));
                    if (fps >= 0) store.Measured_fps(fps);
                    store.Last_Capture_time(last_capture_time);
                    if (carries) {
                        Owed_counts earlier = closed->earlier;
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
                    closed->carried = carries;
                    return;
                }
                if (!closed->write_error.empty() || segment.frames_written == 0) {
                    if (closed->write_error.empty()) closed->write_error = close_error;
                    return;
                }
                // Every frame is on disk: only the header's counts are missing, and owed until a write takes them.
                closed->header_error = close_error;
                closed->held_elsewhere = store.Header_Held_Elsewhere();
            } catch (...) {
                closed->failure = std::current_exception();
            }
        },
        [this, s, fps, last_capture_time, closed] {
            const Heat_recorder::Segment& segment = closed->segment;
            const std::string heat = Frame_capture[Index(s)]->title().toStdString();
            Settle_Owed(closed->earlier, closed->carried);
            if (closed->failure) std::rethrow_exception(closed->failure);
            if (!segment.opened) {
                // No header carries what the heat owes: it is written on its own.
                if (owed_.count(closed->path) > 0 && owed_held_.count(closed->path) == 0)
                    Write_Owed_Counts(closed->path);
                return;
            }
            for (const std::shared_ptr<Held_messages>& said : segment.said) said->Show();
            if (segment.beyond_bound > 0) {
                const std::string told =
                    heat + ": " + std::to_string(segment.beyond_bound) + " frames of this capture were not recorded: "
                    "the disk of the capture folder did not keep up with the camera, and the memory for the frames "
                    "that wait for it was full.";
                Tell_Logged(told, told, ui::vbExclamation);
            }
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
                Owe({closed->path, 1, segment.m_Segment_Min_JPG, segment.m_Segment_Max_JPG, segment.reductions, fps,
                     last_capture_time},
                    closed->held_elsewhere);
                const std::string recorded = heat + ": the segment's " + std::to_string(segment.frames_written) +
                                             " frames are recorded";
                if (closed->held_elsewhere) {
                    Tell_Logged(recorded + ". Another program holds the heat and did not give it up within a few "
                                           "seconds: the header's frame and segment counts are written once it lets go "
                                           "of the heat.\r\n" + closed->path,
                                recorded + "; the header's counts wait for another program that holds the heat: " +
                                    closed->path,
                                ui::vbExclamation);
                    if (box_operations_ > 0) owed_notices_[closed->path] = Label_box_message->text();
                } else {
                    // The next segment's end of the heat writes them, or the console's next opening.
                    const std::string told =
                        recorded + ", but the header's frame and segment counts are not written: " +
                        closed->header_error;
                    Tell_Logged(told, told, ui::vbExclamation);
                }
            } else if (segment.frames_written == 0 && closed->write_error.empty() && owed_.count(closed->path) > 0 &&
                       owed_held_.count(closed->path) == 0) {
                // A segment without frames writes no header: what the heat owes is written on its own.
                Write_Owed_Counts(closed->path);
            }
            if (segment.held_back > 0)
                Write_Event_Log(" " + heat + ": " + std::to_string(segment.held_back) +
                                " frames not recorded while the review window was shown");
            if (segment.not_recorded > segment.beyond_bound && closed->write_error.empty())
                Write_Event_Log(
                    " " + heat + ": " + std::to_string(segment.not_recorded - segment.beyond_bound) +
                    " frames not recorded (no JPEG within the file's record buffer, or refused by the store)");
            Update_File_Size(s);
            if (closed->write_error.empty()) Show_Paused(write_notice_);
        });
}

int16_t Form_capture_multi_file::Slot_Holding(const std::string& path) const {
    for (int16_t s = 0; s < Slots; ++s) {
        const Slot& slot = slot_[Index(s)];
        if (slot.path == path && slot.state != Slot_state::Empty && slot.state != Slot_state::Finished) return s;
    }
    return -1;
}

void Form_capture_multi_file::Owe(const Owed_counts& more, bool held) {
    const auto [at, made] = owed_.try_emplace(more.path, more);
    if (!made) at->second.Add(more);
    Keep_Owed();
    if (!held) return;
    owed_held_.insert(more.path);
    Watch_Owed_Counts();
}

Owed_counts Form_capture_multi_file::Take_Owed(const std::string& path) {
    const auto at = owed_.find(path);
    if (at != owed_.end() && owed_taken_.insert(path).second) return at->second;
    Owed_counts none;
    none.path = path;
    return none;
}

void Form_capture_multi_file::Settle_Owed(const Owed_counts& taken, bool written) {
    if (taken.segments == 0) return;
    owed_taken_.erase(taken.path);
    if (!written) return;
    const auto at = owed_.find(taken.path);
    if (at == owed_.end()) return;
    at->second.segments -= taken.segments;
    if (at->second.segments <= 0) {
        owed_.erase(at);
        // A notice that they are owed is no longer true.
        if (const auto told = owed_notices_.find(taken.path); told != owed_notices_.end()) {
            if (Label_box_message->text() == told->second) Clear_Box_Notice();
            owed_notices_.erase(told);
        }
    }
    Keep_Owed();
}

namespace {

constexpr const char* Owed_Section = "owed_counts";

// How many records of owed counts the ini file keeps: "heats" counts the records "1", "2", ...
int32_t Owed_Kept() {
    const std::string text = Non_dependant::Read_Ini(Owed_Section, "heats", Ini_file_path, "0");
    int32_t kept = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), kept);
    return error == std::errc() && end == text.data() + text.size() && kept > 0 ? kept : 0;
}

}  // namespace

void Form_capture_multi_file::Keep_Owed() const {
    const int32_t before = Owed_Kept();
    int32_t n = 0;
    for (const auto& [path, owed] : owed_) Non_dependant::Write_Ini(Owed_Section, std::to_string(++n), owed.Text(), Ini_file_path);
    for (int32_t gone = n + 1; gone <= before; ++gone)
        Non_dependant::Delete_Ini_Key(Owed_Section, std::to_string(gone), Ini_file_path);
    if (n > 0)
        Non_dependant::Write_Ini(Owed_Section, "heats", std::to_string(n), Ini_file_path);
    else if (before > 0)
        Non_dependant::Delete_Ini_Key(Owed_Section, "heats", Ini_file_path);
}

void Form_capture_multi_file::Take_Kept_Owed() {
    const int32_t kept = Owed_Kept();
    for (int32_t n = 1; n <= kept; ++n) {
        const std::string text = Non_dependant::Read_Ini(Owed_Section, std::to_string(n), Ini_file_path, "");
        if (const std::optional<Owed_counts> owed = Owed_counts::From_Text(text)) {
            const auto [at, made] = owed_.try_emplace(owed->path, *owed);
            if (!made) at->second.Add(*owed);
        } else {
            Write_Event_Log(" Counts a heat owed could not be read, and are dropped: " + text);
        }
    }
    Keep_Owed();
    std::vector<std::string> heats;
    for (const auto& [path, owed] : owed_) heats.push_back(path);
    for (const std::string& path : heats) Write_Owed_Counts(path);
}

void Form_capture_multi_file::Write_Owed_Counts(const std::string& path) {
    // An unload leaves them for the console's next opening.
    if (Is_Exiting || stop_watching_ || owed_.count(path) == 0 || owed_taken_.count(path) > 0) return;
    const int16_t s = Slot_Holding(path);
    if (s >= 0) {
        if (Follows_File_Work(s, [this, path] { Write_Owed_Counts(path); })) return;
        // A segment of the heat records: its end carries them.
        if (recorder_->Recording_Into(s)) return;
    } else if (file_work_->Busy(Owed_Writer)) {
        if (std::find(owed_writes_.begin(), owed_writes_.end(), path) == owed_writes_.end()) owed_writes_.push_back(path);
        return;
    }
    struct Written {
        std::string refusal;
        bool held_elsewhere = false;
        bool gone = false;
        Owed_counts owed;
        std::exception_ptr failure;  // raised after what was taken is settled
    };
    auto written = std::make_shared<Written>();
    written->owed = Take_Owed(path);
    const auto write = [written](cls_VideoFile_handler& store) {
        try {
            if (store.File_open()) store.Close_File();
            store.File_name(written->owed.path);
            written->refusal = store.Open_RGB_File("the segments' counts it owes are not written onto it");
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
            std::error_code ec;
            written->gone = !written->refusal.empty() && !std::filesystem::exists(written->owed.path, ec) && !ec;
        } catch (...) {
            written->failure = std::current_exception();
        }
    };
    const auto end = [this, written] {
        const Owed_counts& owed = written->owed;
        const std::string counts =
            "counts of " + std::to_string(owed.segments) + (owed.segments == 1 ? " segment" : " segments");
        Settle_Owed(owed, written->refusal.empty() && !written->failure);
        if (written->failure) std::rethrow_exception(written->failure);
        if (written->refusal.empty()) {
            Write_Event_Log(" The header takes the " + counts + " the heat owed: " + owed.path);
        } else if (written->held_elsewhere) {
            owed_held_.insert(owed.path);
            Watch_Owed_Counts();
        } else if (written->gone) {
            // No header is left to take them.
            owed_.erase(owed.path);
            Keep_Owed();
            Write_Event_Log(" The " + counts + " a heat owed are dropped: its file is gone: " + owed.path);
        } else {
            Write_Event_Log(" The header does not take the " + counts + " the heat owes (they are written at the "
                            "console's next opening): " + written->refusal);
        }
    };
    if (s >= 0) {
        File_Step(
            s, "Handle_Capture_End of Form Frm_capture_multi_file", Is_Compiled,
            [this, s, write] { recorder_->With_Store(s, [&](cls_VideoFile_handler& store, bool) { write(store); }); },
            end);
        return;
    }
    if (!owed_store_) {
        owed_store_ = std::make_unique<cls_VideoFile_handler>();
        owed_store_->Lock_Wait_Begins = [this](const std::string& holder) { file_work_->Waiting(Owed_Writer, holder); };
    }
    file_work_->Run(
        Owed_Writer,
        [this, write] {
            cls_VideoFile_handler::Header_action action(*owed_store_);
            write(*owed_store_);
        },
        [this, end](Heat_file_work::Outcome& outcome) {
            outcome.said->Show();
            vb::Trap(Is_Compiled, "Handle_Capture_End of Form Frm_capture_multi_file", [&] {
                if (outcome.failure) std::rethrow_exception(outcome.failure);
                end();
            });
            // The next heat that waited for the writer.
            if (owed_writes_.empty()) return;
            const std::string next = owed_writes_.front();
            owed_writes_.pop_front();
            Write_Owed_Counts(next);
        });
}

void Form_capture_multi_file::Watch_Owed_Counts() {
    if (Is_Exiting || stop_watching_ || owed_held_.empty() || file_work_->Busy(Owed_Watch)) return;
    const std::vector<std::string> held(owed_held_.begin(), owed_held_.end());
    auto let_go = std::make_shared<std::vector<std::string>>();
    file_work_->Run(
        Owed_Watch,
        [this, held, let_go] {
            // Each heat is waited for at most the longest lock wait, in turn; a round ends the watch, so that it
            // begins again with the heats held by then.
            for (const std::string& path : held) {
                if (stop_watching_) return;
                if (cls_VideoFile_handler::Header_Let_Go(path)) let_go->push_back(path);
            }
        },
        [this, let_go](Heat_file_work::Outcome&) {
            if (stop_watching_) return;
            for (const std::string& path : *let_go) owed_held_.erase(path);
            // Written in turn, as the slot's file work where a slot holds the heat.
            if (!let_go->empty())
                In_Turn([this, let_go] {
                    for (const std::string& path : *let_go) Write_Owed_Counts(path);
                });
            Watch_Owed_Counts();
        });
}
