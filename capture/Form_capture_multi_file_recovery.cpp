// The console's restoration of heats that were started when the program last ended without finishing
// them (a crash, a power cut): offered at the console's activation, read robustly from the ini records,
// and taken back from each heat's own capture file.
#include "Form_capture_multi_file.h"

#include "Heat_file_work.h"
#include "Heat_recorder.h"
#include "cls_Capture_HDMI.h"
#include "review/Heat_header_damage.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/VbError.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/mTrace.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <algorithm>
#include <charconv>
#include <exception>
#include <filesystem>
#include <utility>

using namespace Module_Vantorel;

namespace {

constexpr std::string_view Started_Marker = ",started,";
constexpr std::string_view Finished_Suffix = " finished";

bool Ends_With(const std::string& text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

std::string Key(size_t slot) { return "Heat" + std::to_string(slot); }

}  // namespace

Form_capture_multi_file::Started_record Form_capture_multi_file::Read_Started_Record(const std::string& value) {
    Started_record record;
    if (Ends_With(value, Finished_Suffix) || value.find("started") == std::string::npos) return record;
    record.started = true;
    for (size_t at = value.find(Started_Marker); at != std::string::npos; at = value.find(Started_Marker, at + 1)) {
        std::string path = value.substr(0, at);
        if (!Ends_With(path, ".kd3")) continue;
        std::error_code ec;
        if (std::filesystem::is_regular_file(path, ec)) {
            record.path = path;
            record.file_found = true;
            return record;
        }
        if (record.path.empty()) record.path = path;
    }
    return record;
}

void Form_capture_multi_file::Restore_Offer() {
    // Not asked again while the heats of the last answer are being taken back.
    if (std::find(restoring_.begin(), restoring_.end(), true) != restoring_.end()) return;
    bool found = false;
    Check_for_Active_Heats(false, found);
    if (!found) return;
    const int32_t answer = ui::MsgBox("Vantorel has detected one ore more started heats present at shutdown,\r\n"
                                      "possibly following an abnormal shutdown of the program.\r\n"
                                      " If you want to reload these heats, press OK, otherwise Cancel!",
                                      ui::vbOKCancel);
    if (answer == ui::vbCancel)
        Delete_Heat_ini_entries();
    else if (answer == ui::vbOK)
        Check_for_Active_Heats(true, found);
}

void Form_capture_multi_file::Reset_JPG_maxsize(const std::string& heat, const std::string& value, int32_t buffer,
                                                const std::string& path) {
    // The record's own buffer size is only compared: the file's records have the header's length, which
    // the store took when it opened the file.
    const size_t last_comma = value.rfind(',');
    int32_t noted = 0;
    const char* end = value.data() + value.size();
    if (last_comma != std::string::npos) std::from_chars(value.data() + last_comma + 1, end, noted);
    if (noted != buffer)
        Write_Event_Log(" Restore: " + heat + ": the ini notes a record buffer of " + std::to_string(noted) +
                        " bytes, the file's header " + std::to_string(buffer) + ", the header's taken: " + path);
}

void Form_capture_multi_file::Check_for_Active_Heats(bool load, bool& found) {
    found = false;
    if (load) restored_last_ = -1;
    for (size_t i = 0; i < Frame_capture.size(); ++i) {
        const int16_t s = static_cast<int16_t>(i);
        const std::string value = Non_dependant::Read_Ini("active_heats", Key(i), Ini_file_path, "N/A");
        const Started_record record = Read_Started_Record(value);
        if (!record.started) continue;
        Slot& slot = slot_[i];
        // Restored already (an activation before the camera ran), being restored, or started in this session:
        // not offered or restored twice.
        if (Holds_Live_Heat(s, record.path) || file_work_->Busy(s)) continue;
        if (!load) {
            found = true;
            continue;
        }
        const std::string heat = Frame_capture[i]->title().toStdString();
        if (record.path.empty()) {
            Write_Event_Log(" Restore: " + heat + ": record not readable: " + value);
            ui::MsgBox("The started heat of " + heat + " cannot be restored: its record cannot be read.\r\n" + value,
                       ui::vbOKOnly);
            continue;
        }
        if (!record.file_found) {
            Write_Event_Log(" Restore: " + heat + ": capture file missing: " + record.path);
            ui::MsgBox("The started heat of " + heat + " cannot be restored: its capture file is missing.\r\n" +
                           record.path,
                       ui::vbOKOnly);
            continue;
        }
        if (slot.state != Slot_state::Empty && slot.state != Slot_state::Finished) {
            ui::MsgBox("The started heat of " + heat + " cannot be restored: the slot holds another heat.\r\n" +
                           record.path,
                       ui::vbOKOnly);
            continue;
        }
        // The heat is taken back from its file, off the window thread: another program that holds it keeps the
        // window waiting for nothing.
        struct Taken {
            bool opened = false;
            std::string damaged;
            int32_t start_local = 0, buffer = 0;
            std::string heat_id;
            Recorded_source recorded;
            std::exception_ptr failure;  // raised once the restore is counted as over
        };
        auto taken = std::make_shared<Taken>();
        const std::string path = record.path;
        restoring_[i] = true;
        File_Step(
            s, "Check_for_Active_Heats of Form Form_capture_multi_file", Is_Compiled,
            [this, s, heat, path, taken] {
                try {
                    recorder_->With_Store(s, [&](cls_VideoFile_handler& store, bool) {
                        if (store.File_open()) store.Close_File();
                        store.File_name(path);
                        // Opening counts again every whole record that reached the disk (the store says so in the log).
                        store.Open_RGB_File();
                        if (!store.File_open()) return;  // damaged: the store has said so
                        taken->opened = true;
                        // A start the times cannot be counted from leaves it unknown whether the heat was started.
                        taken->damaged = Heat_header_damage::Start_Refusal(store, "it is not restored");
                        if (!taken->damaged.empty()) {
                            store.Close_File();
                            return;
                        }
                        taken->start_local = store.Start_local_Mill_Time(1);
                        taken->heat_id = store.Heat_ID(1);
                        taken->buffer = store.RGB_Compressed_buffer_Size();
                        taken->recorded = Recorded_Source(store);
                        // The segment the program ended in never wrote its count: the header takes the frames the file
                        // holds now, as a segment end would have, so the heat reads whole even when finished at once.
                        // A header that already counts them is left as it is.
                        if (!store.Read_only()) {
                            try {
                                store.Write_KD3_header();
                            } catch (const VbError& e) {
                                Write_Event_Log(" Restore: " + heat + ": the header's frame count is not written: " +
                                                e.Description() + ": " + path);
                            }
                        }
                        store.Close_File();
                    });
                } catch (...) {
                    taken->failure = std::current_exception();
                }
            },
            [this, i, s, heat, value, path, taken] {
                const auto take_back = [&] {
                    if (!taken->opened) return;
                    if (!taken->damaged.empty()) {
                        Write_Event_Log(" Restore: " + heat + ": " + taken->damaged);
                        ui::MsgBox("The started heat of " + heat + " cannot be restored: " + taken->damaged,
                                   ui::vbOKOnly);
                        return;
                    }
                    Slot& slot = slot_[i];
                    Reset_JPG_maxsize(heat, value, taken->buffer, path);
                    slot.path = path;
                    slot.recorded = taken->recorded;
                    slot.buffer = taken->buffer;
                    m_Start_Tick[i] = 0;
                    m_Start_Local[i] = taken->start_local;
                    // A heat aborted before the crash has no start in its header: it can be started again.
                    slot.state = taken->start_local > 0 ? Slot_state::Restored : Slot_state::Aborted;
                    Label_filename[i]->setText(QString::fromStdString(path));
                    Arrange_Rows();
                    Text_Heat_ID[i]->setText(QString::fromStdString(taken->heat_id));
                    Label_start_time[i]->setText(
                        taken->start_local > 0
                            ? QString::fromStdString(Non_dependant::Display_Mill_Time(taken->start_local, false))
                            : QString("Aborted"));
                    // The last slot taken back is the one chosen, whichever came back first.
                    if (s > restored_last_) {
                        restored_last_ = s;
                        Set_Active_heat(s);
                    }
                    Paint_State(static_cast<int>(i));
                    Update_File_Size(s);
                    Write_Event_Log(" Restore: " + heat + " restored: " + path);
                };
                std::exception_ptr failure = taken->failure;
                if (!failure) {
                    try {
                        take_back();
                    } catch (...) {
                        failure = std::current_exception();
                    }
                }
                // The last heat back tells the camera's format where it does not fit the heats.
                restoring_[i] = false;
                if (std::find(restoring_.begin(), restoring_.end(), true) == restoring_.end() &&
                    std::exchange(mismatch_after_restore_, false) && obj_Capture_HDMI_)
                    Tell_Format_Mismatch(obj_Capture_HDMI_->Current_PropertyString(), "the camera now delivers");
                if (failure) std::rethrow_exception(failure);
            });
    }
}

void Form_capture_multi_file::Delete_Heat_ini_entries() {
    for (size_t i = 0; i < Frame_capture.size(); ++i) {
        const std::string value = Non_dependant::Read_Ini("active_heats", Key(i), Ini_file_path, "N/A");
        // The record of a heat this session holds, or is taking back, is what brings it back after a crash.
        if (restoring_[i] || Holds_Live_Heat(static_cast<int16_t>(i), Read_Started_Record(value).path)) continue;
        Non_dependant::Delete_Ini_Key("active_heats", Key(i), Ini_file_path);
    }
}

bool Form_capture_multi_file::Holds_Live_Heat(int16_t slot, const std::string& path) const {
    const Slot& held = slot_[Index(slot)];
    return !path.empty() && held.path == path && held.state != Slot_state::Empty &&
           held.state != Slot_state::Finished;
}
