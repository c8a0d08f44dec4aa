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
// A shared heat folder holds other accounts' files, copies and leftovers. So a journal is made only under a
// fresh name nobody can foresee, "<heat>-journal-<13 letters or digits>", exclusively and without following
// a link, with the heat's owner (where the program may give it) and permission bits; a file is taken for a
// journal only where it is a regular file that only accounts that may write the heat may write. Journals are
// named after the heat file itself, through any symbolic link to it. A name that would be too long for the
// folder keeps the heat name's start, "~" and a hash of the whole heat name, then the ending.
//
// A journal is the magic "KDJ4", the 32016 bytes of the record it keeps, the 32016 bytes of the record its
// rewrite writes, and an XXH3 check of all before it. Journals of earlier builds are read too: "KDJ3" (the
// rewrite's sequence, a check of what it wrote, the heat's and the rewrite's numbers, the record it keeps,
// the heat's name, a check), "KDJ2" (no heat or rewrite number) and "KDRJ" (the record and the name, with an
// FNV-1a check), under the names "<heat>-journal" and "<heat>-journal-<user id>" as well.
#include "Kd3_format.h"

#include <cstdint>
#include <functional>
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
// Whether the file name `name` is a journal's of any heat.
bool Is_Journal_Name(const std::string& name);

enum class Format {
    current,  // "KDJ4": the record it keeps and the one its rewrite writes
    earlier,  // "KDJ3": the check of what its rewrite writes, the heat's and the rewrite's numbers
    second,   // "KDJ2": the check of what its rewrite writes
    first,    // "KDRJ": the record alone
};
struct Kept_Record {
    std::string path;
    Format format = Format::current;
    kd3::Header_Bytes record;  // the last whole record before its rewrite
    // The record its rewrite writes ("KDJ4"), whose stamp says which heat and rewrite the journal is of.
    std::unique_ptr<kd3::Header_Bytes> written;
    std::optional<uint64_t> writing;  // "KDJ3", "KDJ2": the check (fs::Check_64) of the record its rewrite writes
    kd3::Rewrite_Stamp stamp;  // "KDJ3": the stamp its rewrite writes
    uint64_t sequence = 0;     // "KDJ3", "KDJ2": the rewrite's place among the heat's rewrites ("KDRJ": 0)
};

// What a file under a journal's name is.
enum class Kind {
    journal,        // whole: read and its check holds
    cut_short,      // shorter than any journal of any version, or read and failing its check
    unreadable,     // a regular file this program cannot read: what it holds is not known
    not_trusted,    // its owner may not write the heat, or others may change it who may not
    not_a_journal,  // not a regular file (a folder, a link, a FIFO)
    later,          // a journal of a later version of the program ("KDJ" and a later digit): never ended
};
struct Found {
    std::string path;
    Kind kind = Kind::journal;
    uint32_t owner = 0;
    nlink_t names = 1;  // the file's link count
    std::string why;  // unreadable: the error; not_trusted, not_a_journal: what the file is
    std::unique_ptr<Kept_Record> kept;  // a whole journal's content; read for a not_trusted one too
};
struct Listing {
    std::vector<Found> found;
    int error = 0;  // the errno of a folder that cannot be listed (nothing is found then)
};
// Every file of the heat's folder under a journal name of the heat at `heat` (a Heat_Path), whose status
// is `heat_status`, or with `any_heat` under any heat's journal name (the heat may have other names). A file
// is opened without following a link or waiting. An untrusted file is read only where `read_untrusted`: its
// content may tell the operator what it would restore, never the program.
Listing Find(const std::string& heat, const struct stat& heat_status, bool any_heat = false, bool read_untrusted = false);
// The files at `paths` that are there, as Find tells them, without listing the folder.
Listing Look(const std::vector<std::string>& paths, const struct stat& heat_status);

// The journal names of the heat that earlier versions gave every journal of theirs but the last one's:
// "<heat>-journal", and "<heat>-journal-<user id>" of the accounts that write it most (its owner, this
// account, root). Looked at without listing the folder.
std::vector<std::string> Earlier_Names(const std::string& heat, const struct stat& heat_status);
// The name a rewrite that writes `written` makes its journal under first: a journal left by a program
// killed after its write is found from the record it wrote, without listing the folder.
std::string Journal_Of(const std::string& heat, const kd3::Header_Bytes& written);

// Why a journal is not trusted: its owner may not write the heat (Found::why).
inline constexpr std::string_view Untrusted_Owner = "its owner may not write the heat";

// " (owned by <account>)", as the operator is told whose a file is.
std::string Owned_By(uint32_t owner);
// The same of the file at `path`; "" where it is gone.
std::string Owned_By(const std::string& path);

// Whether the account `owner` may write the heat: its owner, root, a member of its group where the group
// may write it, anyone where all may.
bool May_Write(uint32_t owner, const struct stat& heat_status);

// Makes a journal beside the heat at `heat` (a Heat_Path) of `kept`, the last whole record, and `written`,
// the record its rewrite writes, durable with its folder (`folder`: a descriptor of it the caller holds, or
// -1), and answers its path. Its name is drawn from the check of `written`, which holds the rewrite's own
// random number, so nobody can foresee it. Raises when it cannot be made; nothing of it is left then.
std::string Keep(const std::string& heat, const struct stat& heat_status, const kd3::Header_Bytes& kept,
                 const kd3::Header_Bytes& written, int folder = -1);

// A test draws the letters of the names journals are made under, to put files in the way of them; no hook
// draws them at random.
void Set_Tag_Hook(std::function<std::string()> tag);

// Removes the journal at `path`, durably where asked. Raises when it cannot be removed.
void Remove(const std::string& path, bool durable = false);

// Journals of this program's own rewrites that were spent but could not be removed: each is tried again at
// the next step on its heat, so none stays for a listing to find.
void Remember_Spent(const std::string& heat, const std::string& journal);
// Removes the spent journals remembered for `heat`; those that still cannot be removed stay remembered.
void End_Remembered(const std::string& heat);

}  // namespace Header_journal
