#pragma once
// What one step on a heat (an opening, a store) has to tell the operator of the files beside it under
// its journals' names: one notice, shown once for as long as it says the same, with every file it speaks
// of in the event log. It says what must stay and what may be deleted: no file whose deletion could
// change or lose a result is ever offered for deletion.
#include "Header_journal.h"

#include <map>
#include <string>
#include <vector>

class Journal_notice {
public:
    explicit Journal_notice(std::string heat) : heat_(std::move(heat)) {}

    // A file that is no journal of the heat's writers (another account's that may not write the heat, a
    // folder, a link, a second name, one older than the heat file): never used.
    void Ignored(const Header_journal::Found& file, const struct stat& heat_status);
    // A journal that cannot be read: what it holds is not known, so it must stay and the heat takes nothing.
    void Unknown(const Header_journal::Found& journal);
    // A whole journal of another heat: `told` says where it went.
    void Not_The_Heats(std::string told);
    // A journal that cannot be removed and is never used again: it may be deleted.
    void Stays(const std::string& journal, const std::string& why);
    // The heat's header was put back from `journal`; said where anything else is said.
    void Restored(const std::string& journal);
    // The heat's header is read from `journal`, which must stay; said where anything else is said.
    void Read_From(const std::string& journal);

    // Shows the notice (after the held step, see Failure_notices) and logs its files, once.
    void Tell();

private:
    std::string Owned_By(uint32_t owner);

    std::string heat_;
    std::map<uint32_t, std::string> accounts_;  // " (owned by <account>)" of each owner met
    std::vector<std::string> quiet_;  // said only beside something the operator must hear
    std::vector<std::string> told_;
    std::vector<std::string> ignored_;  // log lines, one for each file
    std::string only_ignored_;  // the notice's words where one file is ignored
};
