#include "Journal_notice.h"

#include "platform/fs/File_system.h"
#include "platform/ui/Dialog_service.h"
#include "shell/Failure_notices.h"
#include "shell/Module_Vantorel.h"

std::string Journal_notice::Owned_By(uint32_t owner) {
    // A folder full of one account's files asks for its name once.
    auto [name, made] = accounts_.try_emplace(owner);
    if (made) name->second = Header_journal::Owned_By(owner);
    return name->second;
}

void Journal_notice::Ignored(const Header_journal::Found& file, const struct stat& heat_status) {
    std::string reason = file.why;
    if (file.kind == Header_journal::Kind::not_trusted)
        reason = Header_journal::May_Write(file.owner, heat_status) ? "accounts that may not write the heat may change it"
                                                                      : "its owner may not write the heat";
    else if (file.kind == Header_journal::Kind::unreadable)
        reason = "it was written before the heat file was made, so it is another heat's";
    ignored_.push_back("Not a header journal of " + heat_ + " (" + reason + "), never used: " + file.path +
                       Owned_By(file.owner));
    only_ignored_ = "The file " + file.path + Owned_By(file.owner) +
                    " has the name of a header journal of the heat but is none (" + reason + "); it is never used.";
}

void Journal_notice::Unknown(const Header_journal::Found& journal) {
    told_.push_back("The header journal " + journal.path + Owned_By(journal.owner) + " cannot be read (" + journal.why +
                    "). It may hold the heat's last whole header, so nothing is stored in the heat while it stays, and "
                    "the heat is read as its file holds it. It must stay: the program of " +
                    fs::Account_Name(journal.owner) + " ends it when it opens the heat, and this program does once it "
                    "may read it.");
}

void Journal_notice::Not_The_Heats(std::string told) { told_.push_back(std::move(told)); }

void Journal_notice::Stays(const std::string& journal, const std::string& why) {
    told_.push_back("The header journal " + journal + Header_journal::Owned_By(journal) + " cannot be removed (" + why +
                    "). The heat's header is whole without it, and it is never used again; it may be deleted.");
}

void Journal_notice::Restored(const std::string& journal) {
    quiet_.push_back("The heat's header was put back from its journal " + journal + ": a rewrite of it was cut short.");
}

void Journal_notice::Read_From(const std::string& journal) {
    quiet_.push_back("The heat's header was torn by a rewrite cut short and is read from its journal " + journal +
                     ", which must stay: the program puts the header back and ends the journal itself when it opens "
                     "the heat where it may write it.");
}

void Journal_notice::Tell() {
    if (told_.empty() && ignored_.empty()) return;
    std::vector<std::string> lines = quiet_;
    lines.insert(lines.end(), told_.begin(), told_.end());
    if (ignored_.size() == 1) {
        lines.push_back(only_ignored_);
    } else if (!ignored_.empty()) {
        lines.push_back(std::to_string(ignored_.size()) + " files beside the heat have the names of its header journals "
                        "but are none (their owners may not write the heat, they are no regular files with one name, "
                        "or they are older than the heat file); they are never used. The event log names them.");
    }
    // Each file is told once; the notice comes again where a file or what it says is new.
    bool fresh = false;
    for (const std::vector<std::string>* said : {&told_, &ignored_})
        for (const std::string& line : *said)
            if (Failure_notices::First(heat_ + "-journal: " + line, 1)) fresh = true;
    if (!fresh) return;
    std::string text = "The heat " + heat_ + ":";
    for (const std::string& line : lines) text += "\r\n" + line;
    for (const std::string& line : told_) Module_Vantorel::Write_Event_Log(line + ": " + heat_);
    for (const std::string& line : ignored_) Module_Vantorel::Write_Event_Log(line);
    Failure_notices::Tell(text, ui::vbExclamation);
}
