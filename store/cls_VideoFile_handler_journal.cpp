// The header record's rollback journals: telling a whole record from a torn one, finding the journal that
// puts a torn one back, journalling a rewrite and ending its journal (Header_journal.h, Header_verdict.h).
#include "cls_VideoFile_handler.h"

#include "Header_journal.h"
#include "Header_verdict.h"
#include "Journal_name_note.h"
#include "Journal_notice.h"

#include "platform/fs/File_system.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Code_page.h"
#include "platform/xml/Xml_document.h"
#include "shell/Failure_notices.h"
#include "shell/Module_Vantorel.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <limits>
#include <thread>

#include <fcntl.h>
#include <unistd.h>

namespace {

// Without the lock, a record that fails its check may be one another program is writing: it is read
// again a moment later, and again while it changes (this many times at most), before it is taken as torn.
constexpr int Settling_Looks = 5;
constexpr std::chrono::milliseconds Settling_Moment{40};

// Whether two records differ in their stamps at most: a rewrite of the same header text.
bool Same_Text(const kd3::Header_Bytes& a, const kd3::Header_Bytes& b) {
    return std::equal(a.begin(), a.begin() + kd3::Stamp_Offset, b.begin()) &&
           std::equal(a.begin() + kd3::End_Magic_Offset, a.end(), b.begin() + kd3::End_Magic_Offset);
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

cls_VideoFile_handler::Header_state cls_VideoFile_handler::Judge_Header(std::optional<kd3::Header_Bytes>& now, bool held,
                                                                        Journal_notice& notice, const std::string& refused) {
    Header_state state;
    if (!now) return state;
    state.stamp = kd3::Get_Stamp(*now);
    for (int look = 0; !held && look < Settling_Looks && !state.stamp && kd3::Carries_Stamp(*now); ++look) {
        std::this_thread::sleep_for(Settling_Moment);
        std::optional<kd3::Header_Bytes> again = Stored_Record();
        if (!again) return state;
        const bool still = again == now;
        now = std::move(again);
        if (still) break;  // nobody is writing it
        state.stamp = kd3::Get_Stamp(*now);
    }
    if (const std::string later = kd3::Later_Stamp(*now); !state.stamp && !later.empty()) {
        state.kind = Header_state::Kind::later;
        state.record = now;
        state.refusal = Journal_notice::Later_Version(m_File_Name, "its header record carries the stamp \"" + later + "\"");
        return state;
    }
    // A record that proves itself whole is the heat's, and so is one without a check: every rewrite of this
    // program stamps its record from its first on, so none leaves a record without a check behind. No file
    // beside either decides its values.
    if (state.stamp || !kd3::Carries_Stamp(*now)) {
        state.kind = Header_state::Kind::whole;
        state.record = now;
        return state;
    }
    // A record of this program's that fails its check is torn or changed: its journal is looked for under every
    // journal name of the folder, since the heat may have been stored in under another name of it. Only files
    // under the names the program gives this heat's journals are its own; a journal of another heat, whatever
    // name it lies under, may be all a renamed heat has left of its header, and stays.
    const struct stat heat_status = file_.Status();
    const Header_journal::Listing listing = Header_journal::Find(journal_heat_, heat_status, true);
    const uint64_t number = kd3::Claimed_Stamp(*now)->heat;
    const std::vector<std::string> own_names = Header_journal::Own_Names(journal_heat_, number);
    const auto own = [&](const std::string& path) { return std::find(own_names.begin(), own_names.end(), path) != own_names.end(); };
    std::vector<const Header_journal::Kept_Record*> journals;
    std::vector<const Header_journal::Found*> unreadable;
    const Header_journal::Found* later = nullptr;
    for (const Header_journal::Found& found : listing.found) {
        // Under a name of the heat's journals, whoever gave it: told of where it is none of them.
        const bool named = Header_journal::Names_Journal(journal_heat_, found.path);
        switch (found.kind) {
        case Header_journal::Kind::journal: journals.push_back(found.kept.get()); break;
        case Header_journal::Kind::cut_short:
            // This program's, cut short while it was made: its rewrite never began. A second name of some other
            // file is not this program's to remove.
            if (own(found.path) && found.names == 1) state.junk.push_back(found.path);
            else if (named) notice.Ignored(found);
            break;
        case Header_journal::Kind::unreadable:
            // Only a file of a journal's length may be the journal that puts the record back.
            if (found.size == Header_journal::Journal_Size) unreadable.push_back(&found);
            else if (named) notice.Ignored(found);
            break;
        case Header_journal::Kind::later:
            if (named && !later) later = &found;
            else if (named) notice.Ignored(found);
            break;
        case Header_journal::Kind::unknown:
        case Header_journal::Kind::not_trusted:
        case Header_journal::Kind::not_a_journal:
            if (named) notice.Ignored(found);
            break;
        }
    }
    const Header_verdict::Verdict verdict = Header_verdict::Judge(*now, journals);
    for (const Header_journal::Kept_Record* foreign : verdict.foreign) {
        const auto found = std::find_if(listing.found.begin(), listing.found.end(),
                                        [&](const Header_journal::Found& f) { return f.kept.get() == foreign; });
        if (own(foreign->path) && found->names == 1) state.junk.push_back(foreign->path);
        else if (Header_journal::Names_Journal(journal_heat_, foreign->path)) notice.Ignored(*found);
    }
    // Once the record is whole again, the heat's own journals of this program are spent.
    for (const Header_journal::Kept_Record* journal : journals)
        if (own(journal->path) && Header_journal::Number_Of(*journal) == number &&
            std::find(verdict.foreign.begin(), verdict.foreign.end(), journal) == verdict.foreign.end())
            state.spent.push_back(journal->path);
    if (verdict.kind == Header_verdict::Kind::torn && !later) {
        state.kind = Header_state::Kind::torn;
        state.record = verdict.journal->record;
        state.journal = verdict.journal->path;
        return state;
    }
    state.spent.clear();
    state.junk.clear();
    if (verdict.kind == Header_verdict::Kind::torn) {
        // A later version's journal beside it may be of another write of it: the header goes back from the
        // journal for reading only, and nothing beside it is ended.
        state.kind = Header_state::Kind::later;
        state.record = verdict.journal->record;
        state.refusal = Journal_notice::Later_Version(m_File_Name, "the header journal " + later->path +
                                                                   Header_journal::Owned_By(later->owner) +
                                                                   " beside its damaged header is of that version");
        return state;
    }
    state.kind = Header_state::Kind::unknown;
    if (later) {
        state.refusal = notice.Later_Journal(*later, refused);
        return state;
    }
    if (listing.error) {
        Module_Vantorel::Write_Event_Log("The folder of the heat cannot be listed (" + std::string(std::strerror(listing.error)) +
                                         "); its header journals cannot be looked for: " + m_File_Name);
        state.refusal = notice.Unlisted_Folder(listing.error, refused);
        return state;
    }
    // Whether a journal beside the heat keeps a whole header of it, though not the one the write began from.
    const std::optional<kd3::Rewrite_Stamp> claimed = kd3::Claimed_Stamp(*now);
    const bool older_kept = claimed && std::any_of(journals.begin(), journals.end(), [&](const Header_journal::Kept_Record* j) {
        const std::optional<kd3::Rewrite_Stamp> kept = kd3::Get_Stamp(j->record);
        return kept && kept->heat == claimed->heat;
    });
    state.refusal = notice.Unknown_Header(verdict, unreadable, heat_status.st_nlink, older_kept, refused);
    return state;
}

void cls_VideoFile_handler::End_Leftover(const Header_journal::Found& found, const kd3::Header_Bytes& record, uint64_t number,
                                         bool held, Journal_notice& unsaid) {
    std::string why;
    const bool journal = found.kind == Header_journal::Kind::journal;
    // A journal of another heat, under this one's name only by hand, is none of this heat's to end.
    if (journal && Header_journal::Number_Of(*found.kept) != number)
        unsaid.Ignored(found, false, "a header journal of another heat");
    else if (journal && found.kept->written == record)
        why = "its rewrite wrote the header the heat holds";
    else if (journal && found.kept->record != record)
        why = "the header it keeps was rewritten since";
    // Without the lock a journal of the record the heat holds may be another program's, in the middle of its
    // rewrite, and so may one still being made: they stay.
    else if (journal && held)
        why = "its rewrite never wrote the header";
    else if (found.kind == Header_journal::Kind::cut_short && held && found.names == 1)
        why = "it was cut short while it was made";
    else if (!journal && found.kind != Header_journal::Kind::cut_short)
        unsaid.Ignored(found, false);
    if (!why.empty()) End_Journals({found.path}, unsaid, why);
}

void cls_VideoFile_handler::End_Leftovers(const kd3::Header_Bytes& record, const std::optional<kd3::Rewrite_Stamp>& stamp,
                                          bool held) {
    // The header is whole without them: what cannot be removed, and what is none of them, is only logged.
    Journal_notice unsaid(m_File_Name);
    const uint64_t number = kd3::Next_Stamp(record, stamp, 0).heat;
    const std::vector<std::string> names = Header_journal::Own_Names(journal_heat_, number);
    for (const Header_journal::Found& found : Header_journal::Look(names, file_.Status()).found)
        End_Leftover(found, record, number, held, unsaid);
    // Fresh names noted for the heat whose journals are gone need no look any more.
    if (held && names.size() > Header_journal::Given_Names) Journal_name_note::Forget_Gone(journal_heat_);
    unsaid.Tell(false);
}

void cls_VideoFile_handler::Recover_Header_Journal(bool held, bool acts, std::string_view refused) {
    journal_record_.reset();
    open_refusal_.clear();
    std::optional<kd3::Header_Bytes> now = Stored_Record();
    Journal_notice notice(m_File_Name);
    Header_state state = Judge_Header(now, held, notice, std::string(refused));
    switch (state.kind) {
    case Header_state::Kind::none: break;
    case Header_state::Kind::later:
        // Read as the file (or a journal of this version) holds it; nothing is written or ended.
        m_Read_only = true;
        read_only_why_ = state.refusal;
        if (state.record != now) journal_record_ = state.record;
        notice.Later(state.refusal);
        break;
    case Header_state::Kind::whole:
        // Journals rewrites left beside the record end where the header is held and the heat may be written:
        // without the lock an opening changes no file, and the heat's next store ends them.
        if (held && !m_Read_only) {
            End_Remembered();
            End_Leftovers(*state.record, state.stamp, held);
        }
        break;
    case Header_state::Kind::torn:
        if (acts) {
            try {
                Write_Record(*state.record, kd3::Get_Stamp(*state.record).has_value(), &*now);
            } catch (...) {
                // The journal must stay while the record may be torn; it ends at the next step that finds it whole.
                for (const std::string& journal : state.spent) Header_journal::Remember_Spent(journal_heat_, journal);
                throw;
            }
            Module_Vantorel::Write_Event_Log("Header rewrite was interrupted; the header is restored from the journal: " +
                                             m_File_Name + " (" + state.journal + ")");
            notice.Restored(state.journal);
            End_Remembered();
            End_Journals(state.spent, notice, "the header it tells of is whole again");
            End_Junk(state.junk);
        } else {
            // Another program may be in the middle of its rewrite, or the heat cannot be written: the heat and
            // the journal are left as they are.
            journal_record_ = state.record;
            Module_Vantorel::Write_Event_Log(std::string("Header rewrite was interrupted; ") +
                                             (m_Read_only ? "the file cannot be written" : "the heat cannot be locked") +
                                             ", its header is read from the journal: " + m_File_Name + " (" + state.journal + ")");
            notice.Read_From(state.journal);
        }
        break;
    case Header_state::Kind::unknown: open_refusal_ = state.refusal; break;
    }
    notice.Tell(state.kind != Header_state::Kind::unknown);
}

void cls_VideoFile_handler::End_Remembered() {
    for (const std::string& journal : Header_journal::End_Remembered(journal_heat_))
        Module_Vantorel::Write_Event_Log("A header journal of " + m_File_Name +
                                         " is removed (its rewrite was undone, or the header it tells of is whole again): " +
                                         journal);
}

cls_VideoFile_handler::Journal_plan cls_VideoFile_handler::Journal_Rewrite(const kd3::Header_Bytes& record,
                                                                           const std::optional<kd3::Header_Bytes>& now,
                                                                           const Header_state& state,
                                                                           std::string_view refused,
                                                                           const struct stat& heat_status) {
    Journal_plan plan;
    plan.record = record;
    const bool in_file = state.kind == Header_state::Kind::whole;
    if (in_file && Same_Text(*now, record)) {
        plan.unchanged = true;
        plan.record = *now;
        return plan;
    }
    // The stamp names this rewrite after the heat's last whole record; a new heat draws its number now. The
    // record the file holds was checked already; one put back from a journal is checked here.
    std::optional<kd3::Rewrite_Stamp> last = state.stamp;
    if (state.record && !last && state.kind != Header_state::Kind::whole) last = kd3::Get_Stamp(*state.record);
    kd3::Put_Stamp(plan.record, state.record ? kd3::Next_Stamp(*state.record, last, fs::Random_64())
                                             : kd3::Rewrite_Stamp{fs::Random_64(), 1, fs::Random_64()});
    // A file shorter than its header record (a new heat) has nothing to lose.
    if (!now) return plan;
    plan.whole = &*state.record;
    plan.over = &*now;
    try {
        if (journal_folder_ < 0)
            journal_folder_ = ::open(fs::Folder_Of(journal_heat_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        plan.made = Header_journal::Keep(journal_heat_, heat_status, *plan.whole, plan.record, journal_folder_);
        return plan;
    } catch (const VbError& e) {
        plan.made.clear();
        // An in-place rewrite needs no new room, nor the right to make a file; refusing it would leave the
        // heat's counts and results behind.
        if (e.Number() != vb::Err_Disk_Full && e.Number() != vb::Err_Permission_Denied) throw;
        const std::string cause = " and no new header journal can be made beside it (" + VbError::Standard_Text(e.Number()) +
                                  ")";
        if (!in_file) {
            plan.refusal = {e.Number(), "The header of the heat " + m_File_Name +
                                            " was left damaged by a write that failed" + cause + "; " +
                                            std::string(refused) + ". Open the heat again."};
            return plan;
        }
        // A journal whose rewrite wrote this record could take pages of this one for its own rewrite's and put the
        // header before it back: every journal under the heat's names goes, durably, first, and where one that
        // wrote this record cannot, the rewrite is refused. One whose rewrite began from this record would put
        // back only this record, the heat's last whole header.
        Journal_notice unsaid(m_File_Name);  // the refusal names the journal that stays
        const Header_journal::Listing listing = Header_journal::Find(journal_heat_, file_.Status());
        const std::vector<std::string> own_names =
            Header_journal::Own_Names(journal_heat_, kd3::Next_Stamp(*now, state.stamp, 0).heat);
        for (const Header_journal::Found& found : listing.found) {
            if (found.kind == Header_journal::Kind::later) {
                plan.refusal = {e.Number(), "The header journal " + found.path + Header_journal::Owned_By(found.owner) +
                                                " beside the heat " + m_File_Name +
                                                " is of a later version of the program, which this one never removes" +
                                                cause + "; " + std::string(refused) +
                                                ". Free room on the disk, or store in the heat with that later version."};
                return plan;
            }
            // A whole journal of this program's goes under its name here, as at every other end, whatever other
            // name (a backup's link) it has: it is read under this one. A copy under a name the program does not
            // give, and a journal of another heat (a renamed one's, which may need it), are never removed.
            if (found.kind != Header_journal::Kind::journal) continue;
            const bool matters = found.kept->written == *now;
            const bool own = std::find(own_names.begin(), own_names.end(), found.path) != own_names.end();
            std::string why = own ? Drop_Journal(found.path, unsaid, true)
                                  : "the program removes no file under a name it does not give its journals";
            if (why.empty())
                Module_Vantorel::Write_Event_Log("A header journal of " + m_File_Name +
                                                 " is removed before its header is rewritten in place: " + found.path);
            else if (matters) {
                // The heat's header proves itself whole, so the journal is of no use to it any more.
                plan.refusal = {e.Number(), "The header journal " + found.path + Header_journal::Owned_By(found.owner) +
                                                " cannot be removed (" + why + ")" + cause +
                                                ", so a power loss while the header is rewritten could put that older "
                                                "header back; " + std::string(refused) + ". Free room on the disk, or "
                                                "have " + fs::Account_Name(found.owner) + " or an administrator delete "
                                                "the journal: the heat's header is whole without it."};
                return plan;
            }
        }
        // Removals that need not have reached the disk before must now: a power cut could bring one back. A
        // folder that cannot be listed cannot be opened to sync either, nor was any journal made durable there.
        if (!listing.error) Binary_file::Sync_Folder_Of(m_File_Name);
        Unprotected_Rewrite(e);
    }
    return plan;
}

void cls_VideoFile_handler::Write_Journalled(const Journal_plan& plan, const std::vector<std::string>& spent,
                                             Journal_notice& notice) {
    try {
        Write_Record(plan.record, true, plan.over);
    } catch (...) {
        // The whole record goes back at once where the disk lets it; otherwise the next opening restores it.
        bool put_back = false;
        if (plan.whole) {
            try {
                Write_Record(*plan.whole, kd3::Get_Stamp(*plan.whole).has_value(), nullptr);
                put_back = true;
                End_Journals(spent, notice, "the header it tells of is whole again");
                if (!plan.made.empty()) End_Journals({plan.made}, notice);
            } catch (...) {
            }
        }
        // The journal must stay while the record may be torn: it ends at the next step that finds it whole.
        if (!put_back && !plan.made.empty()) Header_journal::Remember_Spent(journal_heat_, plan.made);
        // Whatever this rewrite left is this program's own doing, not another's.
        try {
            header_seen_ = Stored_Record();
        } catch (...) {
        }
        throw;
    }
    header_seen_ = plan.record;
    End_Journals(spent, notice, "the header it tells of is whole again");
    if (!plan.made.empty()) End_Journals({plan.made}, notice);
}

void cls_VideoFile_handler::End_Journals(const std::vector<std::string>& spent, Journal_notice& notice, std::string_view why) {
    for (const std::string& journal : spent) {
        if (!Drop_Journal(journal, notice).empty()) Header_journal::Remember_Spent(journal_heat_, journal);
        else if (!why.empty())
            Module_Vantorel::Write_Event_Log("A header journal of " + m_File_Name + " is removed (" + std::string(why) +
                                             "): " + journal);
    }
}

void cls_VideoFile_handler::End_Junk(const std::vector<std::string>& junk) {
    // Of no use to the heat whether they go or stay: one that cannot be removed is only logged.
    Journal_notice unsaid(m_File_Name);
    End_Journals(junk, unsaid, "no rewrite made it whole");
}

void cls_VideoFile_handler::Write_Record(const kd3::Header_Bytes& record, bool proves, const kd3::Header_Bytes* over) {
    const auto stamp = std::span(record).subspan(kd3::Stamp_Offset, kd3::Stamp_Length);
    if (proves && !(over && kd3::Carries_Stamp(*over))) {
        // Over a record without this version's stamp, the new stamp makes whatever part of the write a cut
        // leaves fail its check.
        file_.Write_At(kd3::Stamp_Offset, stamp);
        file_.Sync();
    } else if (!proves) {
        // A record without a check goes back under the stamp of the write it undoes, which goes last.
        file_.Write_At(0, std::span(record).first(kd3::Stamp_Offset));
        file_.Write_At(kd3::End_Magic_Offset, std::span(record).subspan(kd3::End_Magic_Offset));
        file_.Sync();
        file_.Write_At(kd3::Stamp_Offset, stamp);
        file_.Sync();
        return;
    }
    file_.Write_At(0, record);
    file_.Sync();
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
                                  "), so a header rewrite there is not protected: a power loss while a heat's header "
                                  "is written (a start, the end of a segment, a result) could damage it. Headers are "
                                  "still written there.",
                              ui::vbExclamation);
}
