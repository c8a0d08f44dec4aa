#pragma once
// The rollback journals of a heat's header record. The header record is rewritten in place with every
// result entered, so a rewrite cut short (power loss, I/O error, a killed program) could leave a record
// that is part old, part new: one that no longer parses, or, worse, one that parses and shows another
// lane's result changed. Before the rewrite the last whole record is kept in a journal beside the heat,
// with the rewrite's sequence number and a check of the record it is about to write, and made durable;
// after the rewrite is durable the journal ends. A file record that is neither the newest journal's own
// nor the one its rewrite was to write is torn, and the journal's record goes back; text that parses is
// no proof.
//
// A journal is "<heat>-journal" (where that name would be too long for the folder: the heat name's start,
// "~" and a hash of the whole heat name, then "-journal"). Where that name holds another account's
// journal that this program may neither replace nor remove (a shared folder with the sticky bit), the
// journal is this account's own, "<heat>-journal-<user id>". A heat's first journal is made in place;
// beside another journal one is made under a temporary name of the program,
// "<heat>-journal-<user id>-<process id>.new", and renamed into place whole, so a journal cut short never
// takes the place of one (it stays as that temporary file, never read). Only the newest journal (the
// highest sequence) speaks for the record; the heat's own name is the last to go, so a heat without
// "<heat>-journal" has no journal at all.
//
// The journal is the magic "KDJ2", the sequence and the check of the record being written (64 bits each,
// little-endian), the 32016 bytes of the record it keeps, the heat's file name (without its folder), and a
// 64-bit check of all before it. A journal of an earlier build ("KDRJ", the record, an FNV-1a check of it
// and the name, the name) is read too: it does not say what its rewrite was writing, so beside it a record
// that parses is taken as whole.
#include "Kd3_format.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace Header_journal {

// The heat's journal, which also says whether the heat has any.
std::string Path_Of(const std::string& heat);
// This account's own journal of the heat.
std::string Own_Path_Of(const std::string& heat);
// Where this program makes a journal of the heat before it is renamed into place.
std::string Temporary_Path_Of(const std::string& heat);

// The check a journal keeps of the record its rewrite writes.
uint64_t Check_Of(const kd3::Header_Bytes& record);

struct Kept_Record {
    std::string path;
    uint64_t sequence = 0;  // above every journal beside the heat when it was made; 0 in an earlier build's
    kd3::Header_Bytes record;  // the last whole record before its rewrite
    std::optional<uint64_t> writing;  // the check of the record its rewrite writes; none in an earlier build's
    std::string heat_name;  // the file name of the heat it was kept for; "" in a journal that names none
};

struct Found {
    std::string path;
    std::optional<Kept_Record> kept;  // nothing for a journal that is not whole
};
// Every journal beside the heat, whole or not, oldest first (one that is not whole counts as the oldest);
// none without the heat's own journal.
std::vector<Found> Find(const std::string& heat);

// Makes a journal of `record` and the check of the record about to be written, durable (file and
// folder), under the heat's name or, where that is another account's, this account's own; returns where.
// `first`: the heat has no journal, so the journal is made in place under the heat's name (cut short
// there, it is the heat's only one, not whole); where that name is taken after all, it is made as any
// other. Raises when it cannot be made; nothing of it is left then.
std::string Keep(const std::string& heat, uint64_t sequence, const kd3::Header_Bytes& record, uint64_t writing,
                 bool first);

// Removes every journal of the heat, the heat's own last. Raises at the first that cannot be removed.
void Remove_All(const std::string& heat);

// Renames the journal at `from` to `to`, over what is there, durably. Raises when it cannot.
void Move(const std::string& from, const std::string& to);

// Removes the journal at `path`, durably where asked. Raises when it cannot be removed.
void Remove(const std::string& path, bool durable = true);

// Whether the heat has a journal.
bool Exists(const std::string& heat);

// Moves the journal at `path`, which is not the heat's, out of the way under a name no journal has;
// returns that name. Raises when it cannot be moved.
std::string Set_Aside(const std::string& path);

}  // namespace Header_journal
