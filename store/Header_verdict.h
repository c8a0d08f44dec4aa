#pragma once
// What a heat's header record is, where it does not prove itself whole by its own check (kd3::Get_Stamp):
// rules over the bytes of the record and of the journals beside it, and nothing else: no name, owner,
// mode, link count or clock of any file enters them, so nothing done to the files after a rewrite was cut
// short changes the verdict.
//
// A rewrite cut short leaves each byte of the record either as it was or as the rewrite wrote it, whatever
// the order in which its pages reached the disk. So a journal of this build (which keeps both records)
// speaks for the record only where that holds byte for byte: then its rewrite tore it, and its kept record
// is the heat's. Journals of earlier builds keep only the old record, so for them the record's stamp bytes
// tell which rewrite's last page it holds, and where they cannot, the verdict says it cannot tell.
#include "Header_journal.h"

#include <span>
#include <string>
#include <vector>

namespace Header_verdict {

enum class Kind {
    whole,        // the record as the file holds it is the heat's
    torn,         // torn by the rewrite of `journal`: its kept record is the heat's
    unexplained,  // it fails its check, and no journal's rewrite tore it
    doubtful,     // it has no check, and `doubtful` may be of a rewrite that tore it; or journals disagree
};
struct Verdict {
    Kind kind = Kind::whole;
    const Header_journal::Kept_Record* journal = nullptr;  // torn: the journal whose record goes back
    bool vouched = false;  // whole: a journal kept the very record, or wrote it, so it was whole then
    std::vector<const Header_journal::Kept_Record*> doubtful;
    // Journals of this build's format that no rewrite of the program makes: never used.
    std::vector<const Header_journal::Kept_Record*> foreign;
};

// "" where the journal of this build's format is one a rewrite makes: it writes a record that proves itself
// whole, the next of its heat's rewrites after the record it keeps, which proved itself whole or had no check
// of this build. Otherwise why not.
std::string Not_Made_By_A_Rewrite(const Header_journal::Kept_Record& journal);

// Whether each byte of `record` is `kept`'s or one of `written`'s at its place, `record` not being `kept`:
// what rewrites of `kept` to any of `written` leave when they are cut short.
bool Torn_Between(const kd3::Header_Bytes& record, const kd3::Header_Bytes& kept,
                  std::span<const kd3::Header_Bytes* const> written);

// The verdict on a record that does not prove itself whole, beside the heat's whole, trusted journals.
Verdict Judge(const kd3::Header_Bytes& record, std::span<const Header_journal::Kept_Record* const> journals);

}  // namespace Header_verdict
