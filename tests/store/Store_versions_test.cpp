// Versions of the program on one heat folder: the original program's heats and earlier versions' records,
// which carry no check of this version, with what people leave beside them; earlier versions' journals; and
// a later version's files, which this one never writes over or ends. Each program is a real process.
#include "Shared_heat.h"

#include <fcntl.h>

namespace {

enum class Unchecked { original, earlier };

// The heat's record with its text as it is, as the original program (no stamp) or an earlier version
// ("KDS1": a check of the stamp alone) writes it.
void Without_Check(const std::string& heat, Unchecked kind) {
    kd3::Header_Bytes record = Record_Of(heat);
    std::fill_n(record.begin() + kd3::Stamp_Offset, kd3::Stamp_Length, uint8_t{0});
    if (kind == Unchecked::earlier) record = Earlier_Stamped(record, {77, 3, 3000});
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
            const std::string heat = Shared_Heat(0755, 0644, 0);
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

// Files that can be no journal of any version (shorter than a header record), and files under names no version
// gives a journal of a record without a check, beside such a record never refuse an opening or a store,
// whoever owns them and whatever their mode. Two accounts' files under the names earlier versions gave that
// the other cannot read refuse that account's opening with a way out, never each other's for good: the owner
// of the file lets the other read it, or opens the heat, which ends its own leftover.
TEST_F(Shared_heat, files_beside_a_record_without_a_check_never_refuse_it_for_good) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777, 0666, Owner);
    const auto stores = [&](uid_t account, int16_t lane, int32_t value) {
        return Exit_Code(Account(account, [&] {
            cls_VideoFile_handler store;
            store.File_name(heat);
            store.Open_RGB_File();
            return store.File_open() && Stores(store, lane, value) && Test_dialogs::Instance().Shown_Prompts().empty() ? 0 : 1;
        }));
    };
    ASSERT_EQ(stores(Owner, 1, 62010), 0);
    Without_Check(heat, Unchecked::original);
    const pid_t planter = Account(Other, [&] {
        const std::vector<uint8_t> junk(40000, 'j');
        std::ofstream(heat + "-journal") << "junk!";
        if (chmod((heat + "-journal").c_str(), 0600) != 0) return 1;
        std::ofstream(heat + "-journal-x1y2z3abc4d5e") << std::string(junk.begin(), junk.end());
        return chmod((heat + "-journal-x1y2z3abc4d5e").c_str(), 0600) == 0 ? 0 : 2;
    });
    ASSERT_EQ(Exit_Code(planter), 0);
    EXPECT_EQ(stores(Owner, 2, 61230), 0);
    Without_Check(heat, Unchecked::original);
    // Each account's leftover of an earlier version's size under its user id's journal name, which the other
    // may not read.
    for (const uid_t account : {Owner, Other}) {
        const std::string name = heat + "-journal-" + std::to_string(account);
        const pid_t leaves = Account(account, [&] {
            std::ofstream(name) << std::string(40000, 'j');
            return chmod(name.c_str(), 0600) == 0 ? 0 : 1;
        });
        ASSERT_EQ(Exit_Code(leaves), 0);
    }
    // The other account's opening cannot tell what the owner's file holds, and says what lets it open.
    const pid_t refused = Account(Other, [&] {
        Test_dialogs::Instance().Answer(ui::vbOK);
        if (Lanes_Read(heat).first != -1) return 1;
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        return told.size() == 1 && told[0].find(" cannot be read here (") != std::string::npos &&
                       told[0].find(fs::Account_Name(Owner) + " may let this account read it, or open the heat as " +
                                    fs::Account_Name(Owner) + ".") != std::string::npos
                   ? 0
                   : 2;
    });
    EXPECT_EQ(Exit_Code(refused), 0);
    // The owner opens it, its own leftover goes, and then the other account opens it and stores too.
    EXPECT_EQ(stores(Owner, 3, 60000), 0);
    EXPECT_FALSE(std::filesystem::exists(heat + "-journal-" + std::to_string(Owner)));
    EXPECT_EQ(stores(Other, 4, 59000), 0);
    cls_VideoFile_handler reader;
    reader.File_name(heat);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Heat_result(1, 1), 62010);
    EXPECT_EQ(reader.Heat_result(1, 2), 61230);
    EXPECT_EQ(reader.Heat_result(1, 3), 60000);
    EXPECT_EQ(reader.Heat_result(1, 4), 59000);
    reader.Close_File();
    children.clear();
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// A later version of the program stamps its records and names its journals with the same letters and a later
// number. This version reads such a heat as its file holds it, with one plain message, and never writes over
// it, records a segment into it, or ends, removes or replaces a journal of that version, not even to make
// room for a rewrite on a full disk or for a new heat of the name.
TEST_F(Shared_heat, a_later_versions_files_are_never_written_over_or_ended) {
    const std::vector<uint8_t> heat_bytes = File_Bytes(path);
    const kd3::Header_Bytes whole = Record_Of(path);
    kd3::Header_Bytes later_stamped = whole;
    std::copy_n("KDS3", 4, later_stamped.begin() + kd3::Stamp_Offset);
    std::vector<uint8_t> later_journal{'K', 'D', 'J', '5'};
    later_journal.resize(70000, 'l');
    struct Case {
        const char* what;
        kd3::Header_Bytes record;
        bool journal;  // a journal of the later version lies beside it
        bool opens;    // torn beyond what this version can read: refused
    } cases[] = {
        {"a record the later version stamped", later_stamped, false, true},
        {"a journal of the later version beside a record without a check", whole, true, true},
        {"a journal of the later version beside a record of this version that fails its check", whole, true, false},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        kd3::Header_Bytes record = c.record;
        if (!c.opens) record[100] ^= 1;
        else if (c.journal) std::fill_n(record.begin() + kd3::Stamp_Offset, kd3::Stamp_Length, uint8_t{0});
        Put_Record(path, record);
        const std::string journal = path + "-journal";
        if (c.journal) Write_File(journal, later_journal);
        const std::vector<uint8_t> before = File_Bytes(path);
        Test_dialogs::Instance().Answer(ui::vbOK);
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
        const std::string told = Test_dialogs::Instance().Shown_Prompts()[0];
        EXPECT_NE(told.find(c.opens ? "was written by a later version of the program (" : "is of a later version of the program"),
                  std::string::npos)
            << told;
        EXPECT_EQ(store.File_open(), c.opens);
        if (c.opens) {
            EXPECT_TRUE(store.Read_only());
            EXPECT_EQ(store.Num_Frames(), 10);
            // A result is refused as for any heat opened for reading, and so is a new file's journal room.
            Module_Vantorel::Is_Compiled = false;
            store.Heat_result(1, 1, 62010);
            EXPECT_THROW(store.Write_KD3_header(), VbError);
            store.Close_File();
        }
        EXPECT_EQ(File_Bytes(path), before);
        if (c.journal) {
            EXPECT_EQ(File_Bytes(journal), later_journal);
        }
        Test_dialogs::Instance().Reset();
        // A new heat of the name ends the journals an older heat of the name left, but not a later version's.
        if (c.journal) {
            std::filesystem::remove(path);
            cls_VideoFile_handler maker;
            Make_Heat_File(maker, path, W, H, N);
            EXPECT_EQ(File_Bytes(journal), later_journal);
            std::filesystem::remove(journal);
        }
        Write_File(path, heat_bytes);
    }
    // On a full disk a rewrite removes every journal of the heat before it writes in place: never a later
    // version's, so it is refused plainly.
    Write_File(path + "-journal", later_journal);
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
    EXPECT_EQ(File_Bytes(path + "-journal"), later_journal);
    EXPECT_EQ(Record_Of(path), whole);
    EXPECT_TRUE(reports.empty());
}

// Two journals an earlier version left beside its record, both spent: the older another account's, which the
// owner may not remove in a folder with the sticky bit, the newer the owner's. That version puts back the
// newest journal it finds over a record it cannot read the check of, so this version never ends the newer
// while the older stays: the owner's first store keeps both and says so once, plainly, naming each, its owner,
// what an earlier version would do with it and who may delete it. Every acknowledged result reads back.
TEST_F(Shared_heat, an_earlier_versions_newer_journal_is_never_ended_while_an_older_one_stays) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777, 0666, Owner);
    const kd3::Header_Bytes text = Record_Of(heat);
    const auto stamped = [&](uint64_t sequence) {
        kd3::Header_Bytes record = text;
        std::fill_n(record.begin() + kd3::Stamp_Offset, kd3::Stamp_Length, uint8_t{0});
        return Earlier_Stamped(record, {77, sequence, sequence * 1000});
    };
    const kd3::Header_Bytes k0 = stamped(1), k1 = stamped(2), k2 = stamped(3);
    Put_Record(heat, k2);
    const std::string older = heat + "-journal-older0older", newer = heat + "-journal-newer1newer";
    for (const auto& [account, journal, kept, written, sequence] :
         {std::tuple{Other, older, k0, k1, uint64_t{2}}, std::tuple{Owner, newer, k1, k2, uint64_t{3}}}) {
        const pid_t made = Account(account, [&] {
            std::vector<uint8_t> bytes = Earlier_Journal(kept, written, {77, sequence, sequence * 1000}, "shared.kd3");
            std::ofstream(journal, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
            return chmod(journal.c_str(), 0644) == 0 ? 0 : 1;
        });
        ASSERT_EQ(Exit_Code(made), 0);
    }
    const pid_t owner = Account(Owner, [&] {
        Test_dialogs::Instance().Answer(ui::vbOK);
        cls_VideoFile_handler store;
        store.File_name(heat);
        store.Open_RGB_File();
        if (!store.File_open() || !Test_dialogs::Instance().Shown_Prompts().empty()) return 1;
        if (!Stores(store, 2, 61230)) return 2;
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        if (told.size() != 1) return 3;
        for (const std::string& journal : {older, newer})
            if (told[0].find("The header journal " + journal) == std::string::npos) return 4;
        return told[0].find("an earlier version that opens the heat would put back the older header it keeps") != std::string::npos &&
                       told[0].find(" (it is kept while an older one stays)") != std::string::npos &&
                       told[0].find("its owner or an administrator may delete it") != std::string::npos
                   ? 0
                   : 5;
    });
    EXPECT_EQ(Exit_Code(owner), 0);
    EXPECT_TRUE(std::filesystem::exists(older));
    EXPECT_TRUE(std::filesystem::exists(newer));
    cls_VideoFile_handler reader;
    reader.File_name(heat);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Heat_result(1, 2), 61230);
    reader.Close_File();
    children.clear();
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}
