#pragma once
// What a heat's header record that fails its check (kd3::Carries_Stamp without kd3::Get_Stamp) is: rules
// over the bytes of the record and of the journals beside it, and nothing else: no name, owner, mode, link
// count or clock of any file enters them, so nothing done to the files after a rewrite was cut short changes
// the verdict.
//
// A rewrite cut short leaves each byte of the record either as it was or as the rewrite wrote it, whatever
// the order in which its pages reached the disk. So a journal (which keeps both records) speaks for the
// record only where that holds byte for byte: then its rewrite tore it, and its kept record is the heat's.
#include "Header_journal.h"

#include <span>
#include <string>
#include <vector>

namespace Header_verdict {

enum class Kind {
    torn,         // torn by the rewrite of `journal`: its kept record is the heat's
    unexplained,  // no journal's rewrite tore it
    doubtful,     // journals tell of rewrites that cannot all have torn it (`doubtful`)
};
struct Verdict {
    Kind kind = Kind::unexplained;
    const Header_journal::Kept_Record* journal = nullptr;  // torn: the journal whose record goes back
    std::vector<const Header_journal::Kept_Record*> doubtful;
    // Journals that no rewrite of the program makes: never used.
    std::vector<const Header_journal::Kept_Record*> foreign;
};

// "" where the journal is one a rewrite makes: it writes a record that proves itself whole, the next of its
// heat's rewrites after the record it keeps, which proved itself whole or had no stamp. Otherwise why not.
std::string Not_Made_By_A_Rewrite(const Header_journal::Kept_Record& journal);

// Whether each byte of `record` is `kept`'s or one of `written`'s at its place, `record` not being `kept`:
// what rewrites of `kept` to any of `written` leave when they are cut short.
bool Torn_Between(const kd3::Header_Bytes& record, const kd3::Header_Bytes& kept,
                  std::span<const kd3::Header_Bytes* const> written);

// The verdict on a record that fails its check, beside the heat's whole, trusted journals.
Verdict Judge(const kd3::Header_Bytes& record, std::span<const Header_journal::Kept_Record* const> journals);

}  // namespace Header_verdict
