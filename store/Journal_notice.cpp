/*
 * Collects what one step on a heat has to say: quiet lines, told lines and files under journal
 * names that are none. Tell then logs and shows them once. Log lines about such files are kept to
 * one per path for the whole run by a process-wide set. Shown lines are kept to one by
 * Failure_notices keys made from the heat and the line. The static and const members build
 * messages that stand alone and end in Sentence(refused). Unknown_Header also reads the collected
 * files to name them.
 */
#include "Journal_notice.h"

#include "platform/fs/File_system.h"
#include "platform/sys/Sys_clock.h"
#include "platform/vb/VbError.h"
#include "platform/ui/Dialog_service.h"
#include "shell/Failure_notices.h"
#include "shell/Module_Vantorel.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <set>

#include <unistd.h>

namespace {

// The files the event log has named in this run: a folder of many is named once, not at every step.
std::mutex logged_guard;
// Shared by every notice in the process, so a path one heat's step logged is not logged again by
// another.
std::set<std::string> logged_files;
constexpr size_t Most_Lines = 20;  // a step names no more files than this

bool First_Logged(const std::string& path) {
    std::lock_guard lock(logged_guard);
    // True only the first time a path is inserted.
    return logged_files.insert(path).second;
}

std::string Written_At(const std::string& path) {
    try {
        // A file whose time cannot be had, for example one removed after it was found, shows as
        // "(gone)".
        return sys::Date_Time_Text(sys::Local_Time_Of(fs::Last_Modified(path)));
    } catch (const VbError&) {
        return "(gone)";
    }
}

// The same text is Read_From's told line and, through Told_Key, the key Restored passes to
// Failure_notices, so the two match only while both build it here.
std::string Read_From_Text(const std::string& journal) {
    return "The heat's header was torn by a write cut short and is read from its journal " + journal +
           Header_journal::Owned_By(journal) +
           ", which must stay: the program puts the header back and ends the journal itself when it opens the heat "
           "where it may write it.";
}

}  // namespace

std::string Journal_notice::Owned_By(uint32_t owner) {
    // A folder full of one account's files asks for its name once.
    auto [name, made] = accounts_.try_emplace(owner);
    // try_emplace inserts an empty name the first time an owner is met, and the lookup runs only
    // then, so later calls reuse it.
    if (made) name->second = Header_journal::Owned_By(owner);
    return name->second;
}

void Journal_notice::Ignored(const Header_journal::Found& file, bool beside_damage, const std::string& why) {
    // An empty `why` falls back to the reason the found file carries. `beside_damage` becomes the
    // told flag that decides whether the operator hears of the file.
    ignored_.push_back({file.path, file.owner, why.empty() ? file.why : why, beside_damage});
}

void Journal_notice::Stays(const std::string& journal, const std::string& why) {
    told_.push_back("The header journal " + journal + Header_journal::Owned_By(journal) + " cannot be removed (" + why +
                    "). The heat's header is whole without it, and it is never used again; it may be deleted.");
}

// Quiet: it shows only when some told line makes the notice fresh.
void Journal_notice::Restored(const std::string& journal) {
    quiet_.push_back("The heat's header was put back from its journal " + journal + ": a rewrite of it was cut short.");
    // A later tear read from a journal of the same name is another one: told again.
    Failure_notices::Succeeded(Told_Key(Read_From_Text(journal)));
}

void Journal_notice::Read_From(const std::string& journal) { told_.push_back(Read_From_Text(journal)); }

void Journal_notice::Later(const std::string& text) { told_.push_back(text); }

void Journal_notice::Tell(bool show) {
    // Each file is named once in a run, and a step names a bounded number: a folder of many is named over
    // the steps that find them.
    size_t named = 0, unnamed = 0;
    for (const Ignored_file& file : ignored_) {
        // Once 20 files are named, every later file is counted, whether it was logged before or
        // not. Example: 25 new files give 20 lines and one line for 5 more.
        if (named == Most_Lines) {
            ++unnamed;
            continue;
        }
        // Files logged earlier in the run are skipped and do not count toward the bound.
        if (!First_Logged(file.path)) continue;
        Module_Vantorel::Write_Event_Log("Not a header journal of " + heat_ + " (" + file.why + "), never used: " + file.path +
                                         Owned_By(file.owner));
        ++named;
    }
    if (unnamed)
        Module_Vantorel::Write_Event_Log(std::to_string(unnamed) + " more files beside " + heat_ +
                                         " have the names of its header journals but are none; never used.");
    // A refused step stops here, so its told lines are never offered to Failure_notices.
    if (!show) return;
    bool fresh = false;
    // Every told line is checked, so one new line is enough to show them all again.
    for (const std::string& line : told_)
        if (Failure_notices::First(Told_Key(line), 1)) fresh = true;
    // However many such files come and go, the operator hears of them once.
    const bool told = std::any_of(ignored_.begin(), ignored_.end(), [](const Ignored_file& file) { return file.told; });
    // The general line about files that are none has one key per heat, whatever files it covers.
    if (told && Failure_notices::First(heat_ + "-journal: files that are none", 1)) {
        fresh = true;
        told_.push_back("Files beside the heat have the names of its header journals but are none of its journals "
                        "(their owners may not write the heat, accounts that may not write the heat may change them, "
                        "they hold something else, or they are no regular files); the program never uses, changes or "
                        "removes them. The event log names them.");
    }
    // Nothing new: no log lines and no message.
    if (!fresh) return;
    for (const std::string& line : told_) Module_Vantorel::Write_Event_Log(line + ": " + heat_);
    // A message that names the heat itself is shown as it stands.
    std::string text = "The heat " + heat_ + ":";
    // The heading is dropped only for a lone told line that already starts "The heat <heat> ",
    // such as a Later_Version text. Otherwise every line follows the heading.
    if (quiet_.empty() && told_.size() == 1 && told_[0].starts_with(text.substr(0, text.size() - 1) + " ")) text.clear();
    // Quiet lines come before told lines, each joined by CR LF.
    for (const std::vector<std::string>* said : {&quiet_, &told_})
        for (const std::string& line : *said) text += (text.empty() ? "" : "\r\n") + line;
    Failure_notices::Tell(text, ui::vbExclamation);
}

std::string Journal_notice::Way_Out(const Header_journal::Found& file) {
    // The chmod advice is given only when this process's effective user owns the file.
    if (file.owner == ::geteuid()) return "this account may give itself back the right to read it (chmod u+r " + file.path + ")";
    const std::string owner = fs::Account_Name(file.owner);
    return owner + " may let this account read it, or open the heat as " + owner;
}

std::string Journal_notice::Unknown_Header(const Header_verdict::Verdict& verdict,
                                           const std::vector<const Header_journal::Found*>& unreadable, nlink_t names,
                                           bool older_kept, const std::string& refused) {
    std::string text;
    // Joins paths as "a, b and c", each with its owner and modification time.
    const auto journals = [&](const std::vector<const Header_journal::Kept_Record*>& list) {
        std::string named;
        for (size_t i = 0; i < list.size(); ++i) {
            const std::string& path = list[i]->path;
            named += (i == 0 ? "" : i + 1 == list.size() ? " and " : ", ") + path + Header_journal::Owned_By(path) +
                     ", written " + Written_At(path);
        }
        return named;
    };
    // Doubtful comes first, so unreadable journals add nothing to it.
    if (verdict.kind == Header_verdict::Kind::doubtful) {
        text = "The header of the heat " + heat_ + " fails its check, and the header journals " + journals(verdict.doubtful) +
               " each put a different header of it back: the program cannot tell which is the heat's, and keeps them "
               "all. To see what each holds, copy the heat file into a folder of its own with one of the journals "
               "beside it and open the copy there; the heat file and its journals here stay as they are.";
    } else if (!unreadable.empty()) {
        // An unreadable journal might still put the header back, so the advice about copies below
        // is left out.
        text = "The header of the heat " + heat_ + " fails its check: a write of it was cut short, or the file was changed by hand.";
    } else {
        text = "The header of the heat " + heat_ +
               " fails its check: a write of it was cut short, or the file was changed by hand, and no header journal "
               "beside it puts it back.";
        // The link count is checked first: a heat with several names may have its journal beside
        // another of them.
        if (names > 1)
            text += " The heat file has " + std::to_string(names) +
                    " names: open the heat under the name its results were stored under, beside which its journal lies.";
        else if (older_kept)
            text += " The header journals beside it keep headers of the heat from its earlier rewrites, but none is of "
                    "the write that damaged it; a copy of the heat file made before that write holds its last header.";
        else
            text += " Only a copy of the heat file made before that write holds its header.";
    }
    // A folder full of such files is named in the event log, so far as a step names files, not in the message.
    constexpr size_t Most_Named = 3;
    // Up to 20 unreadable journals are logged at every call, with no run-wide check. Only the
    // first 3 are named in the message and the rest are counted.
    for (size_t i = 0; i < unreadable.size(); ++i) {
        const Header_journal::Found& file = *unreadable[i];
        const std::string owner = Owned_By(file.owner);
        if (i < Most_Lines)
            Module_Vantorel::Write_Event_Log("A header journal that cannot be read beside " + heat_ + " (" + file.why + "): " +
                                             file.path + owner);
        if (i >= Most_Named) continue;
        text += " The header journal " + file.path + owner + " cannot be read here (" + file.why +
                "), so the program cannot tell whether it puts the header back: " + Way_Out(file) + ".";
    }
    if (unreadable.size() > Most_Named)
        text += " " + std::to_string(unreadable.size() - Most_Named) + " more such journals lie beside it; the event log names them.";
    // Each foreign journal is named with the reason Not_Made_By_A_Rewrite gives.
    for (const Header_journal::Kept_Record* foreign : verdict.foreign)
        text += " The file " + foreign->path + Header_journal::Owned_By(foreign->path) +
                " is not used: " + Header_verdict::Not_Made_By_A_Rewrite(*foreign) + ", so no rewrite of the heat made it.";
    // What else lies under its journals' names is named here, as the message is all the operator is told; what
    // each is, the event log says (what another account's file is would read as advice to give it a right).
    std::vector<std::string> others;
    // Files already named as foreign are left out, so none is named twice.
    for (const Ignored_file& file : ignored_)
        if (file.told && std::none_of(verdict.foreign.begin(), verdict.foreign.end(),
                                      [&](const Header_journal::Kept_Record* f) { return f->path == file.path; }))
            others.push_back(file.path);
    const size_t named = std::min(others.size(), Most_Named);
    // The last named file gets " and " only when all are named; otherwise commas and a count
    // follow. Five files read "a, b, c and 2 more".
    for (size_t i = 0; i < named; ++i)
        text += (i == 0 ? " Files beside it have the names of its header journals but are none of its journals, and are not "
                          "used: "
                        : i + 1 == named && others.size() == named ? " and "
                                                                    : ", ") +
                others[i];
    if (others.size() > named) text += " and " + std::to_string(others.size() - named) + " more";
    if (named) text += "; the event log says what each is.";
    // The refusal ends every message, after all files are named.
    return text + " " + Sentence(refused);
}

std::string Journal_notice::Later_Journal(const Header_journal::Found& later, const std::string& refused) const {
    // The later journal is only named; this version reads nothing from it.
    return "The header of the heat " + heat_ + " fails its check, and the header journal " + later.path +
           Header_journal::Owned_By(later.owner) +
           " beside it is of a later version of the program, which this version cannot read: open the heat with that "
           "version, which may put the header back. " + Sentence(refused);
}

std::string Journal_notice::Unlisted_Folder(int error, const std::string& refused) const {
    // strerror turns the listing error into the reason shown.
    return "The header of the heat " + heat_ + " fails its check, and its folder cannot be listed (" + std::strerror(error) +
           ") to find the journal that puts it back: let this account list the folder. " + Sentence(refused);
}

std::string Journal_notice::Sentence(const std::string& refused) {
    std::string sentence = refused + ".";
    // Capitalises the first byte and ends with a period: "stores nothing" becomes "Stores
    // nothing.".
    sentence[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(sentence[0])));
    return sentence;
}

std::string Journal_notice::Later_Version(const std::string& heat, const std::string& how) {
    // The text starts "The heat <heat> ", so Tell shows it as it stands when it is the only told
    // line.
    return "The heat " + heat + " was written by a later version of the program (" + how +
           "). This version cannot check its header, so what it shows may not be what was stored; it opens the heat "
           "for reading only, and stores nothing in it nor changes any file beside it. Store in the heat with that "
           "later version.";
}

std::string Journal_notice::Held_Elsewhere(const std::string& heat, const std::string& holder, const std::string& refused) {
    // An empty holder is left out rather than shown as empty brackets.
    return "The heat " + heat + " is held by another program" + (holder.empty() ? std::string() : " (" + holder + ")") +
           ", which did not give it up within a few seconds; " + refused +
           ". Try again once that program is done with the heat.";
}
