// Versions of the program on one heat folder: the original program's heats and records earlier versions
// wrote, which carry no check of this version, with what people and those versions leave beside them; and a
// later version's files, which this one never writes over or ends. Each program is a real process.
#include "Checked_items.h"
#include "Shared_heat.h"

#include <array>
#include <map>

#include <fcntl.h>

namespace {

enum class Unchecked { original, earlier };

// The heat's record with its text as it is, as the original program (no stamp) or an earlier version (its
// own stamp, "KDS1", which this version does not read) wrote it.
void Without_Check(const std::string& heat, Unchecked kind) {
    kd3::Header_Bytes record = Record_Of(heat);
    std::fill_n(record.begin() + kd3::Stamp_Offset, kd3::Stamp_Length, uint8_t{0});
    if (kind == Unchecked::earlier) {
        std::copy_n("KDS1", 4, record.begin() + kd3::Stamp_Offset);
        std::fill_n(record.begin() + kd3::Stamp_Offset + 4, kd3::Stamp_Length - 4, uint8_t{0x5a});
    }
    Put_Record(heat, record);
}

void Write_File(const std::string& path, const std::vector<uint8_t>& bytes, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

}  // namespace

// A heat of the original program or of an earlier version (lane 0 = 5, lane 1 = 62010) takes its first
// rewrite from this version, which is cut two digits into lane 1's result. Whatever is done with the files
// afterwards (nothing, the heat renamed, its journal deleted, the heat copied away) the heat either reads its
// acknowledged header or is refused plainly: never 622010, which nobody stored.
TEST_F(Shared_heat, the_first_rewrite_of_a_record_without_a_check_proves_itself) {
    enum class After { nothing, renamed, journal_deleted, copied_away };
    for (const Unchecked kind : {Unchecked::original, Unchecked::earlier}) {
        for (const After after : {After::nothing, After::renamed, After::journal_deleted, After::copied_away}) {
            SCOPED_TRACE(std::string(kind == Unchecked::original ? "the original program's heat" : "an earlier version's heat") +
                         ", " + std::to_string(static_cast<int>(after)));
            const std::string heat = Shared_Heat(0755, 0644);
            const int64_t cut = Acknowledge_Then_Cut_Position(heat);
            Without_Check(heat, kind);
            EXPECT_EQ(Exit_Code(Cut_Writer(heat, cut, [](cls_VideoFile_handler& s) { s.Heat_result(1, 0, 55); })),
                      128 + SIGKILL);
            children.clear();
            const kd3::Header_Bytes torn = Record_Of(heat);
            EXPECT_TRUE(kd3::Carries_Stamp(torn) && !kd3::Get_Stamp(torn));
            std::string opened = heat;
            switch (after) {
            case After::nothing: break;
            case After::renamed:
                opened = fs::Folder_Of(heat) + "/final.kd3";
                std::filesystem::rename(heat, opened);
                break;
            case After::journal_deleted:
                for (const Header_journal::Found& found : Journals_Beside(heat)) std::filesystem::remove(found.path);
                break;
            case After::copied_away:
                opened = Path("copied-away.kd3");
                std::filesystem::copy_file(heat, opened, std::filesystem::copy_options::overwrite_existing);
                break;
            }
            const bool restores = after == After::nothing || after == After::renamed;
            if (!restores) Test_dialogs::Instance().Answer(ui::vbOK);
            EXPECT_EQ(Lanes_Read(opened), restores ? std::make_pair(5, 62010) : std::make_pair(-1, -1));
            if (!restores) {
                ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
                EXPECT_TRUE(Refused_For(opened, Test_dialogs::Instance().Shown_Prompts()[0]))
                    << Test_dialogs::Instance().Shown_Prompts()[0];
            }
            Test_dialogs::Instance().Reset();
        }
    }
    EXPECT_TRUE(reports.empty());
}

// Beside a record without a check lie files of two accounts in a folder both may write, under every name a
// step of this version looks at and under the names earlier versions gave their journals: short ones, ones of
// a journal's length or more that the other account may not read, and an earlier version's journal. None is
// this version's journal: each account stores in turn and is never refused, nothing is said, and every file
// stays as it was. Every acknowledged result reads back.
TEST_F(Shared_heat, files_beside_a_record_without_a_check_never_refuse_a_store_and_are_never_removed) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777, 0666, Owner);
    Without_Check(heat, Unchecked::earlier);
    std::vector<std::string> planted;
    for (const uid_t account : {Owner, Other}) {
        const pid_t plants = Account(account, [&] {
            std::vector<std::string> names = Names_Beside(heat);
            for (const std::string& ending : {std::string("-journal"), "-journal-" + std::to_string(account)})
                names.push_back(heat + ending);
            int n = 0;
            for (const std::string& name : names) {
                const std::string mine = account == Owner ? name : name + "x";  // each account's own names
                if (std::filesystem::exists(mine)) continue;
                // Alternately a short file, one of an earlier journal's length and one longer than a journal.
                const size_t length = std::array<size_t, 3>{5, 40000, 70000}[static_cast<size_t>(n++ % 3)];
                std::ofstream(mine) << std::string(length, static_cast<char>('j' + account % 3));
                if (chmod(mine.c_str(), 0600) != 0) return 1;
            }
            return 0;
        });
        ASSERT_EQ(Exit_Code(plants), 0);
    }
    for (const auto& entry : std::filesystem::directory_iterator(fs::Folder_Of(heat)))
        if (entry.path().string() != heat) planted.push_back(entry.path().string());
    std::map<std::string, std::vector<uint8_t>> before;
    for (const std::string& file : planted) before[file] = File_Bytes(file);
    ASSERT_GE(before.size(), 2 * Names_Beside(heat).size());
    int32_t value = 62010;
    for (const uid_t account : {Owner, Other, Owner, Other}) {
        const int16_t lane = static_cast<int16_t>(value - 62009);
        const pid_t stores = Account(account, [&] {
            cls_VideoFile_handler store;
            store.File_name(heat);
            store.Open_RGB_File();
            return store.File_open() && Stores(store, lane, value) && Test_dialogs::Instance().Shown_Prompts().empty() ? 0 : 1;
        });
        EXPECT_EQ(Exit_Code(stores), 0) << "account " << account << ", lane " << lane;
        ++value;
    }
    cls_VideoFile_handler reader;
    reader.File_name(heat);
    reader.Open_RGB_File();
    for (int16_t lane = 1; lane <= 4; ++lane) EXPECT_EQ(reader.Heat_result(1, lane), 62009 + lane);
    reader.Close_File();
    for (const auto& [file, bytes] : before) EXPECT_EQ(File_Bytes(file), bytes) << file;
    children.clear();
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// A later version of the program stamps its records and names its journals with the same letters and a later
// number. This version reads such a heat for reading only, with one plain message that it cannot check it,
// refuses every store into it plainly, and never writes over it, records a segment into it, or ends, removes
// or replaces a journal of that version, not even to make room for a rewrite on a full disk or for a new heat
// of the name. Beside a record of this version that proves itself whole such a journal decides nothing.
TEST_F(Shared_heat, a_later_versions_files_are_never_written_over_or_ended) {
    const std::vector<uint8_t> heat_bytes = File_Bytes(path);
    const kd3::Header_Bytes whole = Record_Of(path);
    std::vector<uint8_t> later_journal{'K', 'D', 'J', '5'};
    later_journal.resize(70000, 'l');
    const std::string later_name = Names_Beside(path).back();
    enum class Opens { for_reading, refused, for_writing };
    struct Case {
        const char* what;
        std::function<kd3::Header_Bytes()> record;
        bool journal;  // a journal of the later version lies beside it
        bool own_journal;  // this version's journal of a rewrite that tore the record lies beside it
        Opens opens;
        const char* told;
    } cases[] = {
        {"a record the later version stamped",
         [&] {
             kd3::Header_Bytes r = whole;
             std::copy_n("KDS3", 4, r.begin() + kd3::Stamp_Offset);
             return r;
         },
         false, false, Opens::for_reading, "This version cannot check its header"},
        {"a record the later version stamped with a byte changed",
         [&] {
             kd3::Header_Bytes r = whole;
             std::copy_n("KDS3", 4, r.begin() + kd3::Stamp_Offset);
             r[30000] ^= 1;  // beyond its text: the heat still reads
             return r;
         },
         false, false, Opens::for_reading, nullptr},  // told once in a run, as above
        {"a journal of the later version beside a record of this version that proves itself whole", [&] { return whole; }, true,
         false, Opens::for_writing, nullptr},
        {"a journal of the later version beside a record of this version that fails its check",
         [&] {
             kd3::Header_Bytes r = whole;
             r[100] ^= 1;
             return r;
         },
         true, false, Opens::refused, "is of a later version of the program, which this version cannot read: open the heat with that version"},
        {"a journal of the later version and this version's beside a record their rewrites may have torn", [&] { return whole; },
         true, true, Opens::for_reading, "beside its damaged header is of that version"},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        Put_Record(path, c.record());
        std::string own;
        if (c.own_journal) {
            kd3::Header_Bytes changed;
            kd3::Put_File_Header(changed, Text_Of(whole) + " ");
            own = Tear(path, Rewritten(whole, Text_Of(changed)), 4096);
        }
        const std::string journal = c.own_journal ? fs::Folder_Of(path) + "/shared.kd3-journal-" + std::string(13, 'l') : later_name;
        if (c.journal) Write_File(journal, later_journal);
        const std::vector<uint8_t> before = File_Bytes(path);
        if (c.told) Test_dialogs::Instance().Answer(ui::vbOK);
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        const std::vector<std::string> shown = Test_dialogs::Instance().Shown_Prompts();
        ASSERT_EQ(shown.size(), c.told ? 1u : 0u);
        if (c.told) {
            EXPECT_NE(shown[0].find(c.told), std::string::npos) << shown[0];
            EXPECT_EQ(shown[0].find("Only a copy"), std::string::npos) << shown[0];
        }
        EXPECT_EQ(store.File_open(), c.opens != Opens::refused);
        if (c.opens == Opens::for_reading) {
            EXPECT_TRUE(store.Read_only());
            EXPECT_EQ(store.Num_Frames(), 10);
            // A result is refused plainly, as for any heat opened for reading; the console's own write raises.
            Module_Vantorel::Is_Compiled = false;
            store.Heat_result(1, 1, 62010);
            Test_dialogs::Instance().Answer(ui::vbOK);
            EXPECT_FALSE(store.Write_XML_Header());
            ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), shown.size() + 1);
            EXPECT_TRUE(Last(Test_dialogs::Instance().Shown_Prompts()).ends_with("Nothing is stored in it."));
            EXPECT_THROW(store.Write_KD3_header(), VbError);
            store.Close_File();
            EXPECT_EQ(File_Bytes(path), before);
        }
        if (c.opens == Opens::for_writing) {
            EXPECT_TRUE(Stores(store, 1, 62010));
            store.Close_File();
        }
        if (c.journal) {
            EXPECT_EQ(File_Bytes(journal), later_journal);
        }
        if (!own.empty()) {
            EXPECT_TRUE(std::filesystem::exists(own));
        }
        Test_dialogs::Instance().Reset();
        // A new heat of the name ends no journal an older heat of the name left, of this version or a later one.
        if (c.journal) {
            std::filesystem::remove(path);
            cls_VideoFile_handler maker;
            Make_Heat_File(maker, path, W, H, N);
            EXPECT_EQ(File_Bytes(journal), later_journal);
            std::filesystem::remove(journal);
        }
        if (!own.empty()) {
            EXPECT_TRUE(std::filesystem::exists(own));
            std::filesystem::remove(own);
        }
        Write_File(path, heat_bytes);
    }
    // On a full disk a rewrite in place removes the heat's journals first: never a later version's, so it is
    // refused plainly.
    Write_File(later_name, later_journal);
    Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
        return op == Op::open_for_writing && Journal_Being_Made(file, path) ? Fault{0, ENOSPC} : Fault{};
    });
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    ASSERT_TRUE(store.File_open());
    store.Heat_result(1, 1, 62010);
    Test_dialogs::Instance().Answer(ui::vbOK);
    EXPECT_FALSE(store.Write_XML_Header());
    Binary_file::Set_Fault_Hook(nullptr);
    ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
    EXPECT_NE(Test_dialogs::Instance().Shown_Prompts()[0].find(" is of a later version of the program, which this one never "
                                                               "removes"),
              std::string::npos);
    EXPECT_EQ(File_Bytes(later_name), later_journal);
    EXPECT_EQ(Record_Of(path), whole);
    EXPECT_TRUE(reports.empty());
}
