#include "cls_VideoFile_handler.h"

#include "Header_journal.h"
#include "Heat_writers.h"

#include "imaging/mIntelJPEGLibrary.h"
#include "platform/fs/File_system.h"
#include "platform/gdi/Gdi_blit.h"
#include "platform/gdi/Gdi_draw.h"
#include "platform/gdi/Gdi_objects.h"
#include "platform/graphics/Graphics.h"
#include "platform/jpeg/Jpeg_codec.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Code_page.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/Vb_text.h"
#include "platform/xml/Xml_document.h"
#include "shell/Failure_notices.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "shell/Module_dependant.h"
#include "shell/mTrace.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <exception>
#include <filesystem>
#include <thread>
#include <utility>

#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const Source = "cls_VideoFile_handler";

std::string Location(const char* procedure) {
    return std::string(procedure) + " of Class Module cls_VideoFile_handler";
}

// The reading procedures report under the name the store had when they were written.
std::string Reader_Location(const char* procedure) {
    return std::string(procedure) + " of Class Module Class_RGB_file_handler";
}

[[noreturn]] void Refuse(int32_t number, const std::string& description) { vb::Raise(number, description, Source); }

// What a trap would report, or the error passed on when the trap is not armed.
void Report_Or_Rethrow(std::exception_ptr failure, const std::string& location) {
    try {
        std::rethrow_exception(failure);
    } catch (...) {
        VbError error = VbError::From_Current_Exception();
        if (!Module_Vantorel::Is_Compiled) throw error;
        vb::Report_Error(error, location);
    }
}

// The header record's lock, held through every step that reads or rewrites the record: a rewrite from
// the check that the file still holds the record this store read to the journal's removal, and an
// opening's recovery and reading. So no other program's step comes between, and a journal found while
// the lock is held exclusively was left by a rewrite whose program is gone. Another program's hold is
// waited for a few seconds at most (Binary_file::Longest_Lock_Wait), once in an action of several steps,
// whose lock stays taken to its end; an opening that may share the lock then reads beside other readers.
// Where the file system keeps no locks the step goes on without it, logged and told once for the folder.
// What the step has to tell the operator is shown once the lock is given back.
// Takes the header's lock, waiting for another program (at most the bound) only where the action has not waited
// yet (`waited`, which a wait within an action sets); `waiting` hears first that a wait begins.
int Lock_Header(Binary_file& file, bool exclusive, bool in_action, bool& waited,
                const std::function<void(const std::string&)>& waiting) {
    int error = file.Lock(0, kd3::Header_Length, exclusive, false);
    if (error == EAGAIN && !waited) {
        if (waiting) waiting(file.Lock_Holder(0, kd3::Header_Length, exclusive));
        error = file.Lock(0, kd3::Header_Length, exclusive);
        waited = in_action;
    }
    return error;
}

class Header_hold {
public:
    // In an action (`in_action`) the lock is kept for it, and another program is waited for only while the action
    // has not `waited` yet. `waiting` hears, with the holder where the system names it, that a wait begins.
    Header_hold(Binary_file& file, bool exclusive, const std::string& path, bool may_share, bool in_action,
                bool& waited, const std::function<void(const std::string&)>& waiting)
        : file_(file), keep_(in_action) {
        int error = Lock_Header(file, exclusive, in_action, waited, waiting);
        exclusive_ = exclusive;
        if (error == EAGAIN && exclusive && may_share) {
            // Only readers in the way: the record cannot change while this reads it beside them.
            error = file.Lock(0, kd3::Header_Length, false, false);
            exclusive_ = false;
        }
        held_ = error == 0;
        if (error == EAGAIN) holder_ = file.Lock_Holder(0, kd3::Header_Length, exclusive);
        else if (!held_) Unguarded(error, path);
        busy_ = error == EAGAIN;
    }
    ~Header_hold() {
        if (held_ && !keep_) file_.Unlock(0, kd3::Header_Length);
    }
    Header_hold(const Header_hold&) = delete;
    Header_hold& operator=(const Header_hold&) = delete;

    // Whether other programs' writes are kept out.
    bool Held() const { return held_; }
    // Whether every other program is kept out: only then is a journal known to be a program's that is gone.
    bool Exclusive() const { return held_ && exclusive_; }
    // Another program held the header beyond the longest wait: the step is refused, naming it where known.
    bool Busy() const { return busy_; }
    const std::string& Holder() const { return holder_; }

private:
    static void Unguarded(int error, const std::string& path) {
        const std::string folder = std::filesystem::path(path).parent_path().string();
        if (!Failure_notices::First(folder + "/*-lock", error)) return;
        Module_Vantorel::Write_Event_Log("The header cannot be locked (" + std::string(std::strerror(error)) +
                                         "); it is read and written without the lock: " + path);
        Failure_notices::Tell(
            "The folder " + folder + " keeps no file locks (" + std::strerror(error) +
                "), so programs that write one heat there are not kept apart: a program recording the heat and "
                "another storing its results, or two storing results, can undo what the other writes. Record and "
                "store the results of a heat there from one program, or keep the heat folder on a disk that keeps "
                "file locks. Opening a heat there in another program undoes nothing.",
            ui::vbExclamation);
    }

    // Destroyed after the destructor's body has given the lock back.
    Failure_notices::Held_step step_;
    Binary_file& file_;
    const bool keep_;  // the lock is the action's
    bool held_ = false;
    bool exclusive_ = false;
    bool busy_ = false;
    std::string holder_;
};

// A frame of `width` x `height` turned clockwise into a bottom-up 24-bit picture: the whole frame (mode
// 0), or its field of that deinterlacing mode.
void Turn_Frame(const uint8_t* frame, uint8_t* target, int32_t width, int32_t height, int16_t mode) {
    if (mode != 0) graphics::Rotate90_Field(frame, target, width, height, mode);
    else graphics::Rotate90(frame, target, width, height, 0);
}

}  // namespace

cls_VideoFile_handler::cls_VideoFile_handler() {
    mTrace::Trace("* cls_VideoFile_Handler Initialize***, M_index = ", M_index);
    draw_dib_ = gdi::DrawDibOpen();
    rotation_source_.Create(720, 576);
    rotation_source_.ID_string("obj_DIB_Rotate_Source");
    rotated_image_.Create(576, 720);
    rotated_image_.ID_string("obj_DIB_Rotate_Target");
    // The first field and frame bitmaps are the field image and the frame image.
    for (int16_t n = 1; n <= 3; ++n) {
        cDIBSection& field = n == 1 ? field_image_ : spare_field_images_[static_cast<size_t>(n - 2)];
        field.Create(720, 576);
        field.ID_string("obj_DIB_Deint_target " + std::to_string(n));
        cDIBSection& frame = n == 1 ? frame_image_ : spare_frame_images_[static_cast<size_t>(n - 2)];
        frame.Create(720, 576);
        frame.ID_string("obj_DIB_Deint_source " + std::to_string(n));
    }
    // The DV codec text the description carries is empty: compression 0.
    Set_Frame_Format(720, 576, 0);
    initial_quality_ = Module_Vantorel::JPG_Start_Quality;
    jpeg_work_.assign(1000001, 0);
    mTrace::Trace("* cls_VideoFile_Handler Initialize***, end ");
}

cls_VideoFile_handler::~cls_VideoFile_handler() {
    mTrace::Trace("* cls_VideoFile_Handler Terminate***, M_index = ", M_index);
    Settle_Shown();
    // A segment still open is completed as a close completes it; nothing may escape a destructor.
    try {
        if (File_open()) Close_File();
    } catch (...) {
    }
    Heat_writers::Forget(this);
    if (journal_folder_ >= 0) ::close(journal_folder_);
    gdi::DrawDibClose(draw_dib_);
    mTrace::Trace("* cls_VideoFile_Handler Terminate***, end ");
}

Cls_XML_header& cls_VideoFile_handler::Header() {
    if (!header_) header_ = std::make_unique<Cls_XML_header>();
    return *header_;
}

// ---- file identity ----

void cls_VideoFile_handler::File_name(const std::string& path) {
    m_File_Name = path;
    m_file_suffix = Non_dependant::File_Suffix(path);
}

bool cls_VideoFile_handler::Has_XML_header() {
    m_file_suffix = Non_dependant::File_Suffix(m_File_Name);
    // An AVI file has a header only where its XML chunk was found.
    if (m_file_suffix == "avi" || m_file_suffix == "AVI") return older_ && older_->pos_KDXM > 0;
    return m_file_suffix == "kd1" || m_file_suffix == "kd2" || m_file_suffix == "kd3";
}

int32_t cls_VideoFile_handler::File_size() const { return vb::To_Int32(Non_dependant::Get_File_Size(m_File_Name)); }

// ---- creating and writing ----

void cls_VideoFile_handler::Create_File() { Create(false); }

bool cls_VideoFile_handler::Create_New_File() { return Create(true); }

bool cls_VideoFile_handler::Create(bool only_new) {
    if (File_open()) Close_File();
    try {
        // A new heat's file starts empty: bytes of an older file behind the new header would read as frames,
        // and an older heat's journal would be taken for this one's.
        if (only_new) {
            if (!file_.Create_New(m_File_Name)) return false;
        } else {
            file_.Open(m_File_Name, Binary_file::Mode::read_write_empty);
        }
        // Journals an older heat of the name left stay: the new heat's records prove themselves, so none
        // speaks for it, and its journals take names of its own number. That heat, renamed, may need them.
        journal_heat_ = Header_journal::Heat_Path(m_File_Name);
    } catch (const VbError& e) {
        file_.Close();
        Module_Vantorel::Debug_Stop = true;
        Module_Vantorel::Write_Event_Log("Create_File: " + m_File_Name + ": " + e.Description());
        ui::MsgBox("File error! Check capture folder! \r\n" + std::to_string(e.Number()) + " " + e.Description(),
                   ui::vbOKOnly);
        return true;
    }
    Reset_Open_State();
    // The file holds no header now: none read before is its.
    header_seen_.reset();
    stored_document_.clear();
    header_seen_file_ = m_File_Name;
    m_file_suffix = Non_dependant::File_Suffix(m_File_Name);
    m_Read_only = false;
    segment_counter_ = 0;
    return true;
}

void cls_VideoFile_handler::Cropped_Y(int32_t value) {
    cropped_y_ = value;
    compression_image_.Create(cropped_x_, cropped_y_);
}

bool cls_VideoFile_handler::RGB_interlaced() { return Header().RGB_interlaced(); }
bool cls_VideoFile_handler::RGB_Rotated() { return Header().RGB_Rotated(); }

void cls_VideoFile_handler::Create_KD3_header() {
    mTrace::Trace("*Create_KD3_header");
    header_ = std::make_unique<Cls_XML_header>();
    header_readable_ = true;
    Cls_XML_header& h = *header_;
    h.rgb(true);
    h.Create_Header();
    h.RGB_X(vb::To_Int16(cropped_x_));
    h.RGB_Y(vb::To_Int16(cropped_y_));
    h.RGB_interlaced(next_interlaced_);
    h.RGB_preview_on(false);
    h.RGB_JPEG_Quality(vb::CStr(initial_quality_));
    h.RGB_fps("0");
    h.RGB_Rotated(next_rotated_);
    h.File_comment1("");
    h.RGB_fourcc(codec_name_ == "Intel" ? "IJL" : "MJPG");
    h.RGB_JPEG_Codec(codec_name_);
    mTrace::Trace("Write_KD3_Header m_File_Name = : ", m_File_Name);
    if (!File_open()) Open_Heat(Binary_file::Mode::read_write_new);
    try {
        Write_KD3_header();
    } catch (...) {
        file_.Close();
        throw;
    }
    file_.Close();
}

void cls_VideoFile_handler::Write_KD3_header() {
    if (const Header_refusal refusal = Store_Header(Own_values::none); !refusal.reason.empty())
        Refuse(refusal.number, refusal.reason);
}

std::string cls_VideoFile_handler::Write_Start_Header() { return Store_Header(Own_values::start).reason; }

std::string cls_VideoFile_handler::Write_Abort_Header() {
    Cls_XML_header& h = Header();
    const std::string before = h.XML_string();
    Header_refusal refusal;
    try {
        h.Start_local_mill(1, 0);
        h.Start_PC_mill(1, 0);
        h.Update_Time(Non_dependant::Now_Text());
        h.Update_Program(Module_Vantorel::Program_Name);
        // A heat whose file is gone is not made anew: there is no start to clear.
        if (!File_open()) {
            try {
                Open_Heat(Binary_file::Mode::read_write);
            } catch (const VbError& e) {
                if (e.Number() != vb::Err_File_Not_Found) throw;
                refusal = {e.Number(), "Can't find file " + m_File_Name + "!"};
            }
        }
        if (refusal.reason.empty()) refusal = Store_Header(Own_values::abort);
    } catch (...) {
        h.XML_string(before);
        throw;
    }
    // A start the file keeps stays in the copy too: a later write of it must not clear the start.
    if (!refusal.reason.empty()) h.XML_string(before);
    return refusal.reason;
}

cls_VideoFile_handler::Header_refusal cls_VideoFile_handler::Store_Header(Own_values own, std::string_view refused) {
    // A segment's counts that the header did not take are owed by the console, which writes them later on purpose.
    if (own == Own_values::segment) return Try_Store_Header(own, refused);
    Header_refusal refusal;
    try {
        refusal = Try_Store_Header(own, refused);
    } catch (...) {
        Take_Back_Unstored();
        throw;
    }
    if (!refusal.reason.empty()) Take_Back_Unstored();
    return refusal;
}

void cls_VideoFile_handler::Take_Back_Unstored() {
    if (stored_document_.empty() || !header_readable_) return;
    Cls_XML_header& h = Header();
    h.XML_string(stored_document_);
    // The segment that records keeps the record length its end stores.
    if (m_RGB_frames_appended > 0) h.RGB_Sample_Size(vb::To_Int32(record_length_));
}

cls_VideoFile_handler::Header_refusal cls_VideoFile_handler::Try_Store_Header(Own_values own, std::string_view refused) {
    held_elsewhere_ = false;
    if (!File_open()) return {};
    if (m_Read_only) {
        // Told plainly, whichever window or command would have stored: a heat opened for reading is no fault.
        const std::string file = "The capture file " + m_File_Name + " is read-only";
        const auto told = [&](const std::string& undone) {
            return read_only_why_.empty() ? file + "; " + undone + "." : Read_Only_Refusal(undone);
        };
        if (own == Own_values::start) return {vb::Err_Permission_Denied, told("the start is not recorded")};
        if (own == Own_values::abort) return {vb::Err_Permission_Denied, told("the start is not cleared")};
        if (own == Own_values::segment) return {vb::Err_Permission_Denied, told("the segment's counts are not written onto it")};
        const std::string why =
            read_only_why_.empty() ? file + ". " + Journal_notice::Sentence(std::string(refused)) : Read_Only_Refusal(refused);
        Module_Vantorel::Write_Event_Log(why);  // kept once, as every refusal of a store is below
        return {vb::Err_Permission_Denied, why};
    }
    // A document that did not come from this file's header must never replace it.
    if (!header_readable_)
        Refuse(vb::Err_Invalid_Call, "The header of " + m_File_Name + " could not be read; it is left as it is");
    if (own == Own_values::start) refused = "the start is not recorded";
    if (own == Own_values::abort) refused = "the start is not cleared";
    if (own == Own_values::segment) refused = "the segment's counts are not written onto it";
    Header_hold hold(file_, true, m_File_Name, false, action_.depth > 0, action_.waited, Lock_Wait_Begins);
    held_elsewhere_ = hold.Busy();
    const Header_refusal refusal =
        held_elsewhere_ ? Header_refusal{vb::Err_Permission_Denied,
                                         Journal_notice::Held_Elsewhere(m_File_Name, hold.Holder(), std::string(refused))}
                        : Store_Held_Header(own, refused, hold.Held());
    // Every refusal of a store is kept in the event log once; a start's, an abort's or a segment's is the
    // capture console's to tell and log.
    if (own == Own_values::none && !refusal.reason.empty()) Module_Vantorel::Write_Event_Log(refusal.reason);
    return refusal;
}

cls_VideoFile_handler::Header_refusal cls_VideoFile_handler::Store_Held_Header(Own_values own, std::string_view refused,
                                                                               bool held) {
    // A file deleted or moved while open would take the header where nobody finds it again.
    struct stat heat_status {};
    if (std::string moved = Moved_Refusal(&heat_status); !moved.empty()) return {vb::Err_File_Not_Found, moved};
    if (std::string refusal = Heat_writers::Refusal(this, m_File_Name, &heat_status); !refusal.empty())
        return {vb::Err_Permission_Denied, refusal};
    // Without the lock another program may store while the journal is made: the record is read again right
    // before it is written over, and one that changed meanwhile is taken as at first, twice more at most.
    constexpr int Passes = 3;
    std::string document;
    for (int pass = 1;; ++pass) {
        std::optional<kd3::Header_Bytes> now = Stored_Record();
        // What the step has to tell of the files beside the heat is told once the header's lock is given back.
        Journal_notice notice(m_File_Name);
        Header_state state = Judge_Header(now, held, notice, std::string(refused));
        // A start's, an abort's or a segment's refusal is the capture console's to tell and log, once.
        if (state.kind == Header_state::Kind::unknown) {
            notice.Tell(false);
            return {vb::Err_Permission_Denied, state.refusal};
        }
        if (state.kind == Header_state::Kind::later) {
            notice.Tell(false);
            return {vb::Err_Permission_Denied, state.refusal + " " + Journal_notice::Sentence(std::string(refused))};
        }
        // Journals rewrites left beside the whole record end first, those left since the heat was opened and those
        // its opening could not end (without the lock) too, whether or not this store goes on: none of the
        // account's own outlasts its store.
        if (held && state.kind == Header_state::Kind::whole) End_Leftovers(*now, state.stamp, true);
        // Without the lock a journal beside the heat may be another program's, in the middle of its rewrite:
        // only the one whose torn record this store writes over ends.
        if (!held) std::erase_if(state.spent, [&](const std::string& journal) { return journal != state.journal; });
        std::string changed = Changed_Refusal(refused, now, &heat_status);
        if (changed.empty()) changed = Unread_Refusal(refused, now);
        if (!changed.empty()) {
            if (own == Own_values::none) {
                notice.Tell();
                return {vb::Err_Permission_Denied, changed};
            }
            // The segment's frames are on disk whatever the header holds: without a header to take them, the
            // recording's own is written. A start or an abort is recorded only onto the header the file holds.
            if (std::string why = Take_Own_Onto_Stored_Header(own, changed, state.record); !why.empty()) {
                if (own != Own_values::segment) {
                    notice.Tell();
                    return {vb::Err_Permission_Denied, why};
                }
                Module_Vantorel::Write_Event_Log("The recording's own header is written: " + m_File_Name);
            }
        }
        document = Header().XML_string();
        std::string text = vb::Utf8_To_Ansi(document);
        if (text.empty()) Refuse(vb::Err_Invalid_Call, "The header document is empty; the header record is left as it is");
        // The record keeps room for the stamp that lets it prove itself whole.
        if (text.size() > static_cast<size_t>(kd3::Stamped_Text_Capacity)) {
            notice.Tell();
            return {vb::Err_Invalid_Call, Length_Refusal(text.size(), now, refused)};
        }
        kd3::Header_Bytes bytes;
        kd3::Put_File_Header(bytes, text);
        const Journal_plan plan = Journal_Rewrite(bytes, now, state, refused, heat_status);
        if (!plan.refusal.reason.empty()) {
            notice.Tell();
            return plan.refusal;
        }
        if (plan.unchanged) {
            header_seen_ = plan.record;
            End_Journals(state.spent, notice, "the header it tells of is whole again");
            if (held) End_Junk(state.junk);
            notice.Tell();
            break;
        }
        if (!held && pass < Passes && Stored_Record() != now) {
            if (!plan.made.empty()) Drop_Journal(plan.made, notice);
            continue;
        }
        Write_Journalled(plan, state.spent, notice);
        // Another program may be in the middle of its rewrite where nothing holds it off: its journal stays, and
        // those of rewrites from the record this one wrote over are spent now.
        if (held) End_Junk(state.junk);
        else if (state.kind == Header_state::Kind::whole) End_Leftovers(plan.record, kd3::Get_Stamp(plan.record), false);
        notice.Tell();
        break;
    }
    // The header is whole now: journals of this program's own that could not end before go now.
    if (held) End_Remembered();
    Heat_writers::Header_Written(this, m_File_Name, &heat_status);
    stored_document_ = std::move(document);
    return {};
}

std::string cls_VideoFile_handler::Length_Refusal(size_t length, const std::optional<kd3::Header_Bytes>& now,
                                                  std::string_view refused) {
    const size_t over = length - kd3::Stamped_Text_Capacity;
    std::string text = "The header of the heat " + m_File_Name + " would take " + std::to_string(length) +
                       " characters with this change, " + std::to_string(over) + " more than its record holds (" +
                       std::to_string(kd3::Stamped_Text_Capacity) + "); " + std::string(refused) + ".";
    if (now && kd3::Is_Header_Record(*now))
        text += " It holds " + std::to_string(kd3::Get_File_Header(*now).XML_Length) +
                " characters now; every store also writes the time of the change and the program's name into it.";
    // The texts of the header that no capture or result fills, and so the ones that can give room.
    Cls_XML_header& h = Header();
    size_t comments = 0;
    for (int16_t number = 1; number <= 5; ++number) comments += vb::Utf8_To_Ansi(h.comment(number)).size();
    try {
        comments += vb::Utf8_To_Ansi(h.Heat_comment(1)).size();
    } catch (const VbError&) {
        // A header without a race section has no heat comment.
    }
    return text + " Its comments take " + std::to_string(comments) + " characters: the heat takes results again once " +
           "its header is at least " + std::to_string(over) + " characters shorter.";
}

std::string cls_VideoFile_handler::Take_Own_Onto_Stored_Header(Own_values own, const std::string& refusal,
                                                              const std::optional<kd3::Header_Bytes>& stored) {
    const std::string changed = std::string("Another program changed the header ") +
                                (own == Own_values::start   ? "since it was read for the start"
                                 : own == Own_values::abort ? "since it was last read or written here"
                                                            : "during the segment");
    const std::string text = stored ? Whole_Header_Text(*stored) : std::string();
    if (text.empty()) {
        Module_Vantorel::Write_Event_Log(changed + " and it does not parse: " + m_File_Name);
        // Whoever wrote it, the heat's header is damaged: that is what the operator is told.
        return "The header the heat " + m_File_Name + " holds cannot be read (it does not parse); " +
               (own == Own_values::start   ? "the start is not recorded."
                : own == Own_values::abort ? "the start is not cleared."
                                           : "the segment's counts are not written onto it.");
    }
    Cls_XML_header& h = Header();
    Cls_XML_header mine;
    mine.XML_string(h.XML_string());
    try {
        h.XML_string(text);
        // The recording's counts, all absolute: a count the other program recounted at its opening is not
        // counted twice, and a segment open at a start counts on from its own.
        h.Frames_no(mine.Frames_no());
        h.Segments_no(mine.Segments_no());
        h.RGB_Sample_Size(mine.RGB_Sample_Size());
        h.RGB_Compressed_max_Size(mine.RGB_Compressed_max_Size());
        h.RGB_Compressed_min_Size(mine.RGB_Compressed_min_Size());
        h.JPG_Reduced_Qual_num(mine.JPG_Reduced_Qual_num());
        h.RGB_fps(mine.RGB_fps());
        h.Last_Capture_time(mine.Last_Capture_time());
        if (own == Own_values::start) {
            if (h.Start_local_mill(1) > 0 || h.Start_PC_mill(1) > 0) {
                h.XML_string(mine.XML_string());
                Module_Vantorel::Write_Event_Log(changed + " and it holds a start already: " + m_File_Name);
                return refusal;
            }
            h.Start_local_mill(1, mine.Start_local_mill(1));
            h.Start_HDMI_events(1, mine.Start_HDMI_events(1));
            h.Start_PC_mill(1, mine.Start_PC_mill(1));
            h.RGB_Compressed_buffer_Size(mine.RGB_Compressed_buffer_Size());
            h.RGB_Comp_Threshold(mine.RGB_Comp_Threshold());
            h.RGB_Max_Seen_size(mine.RGB_Max_Seen_size());
            h.RGB_interlaced(mine.RGB_interlaced());
            h.capture_property(mine.capture_property());
            h.actual_sample(mine.actual_sample());
            h.Comp_CaptureInfo(mine.Comp_CaptureInfo());
        } else if (own == Own_values::abort) {
            h.Start_local_mill(1, 0);
            h.Start_PC_mill(1, 0);
            h.Update_Time(mine.Update_Time());
            h.Update_Program(Module_Vantorel::Program_Name);
        }
    } catch (const VbError& e) {
        h.XML_string(mine.XML_string());
        Module_Vantorel::Write_Event_Log(changed + " and it lacks what this program keeps (" + e.Description() + "): " +
                                         m_File_Name);
        return refusal;
    }
    Module_Vantorel::Write_Event_Log(changed +
                                     (own == Own_values::start   ? "; the start is"
                                      : own == Own_values::abort ? "; the abort is"
                                                                 : "; the segment's counts are") +
                                     " written onto the header it stored: " + m_File_Name);
    return {};
}

std::string cls_VideoFile_handler::Moved_Refusal(struct stat* heat) const {
    if (!File_open() || file_.Path_Names_Open_File(heat)) return {};
    return "The capture file " + m_File_Name + " was deleted or moved while it was open; nothing is stored in it";
}

void cls_VideoFile_handler::Header_Was_Read() {
    Heat_writers::Header_Read(this, m_File_Name);
    header_seen_ = std::exchange(opened_record_, std::nullopt);
    // With what the opening counted again: a refused store does not take that back.
    stored_document_ = Header().XML_string();
}

std::optional<kd3::Header_Bytes> cls_VideoFile_handler::Stored_Record() const {
    std::optional<kd3::Header_Bytes> now(std::in_place);
    if (file_.Read_At(0, *now) < kd3::Header_Length) now.reset();
    return now;
}

std::string cls_VideoFile_handler::Changed_Refusal(std::string_view refused) const {
    if (!File_open() || !header_seen_) return {};
    return Changed_Refusal(refused, Stored_Record());
}

std::string cls_VideoFile_handler::Changed_Refusal(std::string_view refused, const std::optional<kd3::Header_Bytes>& now,
                                                   const struct stat* heat) const {
    if (!File_open() || !header_seen_) return {};
    const std::string then = " since it was opened here; " + std::string(refused) + ". Open the heat again to see what is stored.";
    // Named as the header write names it: another window of this program rewrites the record too.
    if (Heat_writers::Written_Since_Read(this, m_File_Name, heat))
        return "The heat " + m_File_Name + " was written by another window" + then;
    if (now == header_seen_) return {};
    return "Another program changed the heat " + m_File_Name + then;
}

std::string cls_VideoFile_handler::Unread_Refusal(std::string_view refused,
                                                  const std::optional<kd3::Header_Bytes>& now) const {
    // A file shorter than its header record (a new heat) has no header to lose yet.
    if (!File_open() || header_seen_ || !now) return {};
    return "The header of the heat " + m_File_Name + " was not read here, so it is not written over; " +
           std::string(refused) + ". Open the heat to change it.";
}

std::string cls_VideoFile_handler::Read_Only_Refusal(std::string_view refused) const {
    if (!File_open() || read_only_why_.empty()) return {};
    return read_only_why_ + " " + Journal_notice::Sentence(std::string(refused));
}

std::string cls_VideoFile_handler::Header_Write_Refusal(std::string_view refused) const {
    if (!File_open()) return {};
    if (std::string moved = Moved_Refusal(); !moved.empty()) return moved;
    if (std::string refusal = Heat_writers::Refusal(this, m_File_Name); !refusal.empty()) return refusal;
    return Changed_Refusal(refused);
}

void cls_VideoFile_handler::Read_KD3_Headers() {
    vb::Trap(Module_Vantorel::Is_Compiled, Location("Read_KD3_Headers"), [&] {
        mTrace::Trace("*Read_KD3_Headers start");
        kd3::Header_Bytes bytes;
        if (journal_record_) bytes = *journal_record_;
        else if (opened_record_) bytes = *opened_record_;
        else if (file_.Read_At(0, bytes) < kd3::Header_Length) {
            header_readable_ = false;
            Refuse(62, "Input past end of file: " + m_File_Name + " is shorter than its header record");
        }
        kd3::KD3_File_Header record = kd3::Get_File_Header(bytes);
        if (record.XML_Length <= 0) {
            header_readable_ = false;
            Refuse(vb::Err_Subscript, "The header record of " + m_File_Name + " holds no header text");
        }
        const auto* text = reinterpret_cast<const uint8_t*>(record.XML_Text.data());
        header_readable_ = Header().XML_string(vb::Ansi_To_Utf8({text, record.XML_Text.size()}));
        mTrace::Trace("*Read_KD3_Headers end");
    });
}

bool cls_VideoFile_handler::Write_XML_Header(std::string_view refused_change, bool tell) {
    bool refused = false;
    const bool done = vb::Trap(Module_Vantorel::Is_Compiled, Location("Write_XML_header"), [&] {
        if (!Has_XML_header()) {
            mTrace::Trace("*Has_XML_header = False");
            return;
        }
        try {
            Cls_XML_header& h = Header();
            h.Update_Time(Non_dependant::Now_Text());
            h.Update_Program(Module_Vantorel::Program_Name);
            if (m_file_suffix != "kd3") return Write_Older_XML_Header();
            // A closed file is opened here and stays open until Close_File.
            if (!File_open()) Open_Heat(Binary_file::Mode::read_write_new);
        } catch (...) {
            // Reported as a failure: the change is not kept, as a store's own failure does not keep it.
            if (m_file_suffix == "kd3") Take_Back_Unstored();
            throw;
        }
        // A heat another program or window wrote since is no fault of this one: told plainly, as at the
        // entry of a result, and the header keeps what the other stored.
        if (const Header_refusal refusal = Store_Header(Own_values::none, refused_change); !refusal.reason.empty()) {
            refused = true;
            if (tell) ui::MsgBox(refusal.reason, ui::vbOKOnly);
        }
    });
    return done && !refused;
}

std::string cls_VideoFile_handler::Get_DOM_string() { return Header().XML_string(); }
void cls_VideoFile_handler::Dump_XML_Header(const std::string& path) { Header().Dump_XML_to_File(path); }
std::string cls_VideoFile_handler::XML_Header_string() { return Header().XML_string(); }
void cls_VideoFile_handler::XML_Header_string(const std::string& text) { header_readable_ = Header().XML_string(text); }

// ---- appending ----

void cls_VideoFile_handler::Set_JPG_Maxsize(int32_t size) {
    if (size == 0) {
        ui::MsgBox("JPG compression problem, please restart program!", ui::vbOKOnly);
        return;
    }
    vb::Trap(
        Module_Vantorel::Is_Compiled, Location("Set_JPG_Maxsize"),
        [&] {
            // No larger than the opening takes for the frame size (the largest frame size while none is known):
            // every record of the file is read whole at this length.
            const int64_t largest = width_ > 0 && height_ > 0 ? Max_Buffer_Size() : Max_Buffer_Size(Max_Picture_Side, Max_Picture_Side);
            if (size < 0 || size > largest)
                Refuse(vb::Err_Invalid_Call, "A JPEG buffer of " + std::to_string(size) + " bytes is not one for frames of " +
                                                 std::to_string(width_) + " x " + std::to_string(height_) + " pixels");
            // Every record of a file has one length; a file with frames keeps its own.
            bool has_records = frame_count_ > 0 || m_RGB_frames_appended > 0;
            if (File_open() && has_records && buffer_size_ > 0 && size != buffer_size_)
                Refuse(vb::Err_Invalid_Call, "The frame records of " + m_File_Name + " hold " +
                                                 std::to_string(buffer_size_) + " bytes of JPEG; they cannot hold " +
                                                 std::to_string(size));
            buffer_size_ = size;
            write_record_.bytes.assign(static_cast<size_t>(kd3::Record_Length(size)), 0);
            if (record_length_ <= 0 || !has_records) record_length_ = kd3::Record_Length(size);
            Header().RGB_Compressed_buffer_Size(size);
        },
        "jz = " + std::to_string(size));
}

int32_t cls_VideoFile_handler::RGB_Compressed_buffer_Size() { return Header().RGB_Compressed_buffer_Size(); }
std::string cls_VideoFile_handler::RGB_Comp_Threshold() { return Header().RGB_Comp_Threshold(); }
void cls_VideoFile_handler::RGB_Comp_Threshold(const std::string& value) { Header().RGB_Comp_Threshold(value); }
std::string cls_VideoFile_handler::RGB_Max_Seen_size() { return Header().RGB_Max_Seen_size(); }
void cls_VideoFile_handler::RGB_Max_Seen_size(const std::string& value) { Header().RGB_Max_Seen_size(value); }
void cls_VideoFile_handler::Measured_fps(int16_t value) { Header().RGB_fps(vb::CStr(value)); }
int16_t cls_VideoFile_handler::Measured_fps() { return vb::CInt(Header().RGB_fps()); }
void cls_VideoFile_handler::RGB_fourcc(const std::string& value) { Header().RGB_fourcc(value); }
std::string cls_VideoFile_handler::Last_Capture_time() { return Header().Last_Capture_time(); }
void cls_VideoFile_handler::Last_Capture_time(const std::string& value) { Header().Last_Capture_time(value); }

void cls_VideoFile_handler::Position_at_End() {
    if (!File_open()) Refuse(52, "Bad file name or number");
    int64_t length = file_.Size();
    append_position_ = length;
    // After a crash the file may end in part of a record: the next record goes where it began.
    if (m_file_suffix == "kd3" && record_length_ > 0) {
        int64_t end_of_records = kd3::Record_Offset(frame_count_ + 1, record_length_);
        if (end_of_records >= kd3::First_Record && end_of_records <= length) append_position_ = end_of_records;
    }
    file_.Seek(append_position_);
}

bool cls_VideoFile_handler::Refuse_Segment() {
    segment_refused_ = true;
    ++refused_frames_;
    return false;
}

void cls_VideoFile_handler::Append_Compressed_RGB_Frame(int32_t capture_local, int32_t capture_mill,
                                                        int32_t capture_delta, int16_t quality, int32_t jpeg_size,
                                                        const uint8_t* jpeg, int32_t hdmi_events) {
    vb::Trap(Module_Vantorel::Is_Compiled, Location("Append_Compressed_RGB_Frame"), [&] {
        // One refusal stands for the whole segment; its frames are only counted.
        if (segment_refused_) {
            ++refused_frames_;
            return;
        }
        if (!File_open()) {
            Refuse_Segment();
            mTrace::Trace("*m_File_Num = 0,Append_Compressed_RGB_Frame ");
            ui::MsgBox("*m_File_Num = 0,Append_Compressed_RGB_Frame , please notify developer!", ui::vbOKOnly);
            return;
        }
        if (m_Read_only) {
            Refuse_Segment();
            Refuse(vb::Err_Permission_Denied, "The capture file is read-only: " + m_File_Name);
        }
        if (buffer_size_ <= 0) {
            Refuse_Segment();
            Refuse(vb::Err_Invalid_Call, "No JPEG buffer size is set for " + m_File_Name);
        }
        int64_t length = kd3::Record_Length(buffer_size_);
        if (record_length_ > 0 && record_length_ != length) {
            Refuse_Segment();
            Refuse(vb::Err_Invalid_Call, "The frame records of " + m_File_Name + " are " +
                                             std::to_string(record_length_) + " bytes long, not " +
                                             std::to_string(length));
        }
        if (jpeg_size < 0 || jpeg_size > buffer_size_ || (jpeg_size > 0 && !jpeg)) {
            ++refused_frames_;
            mTrace::Trace("*Append_Compressed_RGB_Frame, JPEG refused, size = ", jpeg_size, " buffer = ", buffer_size_);
            return;
        }
        kd3::RGB_Sample_Header head;
        head.Capture_Mill = capture_mill;
        head.Capture_Delta = capture_delta;
        head.Capture_Local = capture_local;
        head.JPEG_Quality = quality;
        head.JPEG_Size = jpeg_size;
        head.HDMI_Events = hdmi_events;
        uint8_t* record = write_record_.bytes.data();
        kd3::Put_Sample_Header(std::span<uint8_t, kd3::Sample_Header_Length>(record, kd3::Sample_Header_Length), head);
        kd3::Put_Descriptor(std::span<uint8_t, kd3::Descriptor_Length>(record + kd3::Sample_Header_Length,
                                                                        kd3::Descriptor_Length),
                            {1, buffer_size_, 1});
        if (jpeg_size > 0) std::memcpy(write_record_.JPEG_Buffer(), jpeg, static_cast<size_t>(jpeg_size));
        std::memcpy(write_record_.JPEG_Buffer() + buffer_size_, kd3::End_Mark.data(), kd3::End_Mark_Length);
        try {
            file_.Write_At(append_position_, write_record_.bytes);
        } catch (const VbError&) {
            // The disk refused the record (full, a size limit, an I/O error): the file keeps its whole records
            // only, the failure is reported once and the segment's further frames are only counted.
            Refuse_Segment();
            try {
                file_.Truncate(append_position_);
            } catch (const VbError&) {
            }
            throw;
        }
        append_position_ += length;
        ++m_RGB_frames_appended;
        // The close stores the length the second record of the opening measures.
        if (m_RGB_frames_appended == 2) measured_record_length_ = length;
        if (m_RGB_frames_appended == 1) {
            Heat_writers::Recording(this, m_File_Name);
            record_length_ = length;
            Header().RGB_Sample_Size(vb::To_Int32(length));
            seen_smallest_ = seen_largest_ = jpeg_size;
        }
        seen_smallest_ = std::min(seen_smallest_, jpeg_size);
        seen_largest_ = std::max(seen_largest_, jpeg_size);
    });
}

// ---- capture statistics ----

void cls_VideoFile_handler::JPG_Sizes(int32_t smallest, int32_t largest) {
    given_smallest_ = smallest;
    given_largest_ = largest;
    sizes_given_ = true;
}

int32_t cls_VideoFile_handler::Largest_JPG() { return Header().RGB_Compressed_max_Size(); }
int32_t cls_VideoFile_handler::Smallest_JPG() { return Header().RGB_Compressed_min_Size(); }
void cls_VideoFile_handler::Add_Segment_num() { segment_counter_ = vb::To_Int32(int64_t{segment_counter_} + 1); }
int32_t cls_VideoFile_handler::Segments_Num() { return Header().Segments_no(); }

void cls_VideoFile_handler::Add_Reduced_Quality_num(int16_t count) {
    // The header holds at most 32767: a heat that reduces more keeps that count rather than failing the
    // rest of the segment's statistics.
    Cls_XML_header& h = Header();
    h.JPG_Reduced_Qual_num(vb::To_Int16(std::min(int32_t{h.JPG_Reduced_Qual_num()} + count, 32767)));
}

std::string cls_VideoFile_handler::DIB_sizes() const {
    return std::to_string(frame_image_.Width()) + "," + std::to_string(frame_image_.Height()) + " " +
           std::to_string(field_image_.Width()) + "," + std::to_string(field_image_.Height());
}

// ---- opening and reading ----

void cls_VideoFile_handler::Open_RGB_File() { Open_Kd3(Opening_Refused, true); }

std::string cls_VideoFile_handler::Open_RGB_File(std::string_view refused) { return Open_Kd3(refused, false); }

std::string cls_VideoFile_handler::Open_Kd3(std::string_view refused, bool tell) {
    std::string refusal;
    vb::Trap(true, Reader_Location("Open_file"), [&] {
        // An account without the right to read the heat is told so plainly: no fault of the program.
        if (const std::string missing = fs::Missing_Read_Right(m_File_Name); !missing.empty()) {
            if (File_open()) Close_File();
            Reset_Open_State();
            header_readable_ = false;
            refusal = "The heat " + m_File_Name + " cannot be read by this account (" + fs::Account_Name(::geteuid()) +
                      "): it lacks " + missing +
                      ". The owner of the heat or an administrator may give it that right, or open the heat as an "
                      "account that has it. " + Journal_notice::Sentence(std::string(refused));
            if (!tell) return;
            Module_Vantorel::Write_Event_Log("Open_RGB_File: " + refusal);
            ui::MsgBox(refusal, ui::vbExclamation);
            return;
        }
        int64_t length = fs::File_Size(m_File_Name);
        Module_dependant::Trace_String("*Open_RGB_File, begin Filename = " + m_File_Name + " Filelength = " + std::to_string(length));
        if (File_open()) Close_File();
        Reset_Open_State();
        Empty_Read_Cache();
        // The document still holds the heat opened before: until this heat's header is read, nothing may
        // save it.
        header_readable_ = false;
        Opened_damage damage;
        try {
            Open_Heat(Binary_file::Mode::read_write, refused);
            if (!open_refusal_.empty()) {
                // The heat's header is not known, or another program holds it: nothing of it is shown.
                Close_Unfinished_Open();
                refusal = open_refusal_;
                if (!tell) return;
                Module_Vantorel::Write_Event_Log("Open_RGB_File: " + refusal);
                ui::MsgBox(refusal, ui::vbExclamation);
                return;
            }
            length = file_.Size();  // a restored header may have been all that changed, but the file is what counts
            m_file_suffix = Non_dependant::File_Suffix(m_File_Name);
            damage = Read_Opened_Header(length);
        } catch (...) {
            // Half read, the heat would take a header that is not all its own at the next save.
            Close_Unfinished_Open();
            throw;
        }
        if (!damage.what.empty()) {
            // A damaged file is no fault of the program: it is closed with a message, not an error report.
            Close_Unfinished_Open();
            refusal = damage.value ? "The heat " + m_File_Name + " holds a value no capture writes, " + damage.Text() +
                                         ": " + std::string(refused) + "."
                                   : "The heat " + m_File_Name + " is not a valid capture file (" + damage.Text() +
                                         "): " + std::string(refused) + ".";
            if (!tell) return;
            Module_Vantorel::Write_Event_Log("Open_RGB_File: " + m_File_Name + ": " + damage.Text());
            if (damage.value)
                ui::MsgBox(refusal, ui::vbExclamation);
            else
                ui::MsgBox("Not a valid vantOrel file!", ui::vbOKOnly);
            return;
        }
        Header_Was_Read();
        Position_at_End();
        if (frame_count_ >= 2) {
            mTrace::Trace("*Open_RGB_File, Read_RGB_sample 1");
            Read_RGB_sample(1, false);
            if (Module_Vantorel::Frame_Read_Failed) return;
            mTrace::Trace("*Open_RGB_File, Read_RGB_sample 2");
            Read_RGB_sample(2, false);
            if (Module_Vantorel::Frame_Read_Failed) return;
            mTrace::Trace("*Open_RGB_File, Read_RGB_sample m_Num_RGB_Frames ", frame_count_);
            Read_RGB_sample(frame_count_, false);
            if (Module_Vantorel::Frame_Read_Failed) return;
        }
        mTrace::Trace("*Open_RGB_File end, m_File_Num = ", File_num());
    });
    return refusal;
}

cls_VideoFile_handler::Opened_damage cls_VideoFile_handler::Read_Opened_Header(int64_t length) {
    // The copy read here replaces the one the store held: it comes from the record the opening read.
    header_seen_ = opened_record_;
    stored_document_.clear();
    if (!journal_record_ && (length < kd3::Header_Length || !opened_record_)) return {"it is shorter than a header record"};
    if (!journal_record_) {
        // A record without text (its first sector torn away as it was written) is a damaged file, told in
        // the one message, not an error report before it.
        if (kd3::Get_File_Header(*opened_record_).XML_Length <= 0) {
            header_readable_ = false;
            return {"its header record holds no header text"};
        }
    }
    Read_KD3_Headers();
    if (!header_readable_) return {"its header is not readable"};
    try {
        Cls_XML_header& h = Header();
        // Every value the frames are read by is one a capture writes: any other (no number, one beyond its
        // width or its range) is a damaged file's, which refuses the heat with the value named.
        std::string text;
        const auto read = [&](auto&& get) {
            try {
                get();
                return true;
            } catch (const Cls_XML_header::Value_error& e) {
                text = e.Text();
                return false;
            }
        };
        if (!read([&] { width_ = h.RGB_X(); })) return {"its frame width", text};
        if (!read([&] { height_ = h.RGB_Y(); })) return {"its frame height", text};
        // Every bitmap and buffer below is sized from the frame size: one that no capture gives is refused
        // before anything is made at it.
        if (width_ <= 0 || height_ <= 0 || width_ > Max_Picture_Side || height_ > Max_Picture_Side)
            return {"its frame size", std::to_string(width_) + " x " + std::to_string(height_)};
        if (!read([&] { static_cast<void>(h.RGB_Sample_Size()); })) return {"its frame record length", text};
        if (!read([&] { static_cast<void>(h.RGB_Compressed_buffer_Size()); })) return {"its JPEG buffer length", text};
        if (!read([&] { frame_count_ = h.Frames_no(); })) return {"its frame count", text};
        if (frame_count_ < 0) return {"its frame count", std::to_string(frame_count_)};
        const std::string quality = h.RGB_JPEG_Quality();
        const double quality_value = vb::Val(quality);
        if (quality_value < INT16_MIN || quality_value > INT16_MAX) return {"its JPEG quality", quality};
        if (field_image_.Width() != width_) {
            Settle_Shown();
            field_image_.Create(width_, height_);
            frame_image_.Create(width_, height_);
        }
        rotated_image_.Create(height_, width_);
        interlaced_ = h.RGB_interlaced();
        fourcc_ = h.RGB_fourcc();
        codec_ = h.RGB_JPEG_Codec();
        rotated_ = h.RGB_Rotated();
        Choose_Record_Length(length);
        file_quality_ = vb::To_Int16(static_cast<int64_t>(quality_value));
        Count_Whole_Records(length);
        if (interlaced_) {
            field_count_ = vb::To_Int32(2 * int64_t{frame_count_});
            mill_per_frame_ = 40;
            mill_per_field_ = 20;
        } else {
            field_count_ = frame_count_;
            mill_per_frame_ = 20;
            mill_per_field_ = 20;
        }
    } catch (const VbError& e) {
        if (e.Number() != vb::Err_Object_Not_Set) throw;
        return {"its header lacks an element the frames need"};
    }
    return {};
}

void cls_VideoFile_handler::Open_Heat(Binary_file::Mode mode, std::string_view refused) {
    held_elsewhere_ = false;
    // The read-only attribute, or a file that may be read but not written (a read-only mount, another
    // owner's file), opens for reading.
    // The copy of a closed heat's header is still checked against the record it came from.
    if (header_seen_file_ != m_File_Name) {
        header_seen_.reset();
        stored_document_.clear();
    }
    header_seen_file_ = m_File_Name;
    opened_record_.reset();
    read_only_why_.clear();
    m_Read_only = Binary_file::Has_Read_Only_Attribute(m_File_Name);
    if (!m_Read_only) {
        try {
            file_.Open(m_File_Name, mode);
        } catch (const VbError& e) {
            if (e.Number() != vb::Err_Permission_Denied) throw;
            m_Read_only = true;
        }
    }
    if (m_Read_only) file_.Open(m_File_Name, Binary_file::Mode::read_only);
    journal_heat_ = Header_journal::Heat_Path(m_File_Name);
    // The record is read once, in the same hold as the recovery: the copy the store takes and the record
    // its writes compare with are one, never half of another program's rewrite.
    Header_hold hold(file_, !m_Read_only, m_File_Name, true, action_.depth > 0, action_.waited, Lock_Wait_Begins);
    if (hold.Busy()) {
        held_elsewhere_ = true;
        journal_record_.reset();
        open_refusal_ = Journal_notice::Held_Elsewhere(m_File_Name, hold.Holder(), std::string(refused));
        return;
    }
    Recover_Header_Journal(hold.Held(), hold.Exclusive() && !m_Read_only, refused);
    if (!open_refusal_.empty()) return;
    if (kd3::Header_Bytes bytes; file_.Read_At(0, bytes) == kd3::Header_Length) opened_record_ = bytes;
}

void cls_VideoFile_handler::Close_Unfinished_Open() {
    file_.Close();
    Reset_Open_State();
}

cls_VideoFile_handler::Header_action::Header_action(cls_VideoFile_handler& store) : store_(store) { ++store_.action_.depth; }

cls_VideoFile_handler::Header_action::~Header_action() {
    if (--store_.action_.depth > 0) return;
    store_.action_.waited = false;
    if (store_.File_open()) store_.file_.Unlock(0, kd3::Header_Length);
}

bool cls_VideoFile_handler::Header_Let_Go(const std::string& path) {
    Binary_file heat;
    try {
        heat.Open(path, Binary_file::Mode::read_write);
    } catch (const VbError&) {
        return true;
    }
    // Looked at, never taken: a step of this program, or another program, that comes for the header meanwhile
    // finds nobody but the program it waits for.
    constexpr std::chrono::milliseconds Look_Again{20};
    const auto bound = std::chrono::steady_clock::now() + Binary_file::Longest_Lock_Wait();
    while (heat.Held_Elsewhere(0, kd3::Header_Length, true)) {
        if (std::chrono::steady_clock::now() >= bound) return false;
        std::this_thread::sleep_for(Look_Again);
    }
    return true;
}

bool cls_VideoFile_handler::Hold_Header() {
    if (!File_open() || m_Read_only || action_.depth == 0) return false;
    return Lock_Header(file_, true, true, action_.waited, Lock_Wait_Begins) == 0;
}

int64_t cls_VideoFile_handler::Max_Buffer_Size() const { return Max_Buffer_Size(width_, height_); }

int64_t cls_VideoFile_handler::Max_Buffer_Size(int32_t width, int32_t height) {
    constexpr int64_t Marker_Room = 65536;
    return jpeg::Max_Stream_Size(width, height) + Marker_Room;
}

bool cls_VideoFile_handler::Marks_Bear_Out(int64_t record_length, int64_t file_length) const {
    // Record 1 ends in its end mark, and record 2, where the file holds more, begins with its start mark.
    const int64_t end = kd3::First_Record + record_length;
    if (record_length < kd3::Record_Overhead || file_length < end) return false;
    std::array<uint8_t, 8> marks{};
    int64_t got = file_.Read_At(end - kd3::End_Mark_Length, marks);
    if (got < 4 || !std::equal(kd3::End_Mark.begin(), kd3::End_Mark.end(), marks.begin())) return false;
    return got < 8 || std::equal(kd3::Start_Mark.begin(), kd3::Start_Mark.end(), marks.begin() + 4);
}

int64_t cls_VideoFile_handler::Own_Record_Length(int64_t file_length, int64_t max_length) const {
    std::array<uint8_t, kd3::Buffer_Offset> head{};
    if (file_.Read_At(kd3::First_Record, head) != kd3::Buffer_Offset) return 0;
    kd3::RGB_Sample_Header sample = kd3::Get_Sample_Header(
        std::span<const uint8_t, kd3::Sample_Header_Length>(head.data(), kd3::Sample_Header_Length));
    kd3::Buffer_Descriptor buffer = kd3::Get_Descriptor(
        std::span<const uint8_t, kd3::Descriptor_Length>(head.data() + kd3::Sample_Header_Length, kd3::Descriptor_Length));
    int64_t length = kd3::Record_Length(buffer.count);
    const bool whole = length >= kd3::Record_Overhead && length <= max_length && kd3::First_Record + length <= file_length;
    return sample.Start_Mark == kd3::Start_Mark && buffer.dimensions == 1 && whole ? length : 0;
}

void cls_VideoFile_handler::Choose_Record_Length(int64_t file_length) {
    Cls_XML_header& h = Header();
    const int64_t max_length = kd3::Record_Length(0) + Max_Buffer_Size();
    auto usable = [&](int64_t length) { return length >= kd3::Record_Overhead && length <= max_length; };
    const int64_t own = Own_Record_Length(file_length, max_length);
    const int64_t header_sample = h.RGB_Sample_Size();
    const int32_t header_buffer = h.RGB_Compressed_buffer_Size();
    // The header's lengths hold where the file bears them out (or holds no record to say otherwise).
    int64_t chosen = 0;
    for (int64_t length : {header_sample, header_buffer > 0 ? kd3::Record_Length(header_buffer) : int64_t{0}}) {
        if (!usable(length)) continue;
        bool borne_out = own > 0 ? length == own || Marks_Bear_Out(length, file_length)
                                 : file_length < kd3::First_Record + length || Marks_Bear_Out(length, file_length);
        if (borne_out) {
            chosen = length;
            break;
        }
    }
    if (chosen == 0 && own > 0) {
        chosen = own;
        Module_Vantorel::Write_Event_Log("Open_RGB_File: the header gives records of " + std::to_string(header_sample) +
                                         " bytes and buffers of " + std::to_string(header_buffer) +
                                         ", the file's first record is " + std::to_string(own) + " bytes long, taken: " +
                                         m_File_Name);
        h.RGB_Sample_Size(vb::To_Int32(own));
        h.RGB_Compressed_buffer_Size(vb::To_Int32(own - kd3::Record_Overhead));
    }
    record_length_ = chosen;
    // The buffer length is this file's own, kept in its header since its heat started.
    buffer_size_ = chosen > 0 ? vb::To_Int32(chosen - kd3::Record_Overhead) : 0;
    if (buffer_size_ > 0) write_record_.bytes.assign(static_cast<size_t>(chosen), 0);
}

void cls_VideoFile_handler::Count_Whole_Records(int64_t file_length) {
    int64_t whole = record_length_ > 0 && file_length > kd3::First_Record ? (file_length - kd3::First_Record) / record_length_ : 0;
    if (whole > frame_count_) {
        // Only records that begin as records count; a half-written tail does not.
        std::array<uint8_t, 4> mark{};
        while (whole > frame_count_) {
            file_.Read_At(kd3::Record_Offset(vb::To_Int32(whole), record_length_), mark);
            if (std::equal(mark.begin(), mark.end(), kd3::Start_Mark.begin())) break;
            --whole;
        }
    }
    if (whole == frame_count_) return;
    Cls_XML_header& h = Header();
    if (whole > frame_count_) {
        Module_Vantorel::Write_Event_Log("Open_RGB_File: the header counts " + std::to_string(frame_count_) +
                                         " frames, the file holds " + std::to_string(whole) + ", all taken: " +
                                         m_File_Name);
        if (h.RGB_Sample_Size() <= 0) h.RGB_Sample_Size(vb::To_Int32(record_length_));
    } else {
        missing_frames_ = frame_count_ - static_cast<int32_t>(whole);
        Module_Vantorel::Write_Event_Log("Open_RGB_File: the header counts " + std::to_string(frame_count_) +
                                         " frames, the file holds " + std::to_string(whole) + ", " +
                                         std::to_string(missing_frames_) + " missing: " + m_File_Name);
    }
    frame_count_ = vb::To_Int32(whole);
    h.Frames_no(frame_count_);
}

int64_t cls_VideoFile_handler::RGB_video_adress(int32_t frame) const {
    return kd3::Record_Offset(frame, record_length_) + 1;
}

void cls_VideoFile_handler::Read_RGB_sample(int32_t frame, bool decode) {
    // The field drawn last stays what it was when its frame is read over.
    Make_Pending_Pictures();
    if (Older_Open()) return Read_Older_Sample(frame, decode);
    int64_t offset = 0;
    vb::Trap_With(
        Module_Vantorel::Is_Compiled,
        [&] {
            if (cached_record_ != 0 && frame == cached_record_) {
                if (decode && !cached_decoded_) {
                    if (frame_available_) Decode_Read_Record();
                    else Draw_Unavailable_Picture();
                    cached_decoded_ = true;
                }
                return;
            }
            if (frame == 0) {
                Module_Vantorel::Write_Event_Log("!!! FNum 0->1 File: " + m_File_Name);
                frame = 1;
            }
            offset = kd3::Record_Offset(frame, record_length_);
            if (frame < 0) Refuse(vb::Err_Subscript, "There is no frame " + std::to_string(frame));
            // The file's record length known, the record is read whole at once and its head checked in the
            // buffer; without it the head's descriptor says how much to read, which must fit in the file.
            int64_t length = record_length_;
            if (length == 0) {
                std::array<uint8_t, kd3::Buffer_Offset> head{};
                if (file_.Read_At(offset, head) < kd3::Buffer_Offset) return Set_Frame_Unavailable(frame, decode);
                const int32_t count = kd3::Get_Descriptor(std::span<const uint8_t, kd3::Descriptor_Length>(
                                                              head.data() + kd3::Sample_Header_Length, kd3::Descriptor_Length))
                                          .count;
                length = kd3::Record_Length(count);
                if (count < 0 || count > Max_Buffer_Size() || length > file_.Size() - offset)
                    return Set_Frame_Unavailable(frame, decode);
            }
            if (read_record_.bytes.size() < static_cast<size_t>(length)) read_record_.bytes.resize(static_cast<size_t>(length));
            if (file_.Read_At(offset, {read_record_.bytes.data(), static_cast<size_t>(length)}) < length)
                return Set_Frame_Unavailable(frame, decode);
            kd3::Buffer_Descriptor buffer = kd3::Get_Descriptor(std::span<const uint8_t, kd3::Descriptor_Length>(
                read_record_.bytes.data() + kd3::Sample_Header_Length, kd3::Descriptor_Length));
            // The length was bounded by the largest buffer the frame size can need: at the opening, by
            // Set_JPG_Maxsize or above. The start mark is compared as it lies in the record.
            bool whole_record = std::equal(kd3::Start_Mark.begin(), kd3::Start_Mark.end(), read_record_.bytes.begin()) &&
                                buffer.dimensions == 1 && buffer.count >= 0 && kd3::Record_Length(buffer.count) == length;
            if (!whole_record) return Set_Frame_Unavailable(frame, decode);
            kd3::Read_Sample_Values(
                std::span<const uint8_t, kd3::Sample_Header_Length>(read_record_.bytes.data(), kd3::Sample_Header_Length),
                read_);
            cached_record_ = frame;
            current_frame_ = frame;
            frame_available_ = true;
            read_buffer_size_ = buffer.count;
            round_capture_time_ = true;
            cached_decoded_ = decode;
            if (decode) Decode_Read_Record();
        },
        [&](const VbError& e) {
            std::string report;
            try {
                report = KD3_Properties();
            } catch (...) {
            }
            const std::string extra =
                " my_fnum= " + std::to_string(frame) + "\r\n My_Video_adress = " + std::to_string(offset + 1);
            vb::Report_Error(e, Reader_Location("Read_RGB_sample"), extra + report);
            Module_Vantorel::Frame_Read_Failed = true;
        });
}

void cls_VideoFile_handler::Set_Frame_Unavailable(int32_t frame, bool decode) {
    read_ = kd3::RGB_Sample_Header{};
    read_buffer_size_ = 0;
    cached_record_ = frame;
    current_frame_ = frame;
    frame_available_ = false;
    rounded_capture_time_ = 0;
    round_capture_time_ = false;
    cached_decoded_ = decode;
    if (decode) Draw_Unavailable_Picture();
}

void cls_VideoFile_handler::Decode_Read_Record() {
    const uint8_t* buffer = read_record_.JPEG_Buffer();
    if (fourcc_ == "IJL" || fourcc_ == "JPEG") {
        int32_t size = read_.JPEG_Size;
        jpeg::Stream_info info;
        // A picture of another size than the header's is refused before it is decoded: its size comes
        // from the stream and could claim any amount of memory.
        bool decoded = size > 0 && size <= read_buffer_size_ &&
                       jpeg::Read_Header(buffer, static_cast<uint64_t>(size), info) == 0 && info.width == width_ &&
                       info.height == height_ && mIntelJPEGLibrary::Decode_JPG_To_DIB(frame_image_, buffer, size);
        if (!decoded) {
            mTrace::Trace("*bres = false, Read_RGB_sample, FNum = ", current_frame_);
            Draw_Message_Picture(0xFF0000, 0x0000FF, "Corrupted video\r\n in this frame!", {10, 100, 500, 400});
        }
        return;
    }
    // An uncompressed picture of the header's size; a buffer too short for it is refused.
    int64_t needed = int64_t{graphics::Stride(width_)} * height_;
    bool fits = width_ > 0 && height_ > 0 && read_buffer_size_ >= needed;
    if (fits && (frame_image_.Width() != width_ || frame_image_.Height() != height_))
        fits = frame_image_.Create(width_, height_);
    if (!fits) {
        Draw_Message_Picture(0xFF0000, 0x0000FF, "Corrupted video\r\n in this frame!", {10, 100, 500, 400});
        return;
    }
    std::memcpy(frame_image_.DIBSectionBitsPtr(), buffer, static_cast<size_t>(needed));
}

void cls_VideoFile_handler::Draw_Unavailable_Picture() {
    // Grey, with the words centred over the picture's whole width.
    const int32_t width = width_ > 0 ? width_ : frame_image_.Width();
    Draw_Message_Picture(0x808080, 0xFFFFFF, "Frame\r\nunavailable", {0, 100, width, 400}, true);
}

void cls_VideoFile_handler::Draw_Message_Picture(int32_t colour, int32_t text_colour, const std::string& text,
                                                 const gdi::Rect& rect, bool transparent) {
    if (width_ > 0 && height_ > 0 && (frame_image_.Width() != width_ || frame_image_.Height() != height_))
        frame_image_.Create(width_, height_);
    frame_image_.Fill_with_RGB(colour);
    gdi::Device_context* dc = frame_image_.hDC();
    if (!dc) return;
    gdi::Font* font = gdi::CreateFontA(64, 0, 0, 0, 0, false, false, false, 1, 0, 0, 2, 0, "Arial");
    gdi::Gdi_object* previous = gdi::SelectObject(dc, font);
    gdi::SetTextColor(dc, static_cast<gdi::COLORREF>(text_colour));
    // The corrupted-frame words take the picture's background mode as it is; the grey picture's words
    // stand on the grey.
    const int32_t mode = transparent ? gdi::SetBkMode(dc, gdi::TRANSPARENT) : 0;
    gdi::DrawTextA(dc, text, rect, gdi::DT_CENTER);
    if (mode) gdi::SetBkMode(dc, mode);
    gdi::SelectObject(dc, previous);
    gdi::DeleteObject(font);
}

int32_t cls_VideoFile_handler::KD3_Num_Frames() { return Header().Frames_no(); }
// The older kinds count their frames from their own layout, most of them without a header.
int32_t cls_VideoFile_handler::KD3_Num_fields() { return older_ ? vb::To_Int32(2 * int64_t{frame_count_}) : vb::To_Int32(2 * int64_t{Header().Frames_no()}); }
int32_t cls_VideoFile_handler::Rounded_Capture_Time() const {
    return round_capture_time_ ? sys::Tick_Add(Non_dependant::Round_To_Multiple(read_.Capture_Mill, 40), -10)
                               : rounded_capture_time_;
}

int16_t cls_VideoFile_handler::mill_per_frame() const {
    // The older kinds, shown field by field, step a field at a time.
    const std::string& k = m_file_suffix;
    if (k == "sdv" || k == "kd1" || k == "kd2" || k == "avi" || k == "AVI") return vb::CInt(mill_per_frame_ / 2.0);
    return vb::To_Int16(mill_per_frame_);
}
int16_t cls_VideoFile_handler::KD3_Capture_Delta() const { return vb::To_Int16(read_.Capture_Delta); }
int16_t cls_VideoFile_handler::KD3_Compression_Quality() const { return vb::To_Int16(read_.JPEG_Quality); }

// ---- fields and display ----

void cls_VideoFile_handler::Read_RGB_Field(int32_t field) {
    vb::Trap(Module_Vantorel::Is_Compiled, Location("Read_RGB_Field"), [&] { Take_RGB_Field(field); });
}

void cls_VideoFile_handler::Draw_RGB_Field(int32_t field, gdi::Picture_surface& box) {
    // A read that failed earlier in the run does not stop the drawing: the picture would stay while the
    // field number and its time move on.
    vb::Trap(Module_Vantorel::Is_Compiled, Location("Draw_RGB_Field"), [&] {
        // A field over the whole box covers the one shown before: that one is never drawn.
        if (Covers_Box(box)) box.hDC()->Drop_Deferred();
        Take_RGB_Field(field);
        if (rotated_ && Turn_Into(box)) {
            // The turned picture stays pending: the box holds it.
        } else if (rotated_) {
            Make_Rotated();
            Paint_Whole(rotated_image_, box);
        } else if (Fields_Apart()) {
            Paint_Field_Of_Frame(box);
        } else {
            // A progressive frame is its own field.
            Paint_Whole(frame_image_, box);
        }
        box.Refresh();
    });
}

void cls_VideoFile_handler::Take_RGB_Field(int32_t field) {
    if (field < 0) Refuse(vb::Err_Subscript, "There is no field " + std::to_string(field));
    displayed_frame_ = Non_dependant::Field_To_Frame(field);
    field_pending_ = rotated_pending_ = false;  // the field drawn before is not asked for again
    Read_RGB_sample(displayed_frame_, true);
    field_to_show_ = Non_dependant::Is_Odd(field) ? 1 : 2;
    current_field_ = field;
    if (field_image_.Width() != frame_image_.Width() || field_image_.Height() != frame_image_.Height()) {
        field_image_.Create(frame_image_.Width(), frame_image_.Height());
        std::string text = "Deinterlace, size mismatch for file: " + m_File_Name;
        mTrace::Trace(text);
        Module_Vantorel::Write_Event_Log(text);
        if (MismatchSize) MismatchSize();
    }
    // The field's own pictures are made only when asked for (Field_Image, Rotated_Image).
    pending_field_mode_ = Deinterlace_Mode();
    field_pending_ = true;
    rotated_pending_ = rotated_;
    field_time_ = Fields_Apart() ? Fields_Span(int64_t{field} - 1) : Frames_Span(int64_t{displayed_frame_} - 1);
}

// DV frames hold the lower field first in time.
int16_t cls_VideoFile_handler::Deinterlace_Mode() const { return (field_to_show_ == 1) != bottom_field_first_ ? 2 : 1; }

bool cls_VideoFile_handler::Turn_Into(gdi::Picture_surface& box) {
    // Only where the box shows the turned picture pixel for pixel from its top-left corner.
    if (!Covers_Box(box)) return false;
    const uint8_t* bits = frame_image_.DIBSectionBitsPtr();
    const int32_t w = frame_image_.Width(), h = frame_image_.Height();
    const int16_t mode = Fields_Apart() ? pending_field_mode_ : 0;
    gdi::Device_context* dc = box.hDC();
    dc->Defer_Cover([bits, w, h, mode](const gdi::Rows_target& lines) {
        if (lines.pixel_bytes == 4) return graphics::Rotate90_Wide(bits, lines.first, lines.step, w, h, mode);
        // A bitmap's lines: bottom-up, the turn's own layout.
        Turn_Frame(bits, lines.Line(lines.height - 1), w, h, mode);
    });
    shown_deferral_ = dc->Deferred();
    return true;
}

bool cls_VideoFile_handler::Covers_Box(gdi::Picture_surface& box) {
    gdi::Device_context* dc = box.hDC();
    const gdi::Bitmap* surface = dc ? dc->Surface_For_Size() : nullptr;
    const int32_t w = frame_image_.Width(), h = frame_image_.Height();
    if (!surface || w <= 0 || h <= 0) return false;
    const int32_t box_w = vb::CLng(box.ScaleWidth()), box_h = vb::CLng(box.ScaleHeight());
    if (rotated_) return surface->Width() == h && surface->Height() == w && box_w == h && box_h == w;
    // A field scaled to the box (or shown at its size in a box of none) reaches every pixel it covers.
    if (!Fields_Apart()) return false;
    const bool sized = box_w != 0 || box_h != 0;
    return (sized ? box_w : w) >= surface->Width() && (sized ? box_h : h) >= surface->Height();
}

void cls_VideoFile_handler::Settle_Shown() {
    if (const auto shown = shown_deferral_.lock()) shown->Settle();
    shown_deferral_.reset();
}

void cls_VideoFile_handler::Make_Rotated() {
    Size_Rotated_Image(frame_image_);
    Turn_Frame(frame_image_.DIBSectionBitsPtr(), rotated_image_.DIBSectionBitsPtr(), frame_image_.Width(),
               frame_image_.Height(), Fields_Apart() ? pending_field_mode_ : 0);
}

void cls_VideoFile_handler::Make_Pending_Pictures() {
    Settle_Shown();
    if (field_pending_) Make_Field();
    if (rotated_pending_) Make_Rotated();
}

cDIBSection& cls_VideoFile_handler::Rotated_Image() {
    if (rotated_pending_) Make_Rotated();
    return rotated_image_;
}

gdi::Device_context* cls_VideoFile_handler::Rotated_HDC() { return Rotated_Image().hDC(); }

void cls_VideoFile_handler::Paint_Field_Of_Frame(gdi::Picture_surface& box) {
    gdi::Device_context* dc = box.hDC();
    if (!dc || !dc->Surface_For_Size()) return;
    const int32_t w = frame_image_.Width(), h = frame_image_.Height();
    int32_t dw = vb::CLng(box.ScaleWidth()), dh = vb::CLng(box.ScaleHeight());
    if (dw == 0 && dh == 0) {
        dw = w;
        dh = h;
    }
    const uint8_t* bits = frame_image_.DIBSectionBitsPtr();
    const int64_t stride = frame_image_.BytesPerScanLine();
    const int16_t mode = pending_field_mode_;
    const auto field = [bits, stride, w, h, dw, dh, mode](const gdi::Rows_target& lines) {
        const auto row = [&](int32_t top) { return bits + (h - 1 - top) * stride; };
        gdi::Stretch_Row_Pairs(
            lines, 0, 0, dw, dh, w, h,
            [&](int32_t top) {
                const graphics::Field_rows rows = graphics::Field_Source_Rows(top, h, mode);
                return gdi::Row_pair{row(rows.above), row(rows.below)};
            },
            0, 0, w, h);
    };
    if (!Covers_Box(box)) {
        // Part of the box keeps what it shows: drawn over it now.
        gdi::Bitmap* surface = dc->Surface();
        if (surface && dw > 0 && dh > 0) {
            field(gdi::Rows_Of(*surface));
            dc->Drawn();
        }
        return;
    }
    dc->Defer_Cover(field);
    shown_deferral_ = dc->Deferred();
}

void cls_VideoFile_handler::Make_Field() {
    if (field_image_.Width() != frame_image_.Width() || field_image_.Height() != frame_image_.Height())
        field_image_.Create(frame_image_.Width(), frame_image_.Height());
    if (Fields_Apart()) {
        graphics::deinterlaceFrame2(frame_image_.DIBSectionBitsPtr(), field_image_.DIBSectionBitsPtr(),
                                    vb::To_Int16(field_image_.Width()), vb::To_Int16(field_image_.Height()),
                                    pending_field_mode_);
    } else {
        // A progressive frame has no fields: both of its numbers show the whole picture.
        std::memcpy(field_image_.DIBSectionBitsPtr(), frame_image_.DIBSectionBitsPtr(),
                    static_cast<size_t>(field_image_.BytesPerScanLine()) * static_cast<size_t>(field_image_.Height()));
    }
    field_pending_ = false;
}

cDIBSection& cls_VideoFile_handler::Field_Image() {
    if (field_pending_) Make_Field();
    return field_image_;
}

gdi::Device_context* cls_VideoFile_handler::DEint_HDC() { return Field_Image().hDC(); }

cDIBSection& cls_VideoFile_handler::Shown_Image() { return rotated_ ? Rotated_Image() : Field_Image(); }

void cls_VideoFile_handler::Size_Rotated_Image(const cDIBSection& picture) {
    rotated_pending_ = false;  // the turned picture is written now
    // Any width turns: the turn goes by the pictures' sizes, not by their byte counts.
    if (rotated_image_.Width() != picture.Height() || rotated_image_.Height() != picture.Width())
        rotated_image_.Create(picture.Height(), picture.Width());
}

void cls_VideoFile_handler::Paint_Whole(cDIBSection& picture, gdi::Picture_surface& box) {
    picture.DIB_DrawDib2(box, 0, 0, vb::To_Int16(picture.Width()), vb::To_Int16(picture.Height()));
}

void cls_VideoFile_handler::Paint(cDIBSection& picture, gdi::Picture_surface& box) {
    if (!rotated_) return Paint_Whole(picture, box);
    Size_Rotated_Image(picture);
    graphics::Rotate90(picture.DIBSectionBitsPtr(), rotated_image_.DIBSectionBitsPtr(), picture.Width(),
                       picture.Height(), 0);
    Paint_Whole(rotated_image_, box);
}

void cls_VideoFile_handler::Draw_Current_Field(gdi::Picture_surface& box) { Paint(Field_Image(), box); }

void cls_VideoFile_handler::Draw_Current_RGB_frame(gdi::Picture_surface& box) {
    Paint(frame_image_, box);
    box.Refresh();
}

void cls_VideoFile_handler::Draw_RGB_frame(int32_t frame, gdi::Picture_surface& box) {
    Read_RGB_sample(frame, true);
    Draw_Current_RGB_frame(box);
    field_time_ = Frames_Span(int64_t{current_frame_} - 1);
}

int32_t cls_VideoFile_handler::Get_Field_Pixel(int16_t x, int16_t y) {
    // A field not made yet answers from its frame, as its picture would: a pixel read costs no whole picture.
    if ((field_pending_ && !rotated_) || rotated_pending_) {
        const int32_t w = frame_image_.Width(), h = frame_image_.Height();
        // The turned picture's column x is the frame's row h - 1 - x, its row y the frame's column y.
        const int32_t column = rotated_ ? y : x, top = rotated_ ? h - 1 - x : y;
        if (column < 0 || column >= w || top < 0 || top >= h) return static_cast<int32_t>(gdi::CLR_INVALID);
        const graphics::Field_rows rows =
            Fields_Apart() ? graphics::Field_Source_Rows(top, h, pending_field_mode_) : graphics::Field_rows{top, top};
        // A colour's first three bytes are red, green and blue (little-endian), each the mean of its two.
        const gdi::COLORREF a = gdi::GetPixel(frame_image_.hDC(), column, rows.above);
        const gdi::COLORREF b = gdi::GetPixel(frame_image_.hDC(), column, rows.below);
        gdi::COLORREF mean = 0;
        graphics::Average_Rows(reinterpret_cast<const uint8_t*>(&a), reinterpret_cast<const uint8_t*>(&b),
                               reinterpret_cast<uint8_t*>(&mean), 3);
        return static_cast<int32_t>(mean);
    }
    return static_cast<int32_t>(gdi::GetPixel(Shown_Image().hDC(), x, y));
}

void cls_VideoFile_handler::Let_Field_Pixel(int16_t x, int16_t y, int32_t colour) {
    gdi::SetPixel(Shown_Image().hDC(), x, y, static_cast<gdi::COLORREF>(colour));
}

void cls_VideoFile_handler::Set_Field_Pixel(int32_t x, int32_t y, int32_t colour) {
    gdi::SetPixel(Shown_Image().hDC(), x, y, static_cast<gdi::COLORREF>(colour));
}

int32_t cls_VideoFile_handler::Effective_time() const { return field_time_; }

std::string cls_VideoFile_handler::Formatted_Time() const { return vb::Format(Effective_time() / 1000.0, "#0.00"); }

void cls_VideoFile_handler::Set_RGB_interlaced(bool value) { Header().RGB_interlaced(value); }

// ---- the property report ----

std::string cls_VideoFile_handler::KD3_Properties() {
    Cls_XML_header& h = Header();
    int64_t length = fs::File_Size(m_File_Name);
    int32_t frames = h.Frames_no();
    int64_t pixels = int64_t{width_} * height_;
    // A file without frames (or without a picture size) reports averages of 0 rather than failing.
    int64_t average = frames > 0 ? length / frames : 0;
    double ratio = frames > 0 && pixels > 0
                       ? vb::Int(static_cast<double>(length) / frames / static_cast<double>(pixels * 3) * 100)
                       : 0;
    bool rotated = h.RGB_Rotated();
    std::string dimensions = rotated ? std::to_string(height_) + "*" + std::to_string(width_) + " Rotated"
                                     : std::to_string(width_) + "*" + std::to_string(height_);
    const std::string lines[] = {
        "File size: " + vb::CStr(vb::Round(static_cast<double>(length) / 1048576, 1)) + " MB",
        "Average frame size : " + std::to_string(average / 1024) + " kB",
        "Average compression ratio : " + vb::CStr(static_cast<double>(static_cast<float>(ratio))) + "%",
        "Frames : " + std::to_string(frames),
        "Segments : " + std::to_string(h.Segments_no()),
        std::string("Rotated : ") + (rotated ? "True" : "False"),
        "Dimensions : " + dimensions,
        "Fourcc : " + fourcc_,
        "Codec : " + codec_,
        "Base Quality : " + std::to_string(file_quality_),
        "Reduced Quality instances : " + std::to_string(h.JPG_Reduced_Qual_num()),
        "JPG Threshold : " + h.RGB_Max_Seen_size() + "/" + h.RGB_Comp_Threshold(),
        "Max JPG : " + std::to_string(h.RGB_Compressed_max_Size()),
        "Min JPG : " + std::to_string(h.RGB_Compressed_min_Size()),
        "Measured fps : " + h.RGB_fps(),
        std::string("Interlaced : ") + (h.RGB_interlaced() ? "True" : "False"),
        "Capture Computer : " + h.Comp_Name(),
        "Phidget serial : " + h.Phidget_serial(),
        "Comment : " + h.comment(1),
    };
    std::string report;
    for (const std::string& line : lines) report += (report.empty() ? "" : "\r\n") + line;
    return report;
}

// ---- closing ----

void cls_VideoFile_handler::Header_Work_At_Close() {
    Cls_XML_header& h = Header();
    h.Frames_no(vb::To_Int32(int64_t{h.Frames_no()} + m_RGB_frames_appended));
    if (measured_record_length_ > 0) h.RGB_Sample_Size(vb::To_Int32(measured_record_length_));
    int32_t segments = vb::To_Int32(int64_t{h.Segments_no()} + 1);
    h.Segments_no(segments);
    segment_counter_ = segments;
    // The sizes the console gave for this segment, or else those the store saw itself.
    int32_t largest = sizes_given_ ? given_largest_ : seen_largest_;
    int32_t smallest = sizes_given_ ? given_smallest_ : seen_smallest_;
    if (largest > h.RGB_Compressed_max_Size()) h.RGB_Compressed_max_Size(largest);
    if (smallest < h.RGB_Compressed_min_Size()) h.RGB_Compressed_min_Size(smallest);
    // The frames are on disk whatever another program stored meanwhile: the segment's values go onto
    // the header as the file holds it.
    if (const Header_refusal refusal = Store_Header(Own_values::segment); !refusal.reason.empty())
        Refuse(refusal.number, refusal.reason);
}

void cls_VideoFile_handler::Close_File() {
    if (!File_open()) return;
    m_file_suffix = Non_dependant::File_Suffix(m_File_Name);
    std::exception_ptr failure;
    if (m_file_suffix == "kd3") {
        mTrace::Trace("*Close File kd3, m_RGB_frames_appended = ", m_RGB_frames_appended);
        if (m_RGB_frames_appended > 0) {
            try {
                Header_Work_At_Close();
            } catch (...) {
                failure = std::current_exception();
            }
        }
    } else if (m_file_suffix == "kd1" || m_file_suffix == "kd2") {
        try {
            Older_Header_Work_At_Close();
        } catch (...) {
            failure = std::current_exception();
        }
    }
    // Whatever happened above, the file is closed and nothing of this segment reaches the next one.
    file_.Close();
    Reset_Open_State();
    if (failure) Report_Or_Rethrow(failure, Location("Close_file"));
}

void cls_VideoFile_handler::Reset_Open_State() {
    Heat_writers::Forget(this);
    if (journal_folder_ >= 0) ::close(journal_folder_);
    journal_folder_ = -1;
    older_.reset();
    m_DV_extra_pos = 0;
    dv_extra_searched_ = false;
    drawing_.reset();
    bottom_field_first_ = false;
    m_file_suffix.clear();
    video_codec_.assign(1, '0');
    width_ = height_ = 0;
    interlaced_ = rotated_ = false;
    field_pending_ = rotated_pending_ = false;
    fourcc_.clear();
    codec_.clear();
    record_length_ = 0;
    buffer_size_ = 0;
    frame_count_ = field_count_ = 0;
    missing_frames_ = 0;
    journal_record_.reset();
    opened_record_.reset();
    read_only_why_.clear();
    mill_per_frame_ = 0;
    file_quality_ = 0;
    append_position_ = 0;
    m_RGB_frames_appended = 0;
    measured_record_length_ = 0;
    segment_refused_ = false;
    sizes_given_ = false;
    given_smallest_ = given_largest_ = 0;
    seen_smallest_ = seen_largest_ = 0;
    drive_text_.clear();
    drive_type_ = 0;
    Clear_Bitmap_Collection();
    copy_held_ = false;
    memory_copy_.clear();
}

// ---- review ----

bool cls_VideoFile_handler::is_Vantorel() { return header_readable_ && Header().is_Vantorel(); }
