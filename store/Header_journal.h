#pragma once
// The rollback journals of a heat's header record. The header record is rewritten in place with every
// result entered, so a rewrite cut short (power loss, I/O error, a killed program) could leave a record
// that is part old, part new: one that no longer parses, or, worse, one that parses and shows another
// lane's result changed. Before the rewrite the last whole record is kept in a journal beside the heat,
// with the rewrite's sequence and stamp and a check of the record it is about to write, and made durable;
// after the rewrite is durable the journal ends. The record written carries the rewrite's stamp
// (kd3::Rewrite_Stamp), so a journal of an earlier rewrite, copied back or left behind, is told spent by
// the record itself; a record that is neither the journal's own nor the one its rewrite was to write is
// torn, and the journal's record goes back. Text that parses is no proof.
//
// A shared heat folder holds other accounts' files, copies and leftovers. So a journal is made only under
// a fresh name nobody can foresee, "<heat>-journal-<13 letters or digits>", exclusively and without
// following a link, with the heat's owner (where the program may give it) and permission bits; a file is
// taken for a journal only where it is a regular file with one name that only accounts that may write the
// heat may write; and every journal of the heat is found by listing its folder, whatever names remain.
// Journals are named after the heat file itself, through any symbolic link to it. A name that would be too
// long for the folder keeps the heat name's start, "~" and a hash of the whole heat name, then the ending.
//
// A journal is the magic "KDJ3", its sequence, the check of the record its rewrite writes, the heat's
// number and the rewrite's own (64 bits each, little-endian), the 32016 bytes of the record it keeps, the
// heat's file name (without its folder), and a 64-bit check of all before it. Journals of earlier builds
// ("KDJ2": no heat or rewrite number; "KDRJ": nor sequence or check of what its rewrite wrote) are read too,
// as are their names "<heat>-journal" and "<heat>-journal-<user id>".
#include "Kd3_format.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace Header_journal {

// The path a heat's journals are named after: the heat file, through any symbolic link to it.
std::string Heat_Path(const std::string& heat);

// Whether `path` names a journal of the heat at `heat` (a Heat_Path), of this build or an earlier one.
bool Names_Journal(const std::string& heat, const std::string& path);

// The check a journal keeps of the record its rewrite writes.
uint64_t Check_Of(const kd3::Header_Bytes& record);

struct Kept_Record {
    std::string path;
    uint64_t sequence = 0;  // the rewrite's, as its record's stamp has it; 0 in a "KDRJ" journal
    kd3::Header_Bytes record;  // the last whole record before its rewrite
    std::optional<uint64_t> writing;  // the check of the record its rewrite writes; none in a "KDRJ" journal
    std::optional<uint64_t> heat;  // the heat's number; none in an earlier build's journal
    uint64_t rewrite = 0;  // the rewrite's own number, as its record's stamp has it
    std::string heat_name;  // the file name of the heat it was kept for; "" in a journal that names none
};

// What a file under a journal's name is.
enum class Kind {
    journal,        // whole: read and its check holds
    cut_short,      // read, and shorter than a journal or failing its check
    unreadable,     // a regular file this program cannot read: what it holds is not known
    not_trusted,    // its owner may not write the heat, or others may change it who may not
    not_a_journal,  // not a regular file with one name (a folder, a link, a FIFO, a second name)
};
struct Found {
    std::string path;
    Kind kind = Kind::journal;
    uint32_t owner = 0;
    std::string why;  // unreadable: the error; not_a_journal: what the file is
    bool older_than_heat = false;  // unreadable, and last written before the heat file was made
    std::unique_ptr<Kept_Record> kept;  // a whole journal's content (held apart: a folder may hold many files)
};
struct Listing {
    std::vector<Found> found;  // whole journals oldest first, after every other file
    int error = 0;  // the errno of a folder that cannot be listed (nothing is found then)
};
// Every file of the heat's folder under a journal name of the heat at `heat` (a Heat_Path), whose status
// is `heat_status`. A file is opened without following a link or waiting, and read only where it may be a
// journal.
Listing Find(const std::string& heat, const struct stat& heat_status);

// " (owned by <account>)", as the operator is told whose a file is.
std::string Owned_By(uint32_t owner);
// The same of the file at `path`; "" where it is gone.
std::string Owned_By(const std::string& path);

// Whether the account `owner` may write the heat: its owner, root, a member of its group where the group
// may write it, anyone where all may.
bool May_Write(uint32_t owner, const struct stat& heat_status);

// Makes a journal of `kept` (its path aside) beside the heat at `heat` (a Heat_Path), durable with its
// folder, and answers its path. Raises when it cannot be made; nothing of it is left then.
std::string Keep(const std::string& heat, const struct stat& heat_status, const Kept_Record& kept);

// Removes the journal at `path`, durably where asked. Raises when it cannot be removed.
void Remove(const std::string& path, bool durable = false);

// Moves the journal at `path` out of the way under a name no file has, "<journal>-set-aside" (then
// "-set-aside-2", ...), and answers that name. Raises when it cannot be moved.
std::string Set_Aside(const std::string& path);

}  // namespace Header_journal
