#include "Header_verdict.h"

#include "platform/fs/File_system.h"

#include <algorithm>
#include <limits>
#include <optional>

namespace Header_verdict {

namespace {

enum class Says { whole, torn, spent, doubtful };

std::span<const uint8_t> Stamp_Bytes(const kd3::Header_Bytes& record) {
    return std::span(record.data() + kd3::Stamp_Offset, kd3::Stamp_Length);
}

// An earlier build's journal keeps only the old record, so only the record's stamp bytes, which lie in one
// sector and one page, tell whose last page the record holds.
Says Earlier(const kd3::Header_Bytes& record, const Header_journal::Kept_Record& journal) {
    if (record == journal.record) return Says::whole;  // its rewrite never changed the record
    if (journal.writing && fs::Check_64(record) == *journal.writing) return Says::whole;  // it wrote it whole
    const bool kept_stamped = kd3::Has_Stamp_Magic(journal.record);
    const auto bytes = Stamp_Bytes(record), kept = Stamp_Bytes(journal.record);
    // The last page is the kept record's, so the rewrite changed only pages before it.
    if (kept_stamped && std::equal(bytes.begin(), bytes.end(), kept.begin())) return Says::torn;
    // The last page is the one the rewrite wrote.
    if (journal.format == Header_journal::Format::earlier && kd3::Get_Earlier_Stamp(record) == journal.stamp)
        return Says::torn;
    // The last page is a stamping rewrite's, neither the kept record's nor (it stamped its own) this one's.
    if (kd3::Has_Stamp_Magic(record)) return Says::spent;
    // The rewrite stamped what it wrote unless its text filled the stamp's bytes, and the kept record has
    // a stamp: a last page with no text there is neither's.
    if (journal.format == Header_journal::Format::earlier && kept_stamped && bytes.front() == 0) return Says::spent;
    return Says::doubtful;
}

// Whether the journal's rewrite wrote `record`: it holds the record (this build's) or its check (earlier ones').
bool Wrote(const Header_journal::Kept_Record& journal, const kd3::Header_Bytes& record) {
    if (journal.written) return *journal.written == record;
    return journal.writing && *journal.writing == fs::Check_64(record);
}

}  // namespace

std::string Not_Made_By_A_Rewrite(const Header_journal::Kept_Record& journal) {
    if (journal.format != Header_journal::Format::current || !journal.written) return {};
    const std::optional<kd3::Rewrite_Stamp> next = kd3::Get_Stamp(*journal.written);
    if (!next) return "the header it would write does not prove itself whole";
    if (!kd3::Is_Header_Record(journal.record)) return "it keeps no header record";
    std::optional<kd3::Rewrite_Stamp> last = kd3::Get_Stamp(journal.record);
    if (!last && kd3::Carries_Stamp(journal.record)) return "the header it keeps fails its check";
    if (!last) last = kd3::Get_Earlier_Stamp(journal.record);
    // A rewrite stamps what it writes as the next rewrite of the heat whose record it keeps.
    const uint64_t sequence = last ? last->sequence : 0;
    const uint64_t following = sequence == std::numeric_limits<uint64_t>::max() ? sequence : sequence + 1;
    if (next->sequence != following || (last && next->heat != last->heat))
        return "the header it would write is not the next rewrite of the one it keeps";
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
    // A journal whose record was written whole, for another rewrite (of any version) began from it, is
    // spent: its program was gone before it could end it.
    std::erase_if(told, [&](const Header_journal::Kept_Record* journal) {
        return std::any_of(told.begin(), told.end(), [&](const Header_journal::Kept_Record* next) {
            return next != journal && Wrote(*journal, next->record);
        });
    });
    std::vector<const Header_journal::Kept_Record*> torn, vouch;
    // This build's journals, a family for each record kept: rewrites of one record (programs on a folder
    // without locks) may each have left pages.
    std::vector<const Header_journal::Kept_Record*> current;
    for (const Header_journal::Kept_Record* journal : told) {
        if (journal->format == Header_journal::Format::current) {
            current.push_back(journal);
            continue;
        }
        switch (Earlier(record, *journal)) {
        case Says::whole: vouch.push_back(journal); break;
        case Says::torn: torn.push_back(journal); break;
        case Says::spent: break;
        case Says::doubtful: verdict.doubtful.push_back(journal); break;
        }
    }
    for (size_t i = 0; i < current.size(); ++i) {
        const kd3::Header_Bytes& kept = current[i]->record;
        if (std::any_of(current.begin(), current.begin() + static_cast<ptrdiff_t>(i),
                        [&](const Header_journal::Kept_Record* before) { return before->record == kept; }))
            continue;  // that family is judged already
        std::vector<const kd3::Header_Bytes*> written;
        for (const Header_journal::Kept_Record* journal : current)
            if (journal->record == kept) written.push_back(journal->written.get());
        if (record == kept) vouch.push_back(current[i]);
        else if (Torn_Between(record, kept, written)) torn.push_back(current[i]);
    }
    const bool one_story = std::all_of(torn.begin(), torn.end(), [&](const Header_journal::Kept_Record* journal) {
        return journal->record == torn.front()->record;
    });
    const bool vouched_by_current = std::any_of(vouch.begin(), vouch.end(), [](const Header_journal::Kept_Record* j) {
        return j->format == Header_journal::Format::current;
    });
    if (!torn.empty() && (!one_story || !vouch.empty())) {
        // Two journals tell of two writes that cannot both have torn it, or one keeps it as whole.
        verdict.kind = Kind::doubtful;
        verdict.doubtful = torn;
        verdict.doubtful.insert(verdict.doubtful.end(), vouch.begin(), vouch.end());
        return verdict;
    }
    if (!torn.empty()) {
        verdict.kind = Kind::torn;
        verdict.journal = torn.front();
        verdict.doubtful.clear();
        return verdict;
    }
    // This build kept the very record in a journal: it was judged whole then, and nothing has written it since.
    if (vouched_by_current) verdict.doubtful.clear();
    if (!verdict.doubtful.empty()) {
        verdict.kind = Kind::doubtful;
        return verdict;
    }
    // A record carrying this build's stamp is one of its rewrites': one that fails its check is torn.
    verdict.kind = kd3::Carries_Stamp(record) && !kd3::Get_Stamp(record) ? Kind::unexplained : Kind::whole;
    verdict.vouched = verdict.kind == Kind::whole && !vouch.empty();
    return verdict;
}

}  // namespace Header_verdict
