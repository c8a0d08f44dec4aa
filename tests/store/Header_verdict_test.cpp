// The verdict on a header record that fails its check, from the bytes of the record and of the journals beside
// it: whatever order a cut write's pages reached the disk in, its journal puts it back, and a byte no rewrite
// wrote leaves it unexplained.
#include "store/Header_verdict.h"

#include "Journal_files.h"

#include "platform/fs/File_system.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Kind = Header_verdict::Kind;

constexpr int64_t Page = 4096;

// A header record of `text` padded to `length` characters, with this build's stamp where `stamp`.
kd3::Header_Bytes Record(char fill, size_t length = 20000, bool stamp = true) {
    kd3::Header_Bytes record;
    kd3::Put_File_Header(record, "<h>" + std::string(length, fill) + "</h>");
    if (stamp) kd3::Put_Stamp(record, {7, fs::Random_64(), fs::Random_64()});
    return record;
}

// A record of `text` as the rewrite after `kept` stamps it: the next of the heat's rewrites.
kd3::Header_Bytes Next(const kd3::Header_Bytes& kept, char fill, size_t length = 20000) {
    kd3::Header_Bytes record = Record(fill, length, false);
    kd3::Put_Stamp(record, kd3::Next_Stamp(kept, kd3::Get_Stamp(kept), fs::Random_64()));
    return record;
}

// `into` with the bytes of `from` in [begin, end).
kd3::Header_Bytes With(kd3::Header_Bytes into, const kd3::Header_Bytes& from, int64_t begin, int64_t end) {
    std::copy(from.begin() + begin, from.begin() + end, into.begin() + begin);
    return into;
}

Header_journal::Kept_Record Current(const kd3::Header_Bytes& kept, const kd3::Header_Bytes& written, const std::string& path) {
    Header_journal::Kept_Record journal;
    journal.path = path;
    journal.record = kept;
    journal.written = written;
    return journal;
}

Header_verdict::Verdict Judge(const kd3::Header_Bytes& record, const std::vector<const Header_journal::Kept_Record*>& journals) {
    return Header_verdict::Judge(record, journals);
}

}  // namespace

TEST(Header_verdict, A_rewrite_cut_at_any_point_in_any_order_is_put_back_by_its_journal_and_by_no_other) {
    const kd3::Header_Bytes kept = Record('a'), written = Next(kept, 'b', 20004), other = Record('c');
    const Header_journal::Kept_Record journal = Current(kept, written, "own");
    struct Case {
        std::string what;
        kd3::Header_Bytes record;
        Kind kind;
    };
    std::vector<Case> cases;
    for (int64_t page = 1; page * Page < kd3::Header_Length; ++page)
        cases.push_back({"new up to page " + std::to_string(page), With(kept, written, 0, page * Page), Kind::torn});
    cases.push_back({"its last page first", With(kept, written, 7 * Page, kd3::Header_Length), Kind::torn});
    cases.push_back({"the middle pages alone", With(kept, written, 2 * Page, 5 * Page), Kind::torn});
    cases.push_back({"cut at an odd byte", With(kept, written, 0, 12345), Kind::torn});
    cases.push_back({"cut inside the stamp", With(kept, written, 0, kd3::Stamp_Offset + 17), Kind::torn});
    kd3::Header_Bytes by_hand = With(kept, written, 0, 3 * Page);
    by_hand[100] = 'x';
    cases.push_back({"a byte no rewrite wrote", by_hand, Kind::unexplained});
    cases.push_back({"torn by another heat's rewrite", With(other, Next(other, 'd'), 0, Page), Kind::unexplained});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(kd3::Carries_Stamp(c.record) && !kd3::Get_Stamp(c.record));
        const Header_verdict::Verdict verdict = Judge(c.record, {&journal});
        EXPECT_EQ(verdict.kind, c.kind);
        EXPECT_EQ(verdict.journal, c.kind == Kind::torn ? &journal : nullptr);
        // With no journal, nothing puts a torn record back.
        EXPECT_EQ(Judge(c.record, {}).kind, Kind::unexplained);
    }
}

// Several journals: rewrites of one record by programs on a folder without locks, each of whose pages may
// be in the record; a journal left by a program killed after its record write, whose record another
// rewrite began from; journals of two rewrites that cannot both have torn the record.
TEST(Header_verdict, Journals_of_one_record_are_read_together_and_a_journal_whose_record_was_written_is_spent) {
    // Texts of one length, so that the pages of one hold the same bytes as another's where they agree.
    const kd3::Header_Bytes k0 = Record('a'), k = Next(k0, 'b'), n = Next(k, 'a');
    const kd3::Header_Bytes n1 = Next(k, 'c'), n2 = Next(k, 'd');
    struct Case {
        const char* what;
        std::vector<Header_journal::Kept_Record> journals;
        kd3::Header_Bytes record;
        Kind kind;
        const char* restores;  // the journal whose record goes back
    };
    std::vector<Case> cases;
    {
        // k0 -> k written whole (its journal left), then k -> n cut: the record's first page is n's, which
        // is k0's too.
        std::vector<Header_journal::Kept_Record> js;
        js.push_back(Current(k0, k, "k0 to k"));
        js.push_back(Current(k, n, "k to n"));
        cases.push_back({"a journal whose record another rewrite began from", std::move(js), With(k, n, 0, Page), Kind::torn, "k to n"});
    }
    {
        std::vector<Header_journal::Kept_Record> js;
        js.push_back(Current(k, n1, "first program"));
        js.push_back(Current(k, n2, "second program"));
        kd3::Header_Bytes both = With(With(k, n1, 0, Page), n2, 2 * Page, 3 * Page);
        cases.push_back({"two rewrites of one record, each with pages in it", std::move(js), both, Kind::torn, "first program"});
    }
    {
        // Another journal keeps a record a byte apart from k0, whole by its check, and says the same of the
        // record: two records kept, and neither was written by the other's rewrite.
        kd3::Header_Bytes k0_apart = k0;
        k0_apart[50] = k[50];
        kd3::Put_Stamp(k0_apart, *kd3::Get_Stamp(k0));
        std::vector<Header_journal::Kept_Record> js;
        js.push_back(Current(k0, k, "k0 to k"));
        js.push_back(Current(k0_apart, k, "a record apart to k"));
        // Its check's bytes differ from k0's: the record holds the stamp's page k wrote.
        cases.push_back({"two rewrites of two records", std::move(js), With(With(k0, k, 0, Page), k, 7 * Page, kd3::Header_Length),
                         Kind::doubtful, ""});
    }
    {
        // No rewrite keeps a record that fails its check, nor writes one that is not the next of what it keeps:
        // such a file tells no story, and the journal of the rewrite puts the record back.
        const kd3::Header_Bytes torn = With(k0, k, 0, Page);
        std::vector<Header_journal::Kept_Record> js;
        js.push_back(Current(k0, k, "k0 to k"));
        js.push_back(Current(torn, n1, "keeps the torn record as whole"));
        js.push_back(Current(k, k0, "k to k0: its records the other way round"));
        cases.push_back({"files no rewrite made", std::move(js), torn, Kind::torn, "k0 to k"});
    }
    {
        // The first rewrite of a record without a stamp names the heat by that record's check.
        const kd3::Header_Bytes original = Record('a', 20000, false);
        const kd3::Header_Bytes first = Next(original, 'b');
        kd3::Header_Bytes elsewhere = Record('b', 20000, false);
        kd3::Put_Stamp(elsewhere, {fs::Random_64(), 1, fs::Random_64()});
        std::vector<Header_journal::Kept_Record> js;
        js.push_back(Current(original, elsewhere, "writes another heat's first record"));
        js.push_back(Current(original, first, "the first rewrite"));
        // That rewrite wrote its stamp before the rest of its record.
        const kd3::Header_Bytes torn = With(With(original, first, 0, 3 * Page), first, kd3::Stamp_Offset, kd3::End_Magic_Offset);
        EXPECT_EQ(Judge(torn, {&js[0], &js[1]}).foreign, std::vector<const Header_journal::Kept_Record*>{&js[0]});
        cases.push_back({"a first rewrite and a file that is none", std::move(js), torn, Kind::torn, "the first rewrite"});
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<const Header_journal::Kept_Record*> journals;
        for (const auto& j : c.journals) journals.push_back(&j);
        const Header_verdict::Verdict verdict = Judge(c.record, journals);
        EXPECT_EQ(verdict.kind, c.kind);
        if (c.kind == Kind::torn) {
            ASSERT_NE(verdict.journal, nullptr);
            EXPECT_EQ(verdict.journal->path, c.restores);
        }
    }
}
