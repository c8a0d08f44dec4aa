// The header record's rollback journals: finding them beside the heat, telling a whole record from a torn
// one, journalling a rewrite and ending its journals, and an opening's recovery (Header_journal.h).
#include "cls_VideoFile_handler.h"

#include "Header_journal.h"
#include "Journal_notice.h"

#include "platform/fs/File_system.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Code_page.h"
#include "platform/xml/Xml_document.h"
#include "shell/Failure_notices.h"
#include "shell/Module_Vantorel.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <limits>

namespace {

// Whether the journal speaks for the record that carries `stamp`: its rewrite wrote that stamp (whole, or
// torn after the stamp's bytes), or it keeps the very record the file's stamp is of (its rewrite never
// began, or tore the record before the stamp's bytes). A journal of an earlier rewrite, or of another
// rewrite of the same record, never does; beside a record without a stamp, every journal may.
bool Live(const Header_journal::Kept_Record& journal, const std::optional<kd3::Rewrite_Stamp>& stamp) {
    if (!stamp) return true;
    if (journal.heat && journal.sequence == stamp->sequence && journal.rewrite == stamp->rewrite) return true;
    return kd3::Get_Stamp(journal.record) == stamp;
}

// The record without its stamp: what a rewrite of the same header text writes before it is stamped.
kd3::Header_Bytes Unstamped(kd3::Header_Bytes record) {
    if (kd3::Get_Stamp(record)) std::fill_n(record.begin() + kd3::Stamp_Offset, kd3::Stamp_Length, uint8_t{0});
    return record;
}

}  // namespace

std::string cls_VideoFile_handler::Whole_Header_Text(const kd3::Header_Bytes& record) {
    const kd3::KD3_File_Header header = kd3::Get_File_Header(record);
    if (header.XML_Length <= 0) return {};
    const auto* bytes = reinterpret_cast<const uint8_t*>(header.XML_Text.data());
    std::string text = vb::Ansi_To_Utf8({bytes, header.XML_Text.size()});
    if (text.empty() || xml::Document().Load_Xml(text).Error_Code != 0) return {};
    return text;
}

const Header_journal::Kept_Record* cls_VideoFile_handler::Newest_Live(const std::optional<kd3::Header_Bytes>& now,
                                                                     const std::vector<Header_journal::Kept_Record>& journals) {
    if (!now) return nullptr;
    const std::optional<kd3::Rewrite_Stamp> stamp = kd3::Get_Stamp(*now);
    const Header_journal::Kept_Record* newest = nullptr;
    for (const Header_journal::Kept_Record& journal : journals)
        if (Live(journal, stamp)) newest = &journal;
    return newest;
}

cls_VideoFile_handler::Whole_record cls_VideoFile_handler::Last_Whole_Record(
    const std::optional<kd3::Header_Bytes>& now, const std::vector<Header_journal::Kept_Record>& journals) {
    // A rewrite writes over a whole record; a file shorter than one was never rewritten.
    if (!now) return {};
    const Header_journal::Kept_Record* newest = Newest_Live(now, journals);
    if (!newest || !newest->writing) {
        if (!Whole_Header_Text(*now).empty()) return {now, true, newest};
        if (!newest) return {};
    } else if (*now == newest->record || Header_journal::Check_Of(*now) == *newest->writing) {
        return {now, true, newest};
    }
    // Torn by a rewrite cut short, however its text reads: the newest live journal keeps the heat's record.
    return {newest->record, false, newest};
}

cls_VideoFile_handler::Journal_scan cls_VideoFile_handler::Scan_Journals(const std::optional<kd3::Header_Bytes>& now,
                                                                         Journal_notice& notice) {
    Journal_scan scan;
    scan.heat_status = file_.Status();
    Header_journal::Listing listing = Header_journal::Find(journal_heat_, scan.heat_status);
    scan.list_error = listing.error;
    const std::optional<kd3::Rewrite_Stamp> stamp = now ? kd3::Get_Stamp(*now) : std::nullopt;
    for (Header_journal::Found& found : listing.found) {
        switch (found.kind) {
        case Header_journal::Kind::journal:
            if (std::string why = Foreign_Journal(*found.kept, stamp); !why.empty())
                scan.foreign.emplace_back(std::move(found), std::move(why));
            else
                scan.journals.push_back(std::move(*found.kept));
            break;
        case Header_journal::Kind::cut_short: scan.cut_short.push_back(std::move(found)); break;
        case Header_journal::Kind::unreadable:
            // Written before the heat file was made, it is another heat's, whatever it holds.
            if (!found.older_than_heat) {
                notice.Unknown(found);
                scan.unknown.push_back(std::move(found));
                break;
            }
            notice.Ignored(found, scan.heat_status);
            break;
        case Header_journal::Kind::not_trusted:
        case Header_journal::Kind::not_a_journal: notice.Ignored(found, scan.heat_status); break;
        }
    }
    return scan;
}

std::string cls_VideoFile_handler::Foreign_Journal(const Header_journal::Kept_Record& kept,
                                                   const std::optional<kd3::Rewrite_Stamp>& stamp) {
    // A journal copied or left beside another heat would give this heat another heat's header for good.
    const std::string name = std::filesystem::path(journal_heat_).filename().string();
    if (kept.heat_name != name)
        return kept.heat_name.empty() ? "it names no heat" : "it was kept for " + kept.heat_name;
    if (stamp && kept.heat && *kept.heat != stamp->heat) return "it was kept for another heat of the same name";
    if (!kd3::Is_Header_Record(kept.record)) return "it holds no header record";
    const std::string text = Whole_Header_Text(kept.record);
    if (text.empty()) return "it holds no header that parses";
    try {
        Cls_XML_header h;
        h.XML_string(text);
        const int32_t width = h.RGB_X(), height = h.RGB_Y();
        if (width <= 0 || height <= 0 || width > Max_Picture_Side || height > Max_Picture_Side)
            return "its header gives a frame size of " + std::to_string(width) + " x " + std::to_string(height);
        const int64_t file_length = file_.Size();
        constexpr int64_t Any_Length = INT64_MAX / 2;
        const int64_t own = Own_Record_Length(file_length, Any_Length);
        const int32_t buffer = h.RGB_Compressed_buffer_Size();
        if (own > 0 && h.RGB_Sample_Size() != own && (buffer <= 0 || kd3::Record_Length(buffer) != own))
            return "its header's frame records are not the heat's (" + std::to_string(own) + " bytes)";
    } catch (const VbError& e) {
        return "its header is incomplete: " + e.Description();
    }
    return {};
}

bool cls_VideoFile_handler::Set_Journal_Aside(const std::string& journal, const std::string& reason, bool acts,
                                              Journal_notice& notice) {
    std::string told = "The header journal " + journal + " is not this heat's (" + reason + ")";
    bool moved = false;
    if (!acts) {
        told += "; it is left as it is and never used.";
    } else {
        try {
            told += "; it is kept as " + Header_journal::Set_Aside(journal) + ".";
            moved = true;
        } catch (const VbError& e) {
            told += "; it could not be moved (" + e.Description() + ") and is never used.";
        }
    }
    notice.Not_The_Heats(told + " The heat keeps its own header.");
    return moved;
}

void cls_VideoFile_handler::Recover_Header_Journal(bool held) {
    journal_record_.reset();
    const std::optional<kd3::Header_Bytes> now = Stored_Record();
    Journal_notice notice(m_File_Name);
    const Journal_scan scan = Scan_Journals(now, notice);
    // Only under the lock is the journal's program known to be gone; without it (a folder that keeps no
    // locks) the journal may be another program's, in the middle of its rewrite, and nothing is done to
    // the heat or the journal on its strength.
    const bool acts = held && !m_Read_only;
    if (scan.list_error)
        Module_Vantorel::Write_Event_Log("The folder of the heat cannot be listed (" + std::string(std::strerror(scan.list_error)) +
                                         "); its header journals cannot be looked for: " + m_File_Name);
    // Whether a journal file of the heat stays after this step, or may: a folder not listed may hold any.
    bool left = !acts || !scan.unknown.empty() || scan.list_error != 0;
    for (const Header_journal::Found& cut : scan.cut_short) {
        if (!acts) continue;
        // Cut short while it was made: the rewrite it was to protect never began.
        Module_Vantorel::Write_Event_Log("Header journal incomplete, the header is as it was: " + m_File_Name + " (" +
                                         cut.path + ")");
        if (!Drop_Journal(cut.path, notice).empty()) left = true;
    }
    for (const auto& [found, reason] : scan.foreign)
        if (!Set_Journal_Aside(found.path, reason, acts, notice)) left = true;
    journals_ended_ = !left && scan.journals.empty();
    if (!scan.unknown.empty()) {
        Module_Vantorel::Write_Event_Log("A header journal beside the heat cannot be read; the header is read as the "
                                         "file holds it and nothing is restored: " + m_File_Name);
        notice.Tell();
        return;
    }
    if (scan.journals.empty()) {
        notice.Tell();
        return;
    }
    const Whole_record whole = Last_Whole_Record(now, scan.journals);
    if (!whole.record) {
        notice.Tell();
        return;
    }
    if (whole.in_file) {
        // The newest rewrite never changed the record, or reached the file whole: either way the record stays.
        if (acts) {
            Module_Vantorel::Write_Event_Log(whole.newest && *whole.record == whole.newest->record
                                                 ? "A header rewrite was cut short before it changed the header; the "
                                                   "header is as it was: " + m_File_Name
                                                 : "A header rewrite ended without removing its journal; the header is "
                                                   "whole and kept: " + m_File_Name);
            const bool keep_newest = !kd3::Get_Stamp(*now) && scan.journals.back().heat;
            journals_ended_ = !left && !keep_newest && !End_Journals(scan.journals, keep_newest, notice);
        } else {
            Module_Vantorel::Write_Event_Log("A header journal is beside the heat and another program may be "
                                             "rewriting the header; the header is read as the file holds it: " +
                                             m_File_Name);
        }
    } else if (!acts) {
        // A torn record is read from the journal; the heat is left as it is.
        journal_record_ = whole.record;
        Module_Vantorel::Write_Event_Log(std::string("Header rewrite was interrupted; ") +
                                         (m_Read_only ? "the file cannot be written" : "the heat cannot be locked") +
                                         ", its header is read from the journal: " + m_File_Name);
        notice.Read_From(whole.newest->path);
    } else {
        file_.Write_At(0, *whole.record);
        file_.Sync();
        Module_Vantorel::Write_Event_Log("Header rewrite was interrupted; the header is restored from the journal: " +
                                         m_File_Name);
        notice.Restored(whole.newest->path);
        const bool keep_newest = !kd3::Get_Stamp(*whole.record) && scan.journals.back().heat;
        journals_ended_ = !left && !keep_newest && !End_Journals(scan.journals, keep_newest, notice);
    }
    notice.Tell();
}

void cls_VideoFile_handler::Drop_Old_Journals() {
    for (const Header_journal::Found& found : Header_journal::Find(journal_heat_, file_.Status()).found) {
        if (found.kind == Header_journal::Kind::not_trusted || found.kind == Header_journal::Kind::not_a_journal) continue;
        try {
            Header_journal::Remove(found.path);
            Module_Vantorel::Write_Event_Log("A header journal of an earlier heat of the name is removed: " + found.path);
        } catch (const VbError& e) {
            // Another heat's: never this one's, and told as such at its opening.
            Module_Vantorel::Write_Event_Log("A header journal of an earlier heat of the name cannot be removed (" +
                                             e.Description() + "): " + found.path);
        }
    }
}

cls_VideoFile_handler::Journal_plan cls_VideoFile_handler::Journal_Rewrite(
    const kd3::Header_Bytes& record, const std::optional<kd3::Header_Bytes>& now, const Journal_scan& scan,
    std::string_view refused) {
    Journal_plan plan;
    // A file shorter than its header record has no journal of its own: one beside it is an older heat's.
    if (now) plan.journals = scan.journals;
    plan.record = record;
    if (now && plan.journals.empty() && Unstamped(*now) == record) {
        plan.unchanged = true;
        plan.record = *now;
        return plan;
    }
    // Without a live journal the file's record is what a failed write goes back to, whatever it holds:
    // nothing better is kept. A file shorter than its header record (a new heat) has nothing to lose.
    Whole_record whole = Newest_Live(now, plan.journals) ? Last_Whole_Record(now, plan.journals) : Whole_record{now, true};
    // The stamp names this rewrite after every one of the heat this program can know of: the record's, and
    // every journal's. The sequence stops at its largest value; the rewrite's own number still tells it.
    const std::optional<kd3::Rewrite_Stamp> stamp = now ? kd3::Get_Stamp(*now) : std::nullopt;
    uint64_t highest = stamp ? stamp->sequence : 0;
    for (const Header_journal::Kept_Record& journal : plan.journals) highest = std::max(highest, journal.sequence);
    const kd3::Rewrite_Stamp next{stamp ? stamp->heat : fs::Random_64(),
                                  highest == std::numeric_limits<uint64_t>::max() ? highest : highest + 1,
                                  fs::Random_64()};
    plan.stamped = kd3::Put_Stamp(plan.record, next);
    const bool in_file = whole.in_file;
    plan.whole = std::move(whole.record);
    if (!plan.whole) return plan;
    const uint64_t writing = Header_journal::Check_Of(plan.record);
    try {
        // A journal in a folder that cannot be listed would never be found again.
        if (scan.list_error)
            fs::Raise_File_Error(scan.list_error, vb::Err_Path_Not_Found, fs::Folder_Of(journal_heat_));
        plan.made.sequence = next.sequence;
        plan.made.record = *plan.whole;
        plan.made.writing = writing;
        plan.made.heat = next.heat;
        plan.made.rewrite = next.rewrite;
        plan.made.path = Header_journal::Keep(journal_heat_, scan.heat_status, plan.made);
        return plan;
    } catch (const VbError& e) {
        plan.made = {};
        // An in-place rewrite needs no new room, nor the right to make a file; refusing it would leave the
        // heat's counts and results behind. But no journal may stay that a later opening would put back
        // over what this rewrite writes, were it torn.
        if (e.Number() != vb::Err_Disk_Full && e.Number() != vb::Err_Permission_Denied) throw;
        const std::string cause = " and no new header journal can be made beside it (" + VbError::Standard_Text(e.Number()) +
                                  ")";
        if (!in_file) {
            plan.refusal = {e.Number(), "The header of the heat " + m_File_Name +
                                            " was left damaged by a write that failed" + cause + "; " +
                                            std::string(refused) + ". Open the heat again."};
            return plan;
        }
        Journal_notice unsaid(m_File_Name);  // the refusal names the journal that stays
        if (const std::optional<Journal_stays> stays = End_Journals(plan.journals, false, unsaid, true)) {
            Module_Vantorel::Write_Event_Log("A header journal cannot be made (" + e.Description() + ") and " +
                                             stays->journal + " cannot be removed; the header is not rewritten: " +
                                             m_File_Name);
            plan.refusal = {e.Number(), "The header journal " + stays->journal + Header_journal::Owned_By(stays->journal) +
                                            " cannot be removed (" + stays->why +
                                            ")" + cause + ", so a power loss while the header is rewritten could put "
                                            "that older header back; " + std::string(refused) + "."};
            return plan;
        }
        plan.journals.clear();
        // A journal whose removal has not reached the disk would come back over this record. A folder that
        // cannot be listed cannot be opened to sync either; nothing was found there to remove.
        if (!scan.list_error) Binary_file::Sync_Folder_Of(m_File_Name);
        Unprotected_Rewrite(e);
    }
    return plan;
}

bool cls_VideoFile_handler::Write_Journalled(const Journal_plan& plan, Journal_notice& notice) {
    std::vector<Header_journal::Kept_Record> journals = plan.journals;
    if (!plan.made.path.empty()) journals.push_back(plan.made);
    try {
        file_.Write_At(0, plan.record);
        file_.Sync();
    } catch (...) {
        // The whole record goes back at once where the disk lets it; otherwise the next opening restores it.
        if (plan.whole) {
            try {
                file_.Write_At(0, *plan.whole);
                file_.Sync();
                End_Journals(journals, !kd3::Get_Stamp(*plan.whole) && !journals.empty() && journals.back().heat, notice);
            } catch (...) {
            }
        }
        // Whatever this rewrite left is this program's own doing, not another's.
        try {
            header_seen_ = Stored_Record();
        } catch (...) {
        }
        throw;
    }
    header_seen_ = plan.record;
    return !End_Journals(journals, !plan.stamped, notice) && plan.stamped;
}

std::optional<cls_VideoFile_handler::Journal_stays> cls_VideoFile_handler::End_Journals(
    const std::vector<Header_journal::Kept_Record>& journals, bool keep_newest, Journal_notice& notice, bool durable) {
    std::optional<Journal_stays> stays;
    for (size_t i = 0; i < journals.size(); ++i) {
        if (keep_newest && i + 1 == journals.size()) break;
        if (std::string why = Drop_Journal(journals[i].path, notice, durable); !why.empty() && !stays)
            stays = Journal_stays{journals[i].path, why};
    }
    return stays;
}

std::string cls_VideoFile_handler::Drop_Journal(const std::string& journal, Journal_notice& notice, bool durable) {
    try {
        Header_journal::Remove(journal, durable);
        return {};
    } catch (const VbError& e) {
        Module_Vantorel::Write_Event_Log("The header journal " + journal + " cannot be removed (" + e.Description() +
                                         "); the header is whole and the journal is never used again: " + m_File_Name);
        notice.Stays(journal, e.Description());
        return e.Description();
    }
}

void cls_VideoFile_handler::Unprotected_Rewrite(const VbError& refusal) {
    const std::string folder = std::filesystem::path(m_File_Name).parent_path().string();
    Module_Vantorel::Write_Event_Log((refusal.Number() == vb::Err_Disk_Full
                                          ? std::string("No room for the header journal")
                                          : "The header journal cannot be made (" + refusal.Description() + ")") +
                                     "; the header is rewritten without it: " + m_File_Name);
    if (Failure_notices::First(folder + "/*-journal", refusal.Number()))
        Failure_notices::Tell("The header journal cannot be made in the folder " + folder + " (" +
                                  VbError::Standard_Text(refusal.Number()) +
                                  "), so a header rewrite there is not protected: a power loss while results are saved "
                                  "could damage the heat's header. Results are still saved.",
                              ui::vbExclamation);
}
