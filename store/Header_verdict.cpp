#include "Header_verdict.h"

#include <algorithm>

namespace Header_verdict {

std::string Not_Made_By_A_Rewrite(const Header_journal::Kept_Record& journal) {
    const std::optional<kd3::Rewrite_Stamp> next = kd3::Get_Stamp(journal.written);
    if (!next) return "the header it would write does not prove itself whole";
    if (!kd3::Is_Header_Record(journal.record)) return "it keeps no header record";
    const std::optional<kd3::Rewrite_Stamp> last = kd3::Get_Stamp(journal.record);
    if (!last && kd3::Carries_Stamp(journal.record)) return "the header it keeps fails its check";
    // A rewrite stamps what it writes as the next rewrite of the heat whose record it keeps.
    const kd3::Rewrite_Stamp following = kd3::Next_Stamp(journal.record, last, next->rewrite);
    if (!(*next == following)) return "the header it would write is not the next rewrite of the one it keeps";
    return {};
}

bool Torn_Between(const kd3::Header_Bytes& record, const kd3::Header_Bytes& kept,
                  std::span<const kd3::Header_Bytes* const> written) {
    if (record == kept) return false;
    for (size_t i = 0; i < record.size(); ++i) {
        const uint8_t byte = record[i];
        if (byte == kept[i]) continue;
        if (std::none_of(written.begin(), written.end(), [&](const kd3::Header_Bytes* w) { return (*w)[i] == byte; }))
            return false;
    }
    return true;
}

Verdict Judge(const kd3::Header_Bytes& record, std::span<const Header_journal::Kept_Record* const> journals) {
    Verdict verdict;
    std::vector<const Header_journal::Kept_Record*> told;
    for (const Header_journal::Kept_Record* journal : journals) {
        if (!kd3::Is_Header_Record(journal->record)) continue;  // it keeps nothing that could go back
        if (!Not_Made_By_A_Rewrite(*journal).empty()) verdict.foreign.push_back(journal);
        else told.push_back(journal);
    }
    // A journal whose record was written whole, for another rewrite began from it, is spent: its program was
    // gone before it could end it.
    std::erase_if(told, [&](const Header_journal::Kept_Record* journal) {
        return std::any_of(told.begin(), told.end(), [&](const Header_journal::Kept_Record* next) {
            return next != journal && journal->written == next->record;
        });
    });
    // A family for each record kept: rewrites of one record (programs on a folder without locks) may each have
    // left pages.
    std::vector<const Header_journal::Kept_Record*> torn;
    for (size_t i = 0; i < told.size(); ++i) {
        const kd3::Header_Bytes& kept = told[i]->record;
        if (std::any_of(told.begin(), told.begin() + static_cast<ptrdiff_t>(i),
                        [&](const Header_journal::Kept_Record* before) { return before->record == kept; }))
            continue;  // that family is judged already
        std::vector<const kd3::Header_Bytes*> written;
        for (const Header_journal::Kept_Record* journal : told)
            if (journal->record == kept) written.push_back(&journal->written);
        if (Torn_Between(record, kept, written)) torn.push_back(told[i]);
    }
    if (torn.size() > 1) {
        // Two journals tell of two writes that cannot both have torn it.
        verdict.kind = Kind::doubtful;
        verdict.doubtful = torn;
    } else if (torn.size() == 1) {
        verdict.kind = Kind::torn;
        verdict.journal = torn.front();
    }
    return verdict;
}

}  // namespace Header_verdict
