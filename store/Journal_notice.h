#pragma once
// What one step on a heat (an opening, a store) has to tell the operator of the files beside it under its
// journals' names, and the plain message of a heat whose header is not known. A notice is shown once for
// as long as it says the same, and says what must stay and what may be deleted: no file whose deletion
// could change or lose a result is ever offered for deletion. The event log names each file once in a run
// of the program, with a bound on the lines one step writes.
#include "Header_journal.h"
#include "Header_verdict.h"

#include <map>
#include <string>
#include <vector>

class Journal_notice {
public:
    explicit Journal_notice(std::string heat) : heat_(std::move(heat)) {}

    // A file under a journal's name of the heat that is none of its journals (another account's that may not
    // write the heat, another content, a folder, a link): never used, never removed. Logged; the operator is
    // told of such files only where they lie beside a header that is not whole (`beside_damage`). `why` says
    // what it is where the file's own does not.
    void Ignored(const Header_journal::Found& file, bool beside_damage = true, const std::string& why = {});
    // A journal of this program's own that cannot be removed: it is spent, and may be deleted.
    void Stays(const std::string& journal, const std::string& why);
    // The heat's header was put back from `journal`; said where anything else is said.
    void Restored(const std::string& journal);
    // The heat's header is read from `journal`, which must stay.
    void Read_From(const std::string& journal);
    // `text` (Later_Version) is said, where anything else is said.
    void Later(const std::string& text);

    // Shows the notice (after the held step, see Failure_notices) and logs its files, once; `show` false
    // only logs them, for a step refused with a message of its own.
    void Tell(bool show = true);

    // The plain message of a heat whose header is not known, ending with `refused` (what the step does
    // not do), from the verdict on its record and the files beside it that could be its journal but cannot be
    // read (`unreadable`); it names the files under its journals' names that are none (Ignored) too. `names`
    // is the heat file's link count. `older_kept`: a journal beside the heat keeps a whole header of it, though
    // not the one the write began from.
    std::string Unknown_Header(const Header_verdict::Verdict& verdict, const std::vector<const Header_journal::Found*>& unreadable,
                               nlink_t names, bool older_kept, const std::string& refused);
    // The same where a later version's journal (`later`) lies beside the record, which this version cannot read.
    std::string Later_Journal(const Header_journal::Found& later, const std::string& refused) const;
    // The same where the heat's folder cannot be listed (`error`) to look for the journal.
    std::string Unlisted_Folder(int error, const std::string& refused) const;
    // The plain message of a heat that another program holds locked beyond the longest wait.
    static std::string Held_Elsewhere(const std::string& heat, const std::string& holder, const std::string& refused);
    // The plain message of a heat a later version of the program wrote (`how` the program can tell).
    static std::string Later_Version(const std::string& heat, const std::string& how);
    // `refused` (what a step does not do) as the sentence that ends a message.
    static std::string Sentence(const std::string& refused);

private:
    std::string Owned_By(uint32_t owner);
    // The place a told line is kept under, so that it is told once for as long as it says the same.
    std::string Told_Key(const std::string& line) const { return heat_ + "-journal: " + line; }
    // What lets the program read `file`, a journal it cannot read.
    std::string Way_Out(const Header_journal::Found& file);

    std::string heat_;
    std::map<uint32_t, std::string> accounts_;  // " (owned by <account>)" of each owner met
    std::vector<std::string> quiet_;  // said only beside something the operator must hear
    std::vector<std::string> told_;
    struct Ignored_file {
        std::string path;
        uint32_t owner;
        std::string why;
        bool told;
    };
    std::vector<Ignored_file> ignored_;
};
