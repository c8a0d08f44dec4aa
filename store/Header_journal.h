#pragma once
// The rollback journals of a heat's header record. The header record is rewritten in place with every
// result entered, so a rewrite cut short (power loss, I/O error, a killed program) can leave a record that
// is part old, part new. Every record this program writes proves itself whole by the check in its stamp
// (kd3::Get_Stamp), so a whole record needs no file beside it. A journal is for a record that fails its
// check: before the rewrite, the last whole record and the record about to be written are both kept in a
// journal beside the heat and made durable; after the rewrite is durable the journal ends. A record that
// fails its check is torn by a journal's rewrite only where each of its bytes is that journal's old or new
// record's, which no other file, name, mode or clock can make true.
//
// A journal's name follows from the heat: "<heat>-journal-<13 letters or digits>" from the heat's name and
// number, four such names, the first that no file has taken. So every step of the heat, of whichever account,
// finds every journal its rewrites left from the heat's record alone, however many rewrites came since and
// without listing the folder, and a new heat of the name (another number) never takes an older heat's journal for
// its own. Where every one is taken (another account's files), a fresh name nobody can foresee is drawn and noted
// in the account's own data folder first (Journal_name_note), where the account's steps find it. A journal is made
// whole and durable before it has a name: unnamed where the file system lets it, else under one of four other
// names of the heat's, which no journal keeps, and then named exclusively, never through a link, with the heat's
// owner (where the program may give it) and permission bits. Only files under those names are ever this
// program's own; a copy made by hand under another name is read beside a torn record, never removed. A file is
// taken for a journal only where it is a regular file that only accounts that may write the heat may write.
// Journals are named after the heat file itself, through any symbolic link to it. A name that would be too
// long for the folder keeps the heat name's start, "~" and a hash of the whole heat name, then the ending.
//
// A journal is the magic "KDJ4", the 32016 bytes of the record it keeps, the 32016 bytes of the record its
// rewrite writes, and an XXH3 check of all before it. Files of any other kind are none of this program's.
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

// Whether `path` is under a name a journal of the heat at `heat` (a Heat_Path) may be found under: "-journal-"
// and up to 32 letters or digits, the program's names and copies made by hand.
bool Names_Journal(const std::string& heat, const std::string& path);
// Whether the file name `name` is such a name of any heat.
bool Is_Journal_Name(const std::string& name);

// A journal's length: its magic, the two records and its check.
inline constexpr off_t Journal_Size = 4 + 2 * off_t{kd3::Header_Length} + 8;

struct Kept_Record {
    std::string path;
    kd3::Header_Bytes record;   // the last whole record before its rewrite
    kd3::Header_Bytes written;  // the record its rewrite writes, whose stamp says which heat and rewrite it is of
};

// What a file under a journal's name is.
enum class Kind {
    journal,        // this program's, whole: read and its check holds
    cut_short,      // this program's by its magic, but not whole: cut short while it was made
    unknown,        // a regular file that is none of this program's journals (another content, or too short)
    unreadable,     // a regular file this program cannot read: what it holds is not known
    not_trusted,    // its owner may not write the heat, or others may change it who may not: never opened
    not_a_journal,  // not a regular file (a folder, a link, a FIFO)
    later,          // a journal of a later version of the program ("KDJ" and a later digit): never ended
};
struct Found {
    std::string path;
    Kind kind = Kind::journal;
    uint32_t owner = 0;
    nlink_t names = 1;  // the file's link count
    off_t size = 0;
    std::string why;  // unreadable: the error; the other kinds but journal: what the file is
    std::unique_ptr<Kept_Record> kept;  // a whole journal's content
};
struct Listing {
    std::vector<Found> found;
    int error = 0;  // the errno of a folder that cannot be listed (nothing is found then)
};
// Every file of the heat's folder under a journal name of the heat at `heat` (a Heat_Path), whose status
// is `heat_status`, or with `any_heat` under any heat's journal name (the heat may have other names). A file
// is opened without following a link or waiting, and only where it is trusted.
Listing Find(const std::string& heat, const struct stat& heat_status, bool any_heat = false);
// The files at `paths` that are there, as Find tells them, without listing the folder.
Listing Look(const std::vector<std::string>& paths, const struct stat& heat_status);

// The names, in the order they are tried, that the journals of the heat whose number is `number`
// (kd3::Rewrite_Stamp::heat) take.
std::vector<std::string> Names_Of(const std::string& heat, uint64_t number);
// The names such a journal is made under before it is whole and takes its name, where the file system makes
// no unnamed files.
std::vector<std::string> Making_Names_Of(const std::string& heat, uint64_t number);
// How many names those two give.
inline constexpr size_t Given_Names = 8;
// Every name this program gives those journals and this account finds again: both of those, first, then the
// fresh names this account noted for them. No other name is ever the program's own.
std::vector<std::string> Own_Names(const std::string& heat, uint64_t number);
// The number of the heat whose journal `journal` is, as the record its rewrite writes says.
uint64_t Number_Of(const Kept_Record& journal);

// " (owned by <account>)", as the operator is told whose a file is.
std::string Owned_By(uint32_t owner);
// The same of the file at `path`; "" where it is gone.
std::string Owned_By(const std::string& path);

// Whether the account `owner` may write the heat: its owner, root, a member of its group where the group
// may write it, anyone where all may.
bool May_Write(uint32_t owner, const struct stat& heat_status);

// Makes a journal beside the heat at `heat` (a Heat_Path) of `kept`, the last whole record, and `written`,
// the record its rewrite writes (stamped), whole and durable before it has a name, then under the first free
// name of the heat's (Names_Of), else under a fresh one nobody can foresee, noted first, durable with its
// folder (`folder`: a descriptor of it the caller holds, or -1), and answers its path. Raises when it cannot
// be made; nothing of it is left then.
std::string Keep(const std::string& heat, const struct stat& heat_status, const kd3::Header_Bytes& kept,
                 const kd3::Header_Bytes& written, int folder = -1);

// Removes the journal at `path`, durably where asked. Raises when it cannot be removed.
void Remove(const std::string& path, bool durable = false);

// Journals of this program's own rewrites that were spent but could not be removed: each is tried again at
// the next step on its heat, so none stays for a listing to find.
void Remember_Spent(const std::string& heat, const std::string& journal);
// Removes the spent journals remembered for `heat` and answers those removed; those that still cannot be
// removed stay remembered.
std::vector<std::string> End_Remembered(const std::string& heat);

}  // namespace Header_journal
