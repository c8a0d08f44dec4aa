// The files beside a heat under its journals' names, where accounts, copies and hands reach them: a journal
// another account cannot read, files of an account that may not write the heat, earlier journals copied
// back, journals under whatever names remain, files in the way, a heat reached through a link, and a new
// heat beside an older heat's journal. Each account is a real process under its own user id.
#include "Checked_items.h"
#include "Shared_heat.h"
#include <limits>
#include <map>
#include <set>
#include <sstream>

namespace {

// The header record a store of `heat` with `change` made writes.
kd3::Header_Bytes Written_Record(const std::string& heat, const std::function<void(cls_VideoFile_handler&)>& change) {
    cls_VideoFile_handler store;
    store.File_name(heat);
    store.Open_RGB_File();
    change(store);
    const std::string text = vb::Utf8_To_Ansi(store.Header().XML_string());
    store.Close_File();
    return Rewritten(Record_Of(heat), text);
}

// Where in a rewrite of the heat with `change` made the cut falls two digits into lane 1's result.
int64_t Cut_Inside_Lane_1(const std::string& heat, const std::function<void(cls_VideoFile_handler&)>& change) {
    const kd3::Header_Bytes record = Written_Record(heat, change);
    const std::string text(record.begin(), record.end());
    return static_cast<int64_t>(text.find(">62010<")) + 3;
}

}  // namespace

// An account whose umask lets nobody else read its files stores in a heat every account may write, and its
// rewrite is cut inside a lane's result: its journal has the heat's permission bits, so the next account
// reads it and puts the header back. A journal that cannot be read (made unreadable by hand) puts nothing
// back and is never taken for spent: the opening refuses plainly, naming the journal, its owner and what
// lets the program read it, and shows none of the torn header, until its owner's program has put it back.
TEST_F(Shared_heat, a_journal_other_accounts_cannot_read_is_never_taken_for_one_cut_short) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    for (const mode_t folder_mode : {01777, 0777}) {
        for (const bool unreadable : {false, true}) {
            const bool sticky = folder_mode == 01777;
            SCOPED_TRACE(std::string(sticky ? "sticky folder" : "folder without the sticky bit") +
                         (unreadable ? ", journal made unreadable" : ""));
            const std::string heat = Shared_Heat(folder_mode);
            // The other account stores, then its next rewrite is cut two digits into lane 1's result.
            const pid_t other = Account(
                Other,
                [&] {
                    cls_VideoFile_handler store;
                    store.File_name(heat);
                    store.Open_RGB_File();
                    if (!Stores(store, 0, 5) || !Stores(store, 1, 62010)) return 1;
                    const int64_t cut = Cut_Inside_Lane_1(heat, [](cls_VideoFile_handler& s) { s.Heat_result(1, 0, 55); });
                    Binary_file::Set_Fault_Hook(Cut_Header_Write(heat, cut));
                    Stores(store, 0, 55);
                    return 2;
                },
                077);
            ASSERT_EQ(Exit_Code(other), 128 + SIGKILL);
            const std::vector<Header_journal::Found> left = Journals_Beside(heat);
            ASSERT_EQ(left.size(), 1u);
            const std::string journal = left[0].path;
            struct stat st {};
            ASSERT_EQ(stat(journal.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 07777, 0666u);
            if (unreadable) {
                ASSERT_EQ(chmod(journal.c_str(), 0600), 0);
            }
            const pid_t owner = Account(Owner, [&] {
                // The refusal, or the other account's journal that stays where only its owner may remove it.
                if (unreadable || sticky) Test_dialogs::Instance().Answer(ui::vbOK);
                cls_VideoFile_handler store;
                store.File_name(heat);
                store.Open_RGB_File();
                if (!unreadable) return store.Heat_result(1, 1) == 62010 && store.Heat_result(1, 0) % 50 == 5 ? 0 : 1;
                if (store.File_open()) return 2;
                const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
                if (told.size() != 1 || told[0].rfind("The header of the heat " + heat + " fails its check", 0) != 0 ||
                    told[0].find(" The header journal " + journal + Owned(Other) + " cannot be read here (") == std::string::npos ||
                    !told[0].ends_with("), so the program cannot tell whether it puts the header back: " +
                                       fs::Account_Name(Other) + " may let this account read it, or open the heat as " +
                                       fs::Account_Name(Other) + ". The heat is not opened."))
                    return 3;
                return 0;
            });
            EXPECT_EQ(Exit_Code(owner), 0);
            if (unreadable) {
                EXPECT_TRUE(std::filesystem::exists(journal));
                // Its owner's program reads it and puts the header back; then every account stores again.
                const pid_t again = Account(Other, [&] {
                    cls_VideoFile_handler store;
                    store.File_name(heat);
                    store.Open_RGB_File();
                    return store.Heat_result(1, 1) == 62010 && Stores(store, 2, 61230) ? 0 : 1;
                });
                EXPECT_EQ(Exit_Code(again), 0);
            }
            children.clear();
            cls_VideoFile_handler reader;
            reader.File_name(heat);
            reader.Open_RGB_File();
            EXPECT_EQ(reader.Heat_result(1, 1), 62010);
            EXPECT_EQ(reader.Heat_result(1, 2), unreadable ? 61230 : 0);
            EXPECT_EQ(reader.Num_Frames(), 10);
            reader.Close_File();
            // Spent once the header was put back: the next step that may remove it ends it.
            EXPECT_FALSE(Journal_Left(heat));
        }
    }
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// A journal its own owner cannot read (its mode set to 000 by hand): the owner's opening says how it gives
// itself back the right to read it, never to open the heat as itself, and once it may, the header goes back.
TEST_F(Shared_heat, a_journal_its_owner_cannot_read_says_how_the_owner_reads_it_again) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777, 0644, Owner);
    const std::string journal = Acknowledged_Then_Cut(Owner, heat);
    ASSERT_EQ(chmod(journal.c_str(), 0), 0);
    const pid_t refused = Account(Owner, [&] {
        Test_dialogs::Instance().Answer(ui::vbOK);
        if (Lanes_Read(heat).first != -1) return 1;
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        return told.size() == 1 &&
                       told[0].find("this account may give itself back the right to read it (chmod u+r " + journal + ").") !=
                           std::string::npos &&
                       told[0].find("open the heat as") == std::string::npos
                   ? 0
                   : 2;
    });
    EXPECT_EQ(Exit_Code(refused), 0);
    ASSERT_EQ(chmod(journal.c_str(), 0644), 0);
    const pid_t again = Account(Owner, [&] { return Lanes_Read(heat) == std::make_pair(5, 62010) ? 0 : 1; });
    EXPECT_EQ(Exit_Code(again), 0);
    children.clear();
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// In a shared folder with the sticky bit another account that may not write the owner's heat puts files
// under its journals' names after the owner's store was cut inside lane 1's result: a copy of the owner's
// own journal of that rewrite, and a journal it wrote over the same records with lane 1 = 99999. Neither is
// ever used: with the owner's journal beside them its header goes back and the operator is told once that
// such files are none; without it, the opening refuses plainly and shows nothing of the torn header, names
// each file once as one that is none of its journals, and no word of it offers either file, or a right on the
// heat for the account that made them, as a way out.
TEST_F(Shared_heat, a_journal_whose_owner_may_not_write_the_heat_is_never_used) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777, 0644, Owner);
    const std::string copy = heat + "-journal-copied0000000", planted = heat + "-journal-planted000000";
    const auto plant = [&](const std::string& own_journal) {
        struct stat heat_status {};
        EXPECT_EQ(stat(heat.c_str(), &heat_status), 0);
        // The forged journal: the owner's, with lane 1 = 99999 in the record it keeps.
        const std::vector<Header_journal::Found> beside = Journals_Beside(heat);
        ASSERT_TRUE(!beside.empty() && beside[0].kept);
        kd3::Header_Bytes forged = beside[0].kept->record;
        const kd3::Header_Bytes written = beside[0].kept->written;
        const std::string text(forged.begin(), forged.end());
        std::copy_n("99999", 5, forged.begin() + static_cast<ptrdiff_t>(text.find(">62010<") + 1));
        const pid_t other = Account(Other, [&] {
            std::filesystem::copy_file(own_journal, copy);
            std::filesystem::rename(Header_journal::Keep(Header_journal::Heat_Path(heat), heat_status, forged, written), planted);
            return 0;
        });
        EXPECT_EQ(Exit_Code(other), 0);
    };
    {
        SCOPED_TRACE("beside the owner's own journal");
        plant(Acknowledged_Then_Cut(Owner, heat));
        const pid_t reader = Account(Owner, [&] {
            Test_dialogs::Instance().Answer(ui::vbOK);
            cls_VideoFile_handler store;
            store.File_name(heat);
            store.Open_RGB_File();
            if (store.Heat_result(1, 1) != 62010 || !Stores(store, 2, 61230)) return 1;
            const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
            return told.size() == 1 && told[0].find("Files beside the heat have the names of its header journals but are "
                                                    "none") != std::string::npos
                       ? 0
                       : 2;
        });
        EXPECT_EQ(Exit_Code(reader), 0);
    }
    {
        SCOPED_TRACE("with the owner's own journal deleted by hand");
        std::filesystem::remove(copy);
        std::filesystem::remove(planted);
        const std::string own = Acknowledged_Then_Cut(Owner, heat);
        plant(own);
        std::filesystem::remove(own);
        const std::vector<uint8_t> torn = File_Bytes(heat);
        const pid_t reader = Account(Owner, [&] {
            Test_dialogs::Instance().Answer(ui::vbOK);
            cls_VideoFile_handler store;
            store.File_name(heat);
            store.Open_RGB_File();
            if (store.File_open()) return 1;
            const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
            return told.size() == 1 && Refused_For(heat, told[0]) && Told_As_None(told[0], copy) &&
                           Told_As_None(told[0], planted) && told[0].find(fs::Account_Name(Other)) == std::string::npos &&
                           told[0].find("Only a copy of the heat file made before that write holds its header.") != std::string::npos
                       ? 0
                       : 2;
        });
        EXPECT_EQ(Exit_Code(reader), 0);
        EXPECT_EQ(File_Bytes(heat), torn);
    }
    children.clear();
    EXPECT_TRUE(std::filesystem::exists(copy));
    EXPECT_TRUE(std::filesystem::exists(planted));
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// Journals of earlier rewrites of the heat put back beside it (a copy of the heat folder taken while results
// were stored and restored, journals copied back by hand, under their own names or an earlier build's):
// beside the whole record none is looked at, and beside a record torn by a later rewrite, whose journal is
// there too, only that rewrite's journal puts its header back, and only it ends. Every acknowledged result
// reads back.
TEST_F(Shared_heat, an_earlier_journal_put_back_beside_a_newer_record_never_rolls_it_back) {
    const std::string saved = Path("saved");
    std::filesystem::create_directory(saved);
    int copies = 0;
    Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
        if (op == Op::write && file == path && offset == 0)
            for (const Header_journal::Found& found : Journals_Beside(path))
                std::filesystem::copy_file(found.path, saved + "/" + std::to_string(++copies));
        return Fault{};
    });
    constexpr int16_t Lanes = 10;
    {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        for (int16_t lane = 0; lane < Lanes; ++lane) ASSERT_TRUE(Stores(store, lane, 60000 + 1010 * lane));
    }
    Binary_file::Set_Fault_Hook(nullptr);
    ASSERT_EQ(copies, Lanes);
    const auto every_result_reads_back = [&] {
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        ASSERT_TRUE(reader.File_open());
        for (int16_t lane = 0; lane < Lanes; ++lane) EXPECT_EQ(reader.Heat_result(1, lane), 60000 + 1010 * lane) << lane;
        EXPECT_EQ(reader.Heat_result(1, 11), 0);
        EXPECT_EQ(reader.Num_Frames(), 10);
    };
    for (int copy = 1; copy <= copies; ++copy) {
        for (const char* name : {"-journal-restored", "-journal"}) {
            SCOPED_TRACE(std::to_string(copy) + name);
            std::filesystem::copy_file(saved + "/" + std::to_string(copy), path + name);
            every_result_reads_back();
            std::filesystem::remove(path + name);
        }
    }
    {
        SCOPED_TRACE("every earlier journal beside a record torn by the next rewrite");
        const kd3::Header_Bytes next = Written_Record(path, [](cls_VideoFile_handler& s) { s.Heat_result(1, 11, 59000); });
        const std::string own = Tear(path, next, 4096 * 3);
        for (int copy = 1; copy <= copies; ++copy)
            std::filesystem::copy_file(saved + "/" + std::to_string(copy), path + (copy == 1 ? std::string("-journal")
                                                                                          : "-journal-restored" + std::to_string(copy)));
        every_result_reads_back();
        // The rewrite's own journal ends; the copies put back under names the program never gives stay as they are.
        EXPECT_FALSE(std::filesystem::exists(own));
        for (int copy = 1; copy <= copies; ++copy)
            EXPECT_EQ(File_Bytes(path + (copy == 1 ? std::string("-journal") : "-journal-restored" + std::to_string(copy))),
                      File_Bytes(saved + "/" + std::to_string(copy)));
    }
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    EXPECT_TRUE(reports.empty());
}

// Three accounts in a shared folder with the sticky bit: two are killed after their record writes, so that
// journals of both stay where the others may not remove them; the third stores; then one of the journals
// that stay is deleted by hand. No journal that stays, whichever is deleted, undoes a result, and none is
// told of: the header proves itself whole without them.
TEST_F(Shared_heat, with_three_accounts_no_journal_that_stays_undoes_a_result) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    for (const uid_t deleted : {Owner, Other}) {
        SCOPED_TRACE(deleted);
        const std::string heat = Shared_Heat(01777);
        // An account that stores `value` in `lane` and is killed after its record write, before its journal goes.
        const auto killed_after_its_write = [&](uid_t uid, int16_t lane, int32_t value) {
            Signal_pipe inside;
            const pid_t account = Account(uid, [&] {
                cls_VideoFile_handler store;
                store.File_name(heat);
                store.Open_RGB_File();
                bool wrote = false;
                Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
                    if (op == Op::remove && Journal_Being_Made(file, heat) && wrote) {
                        inside.Give();
                        pause();
                    }
                    wrote = wrote || (op == Op::write && file == heat && offset == 0);
                    return Fault{};
                });
                Stores(store, lane, value);
                return 1;
            });
            ASSERT_TRUE(inside.Take());
            kill(account, SIGKILL);
            EXPECT_EQ(Exit_Code(account), 128 + SIGKILL);
        };
        killed_after_its_write(Owner, 1, 62010);
        killed_after_its_write(Other, 2, 61230);
        ASSERT_EQ(Journals_Beside(heat).size(), 2u);
        const pid_t third = Account(Third, [&] {
            cls_VideoFile_handler store;
            store.File_name(heat);
            store.Open_RGB_File();
            return store.Heat_result(1, 1) == 62010 && store.Heat_result(1, 2) == 61230 && Stores(store, 3, 60000) &&
                           Stores(store, 4, 59000) && Test_dialogs::Instance().Shown_Prompts().empty()
                       ? 0
                       : 1;
        });
        ASSERT_EQ(Exit_Code(third), 0);
        for (const Header_journal::Found& found : Journals_Beside(heat))
            if (found.owner == deleted) std::filesystem::remove(found.path);
        for (const uid_t uid : {Owner, Other, Third}) {
            const pid_t reader = Account(uid, [&] {
                cls_VideoFile_handler store;
                store.File_name(heat);
                store.Open_RGB_File();
                return store.Heat_result(1, 1) == 62010 && store.Heat_result(1, 2) == 61230 &&
                               store.Heat_result(1, 3) == 60000 && store.Heat_result(1, 4) == 59000 &&
                               Test_dialogs::Instance().Shown_Prompts().empty()
                           ? 0
                           : 1;
            });
            EXPECT_EQ(Exit_Code(reader), 0) << uid;
        }
        children.clear();
    }
}

// A journal protecting a torn record is found under whatever name of the heat's journals remains (an
// earlier build's account journal "-journal-<user id>", a name of 13 letters the program never gives). Where
// the heat is read from it, the operator is told that it must stay; where it was put back, it is spent, but it
// stays as it is: the program removes nothing under a name it does not give. Neither offers it for deletion.
TEST_F(Shared_heat, every_journal_is_found_whatever_names_remain) {
    const kd3::Header_Bytes whole = Record_Of(path);
    cls_VideoFile_handler before;
    before.File_name(path);
    before.Open_RGB_File();
    const int32_t lane_1 = before.Heat_result(1, 1);
    before.Close_File();
    const kd3::Header_Bytes written = Written_Record(path, [](cls_VideoFile_handler& s) { s.Heat_result(1, 1, 6010); });
    for (const char* name : {"-journal-1002", "-journal-x7k2m9q4p1z8w", "-journal-restored"}) {
        for (const bool read_only : {true, false}) {
            SCOPED_TRACE(std::string(name) + (read_only ? ", read-only" : ""));
            std::filesystem::rename(Tear(path, written, 4096 * 2), path + name);
            const kd3::Header_Bytes torn = Record_Of(path);
            ASSERT_EQ(chmod(path.c_str(), read_only ? 0444 : 0644), 0);
            Test_dialogs::Instance().Reset();
            if (read_only) Test_dialogs::Instance().Answer(ui::vbOK);
            cls_VideoFile_handler reader;
            reader.File_name(path);
            reader.Open_RGB_File();
            ASSERT_TRUE(reader.File_open());
            EXPECT_EQ(reader.Heat_result(1, 1), lane_1);
            reader.Close_File();
            EXPECT_EQ(Record_Of(path), read_only ? torn : whole);
            EXPECT_TRUE(std::filesystem::exists(path + name));
            if (read_only) {
                ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
                const std::string told = Test_dialogs::Instance().Shown_Prompts()[0];
                EXPECT_NE(told.find("is read from its journal " + path + name + Owned(geteuid()) + ", which must stay"),
                          std::string::npos)
                    << told;
                EXPECT_EQ(told.find("deleted"), std::string::npos) << told;
                ASSERT_EQ(chmod(path.c_str(), 0644), 0);
                cls_VideoFile_handler restorer;
                restorer.File_name(path);
                restorer.Open_RGB_File();
            }
            ASSERT_EQ(Record_Of(path), whole);
            ASSERT_EQ(Journals_Beside(path).size(), 1u);
            EXPECT_EQ(Journals_Beside(path)[0].path, path + name);
            std::filesystem::remove(path + name);
        }
    }
}

// Files another account puts under names a journal of the heat might have (a link to a private file of the
// owner, another account's regular files, a FIFO, a folder, a second name of another heat, and 300 of
// another account's files more) are never written, read through, waited for or taken for journals, in a
// folder with the sticky bit and in one without. Beside the whole header none is looked at; a rewrite cut
// inside its record (after its text, before its stamp) is put back from the owner's journal; the operator is told once that such files are
// none, however many come; the event log names each once, and no step names more than twenty.
TEST_F(Shared_heat, files_in_the_way_of_journals_are_never_written_followed_or_waited_for) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    for (const mode_t folder_mode : {01777, 0777}) {
        SCOPED_TRACE(folder_mode == 01777 ? "sticky folder" : "folder without the sticky bit");
        const std::string heat = Shared_Heat(folder_mode, 0600, Owner);
        const std::string folder = fs::Folder_Of(heat), other_heat = folder + "/other.kd3";
        std::filesystem::copy_file(heat, other_heat);
        ASSERT_EQ(chown(other_heat.c_str(), Owner, Owner), 0);
        const std::string secret = Account_Log(Owner) + "-private";
        { std::ofstream(secret) << "the owner's own"; }
        ASSERT_EQ(chown(secret.c_str(), Owner, Owner), 0);
        ASSERT_EQ(chmod(secret.c_str(), 0600), 0);
        const std::vector<uint8_t> other_bytes = File_Bytes(other_heat);
        // A second name of the other heat, made where the kernel's protection of hard links would refuse it
        // to the other account.
        ASSERT_EQ(link(other_heat.c_str(), (heat + "-journal-secondname").c_str()), 0);
        const pid_t other = Account(Other, [&] {
            if (symlink(secret.c_str(), (heat + "-journal").c_str()) != 0) return 1;
            std::ofstream(heat + "-journal-" + std::to_string(Owner)) << "junk";
            if (mkfifo((heat + "-journal-fifo").c_str(), 0666) != 0) return 2;
            std::filesystem::create_directory(heat + "-journal-folder");
            for (int n = 0; n < 300; ++n) std::ofstream(heat + "-journal-junk" + std::to_string(n)) << "junk";
            return 0;
        });
        ASSERT_EQ(Exit_Code(other), 0);
        const auto names_beside = [&] {
            std::set<std::string> names;
            for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename().string());
            return names;
        };
        std::set<std::string> expected = names_beside();
        expected.insert("shared.kd3-journal-junk300");
        // The owner stores, and is killed inside its next record write; every opening ends in time.
        const pid_t owner = Account(Owner, [&] {
            alarm(60);
            cls_VideoFile_handler store;
            store.File_name(heat);
            store.Open_RGB_File();
            if (!Stores(store, 1, 62010) || !Test_dialogs::Instance().Shown_Prompts().empty()) return 1;
            // The journal made, as its folder is synced: the heat's owner and permission bits.
            bool checked = false;
            Binary_file::Set_Fault_Hook(Cut_Header_Write(heat, kd3::Stamp_Offset, [&](Op op, const std::string& file, int64_t, int64_t) {
                if (op == Op::sync && file == folder && !checked) {
                    for (const Header_journal::Found& found : Journals_Beside(heat)) {
                        struct stat st {};
                        if (found.kind == Header_journal::Kind::journal && lstat(found.path.c_str(), &st) == 0)
                            checked = S_ISREG(st.st_mode) && st.st_uid == Owner && (st.st_mode & 07777) == 0600;
                    }
                    if (!checked) _exit(3);
                }
                return Fault{};
            }));
            Stores(store, 1, 99999);
            return 4;
        });
        EXPECT_EQ(Exit_Code(owner), 128 + SIGKILL);
        // One program opens the heat twice, each time torn by a rewrite cut inside its record; the second time
        // one more such file of the other account lies beside it.
        Signal_pipe torn_again, planted;
        const pid_t again = Account(Owner, [&] {
            alarm(60);
            Test_dialogs::Instance().Answer(ui::vbOK);  // told once in the program's run
            cls_VideoFile_handler store;
            store.File_name(heat);
            for (int tear = 1;; ++tear) {
                store.Open_RGB_File();
                if (store.Heat_result(1, 1) != 62010) return 10 + tear;
                store.Close_File();
                if (tear == 2) break;
                const pid_t cutter = fork();
                if (cutter == 0) {
                    Binary_file::Set_Fault_Hook(Cut_Header_Write(heat, kd3::Stamp_Offset));
                    store.Open_RGB_File();
                    Stores(store, 1, 99999);
                    _exit(1);
                }
                waitpid(cutter, nullptr, 0);
                torn_again.Give();
                if (!planted.Take()) return 3;
            }
            const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
            return told.size() == 1 && told[0].find("Files beside the heat have the names of its header journals but are "
                                                    "none") != std::string::npos
                       ? 0
                       : 2;
        });
        ASSERT_TRUE(torn_again.Take());
        const pid_t one_more = Account(Other, [&] {
            std::ofstream(heat + "-journal-junk300") << "junk";
            return 0;
        });
        EXPECT_EQ(Exit_Code(one_more), 0);
        planted.Give();
        EXPECT_EQ(Exit_Code(again), 0);
        children.clear();
        const std::set<std::string> after = names_beside();
        for (const std::string& name : after) EXPECT_TRUE(expected.count(name)) << "made: " << name;
        for (const std::string& name : expected) EXPECT_TRUE(after.count(name)) << "gone: " << name;
        EXPECT_EQ(File_Bytes(secret), std::vector<uint8_t>({'t', 'h', 'e', ' ', 'o', 'w', 'n', 'e', 'r', '\'', 's', ' ', 'o', 'w', 'n'}));
        EXPECT_EQ(File_Bytes(other_heat), other_bytes);
        // The event log names each such file once in the program's run, and no step names more than twenty.
        const std::vector<uint8_t> log = File_Bytes(Account_Log(Owner) + "/Vantorel_eventlog.txt");
        std::istringstream lines(std::string(log.begin(), log.end()));
        std::map<std::string, int> named;
        int steps = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.find(heat) == std::string::npos) continue;  // the other folder's
            if (const size_t at = line.find("never used: "); at != std::string::npos) ++named[line.substr(at)];
            if (line.find(" more files beside " + heat + " have the names of its header journals") != std::string::npos) ++steps;
        }
        EXPECT_EQ(steps, 2);
        EXPECT_EQ(named.size(), 2 * 20u);
        for (const auto& [file, times] : named) EXPECT_EQ(times, 1) << file;
        std::filesystem::remove_all(folder);
    }
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// A journal is read and written by whoever may read and write the heat and by nobody else: made by root,
// it is the heat owner's, with the heat's permission bits whatever the umask.
TEST_F(Shared_heat, a_journal_has_the_heats_owner_and_permission_bits) {
    if (geteuid() != 0) GTEST_SKIP() << "another owner needs the tests to run as root";
    const mode_t mask = umask(077);
    for (const mode_t mode : {0600, 0640, 0660, 0666}) {
        SCOPED_TRACE(mode);
        ASSERT_EQ(chown(path.c_str(), Owner, Owner), 0);
        ASSERT_EQ(chmod(path.c_str(), mode), 0);
        struct stat made {};
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
            if (op == Op::write && file == path && offset == 0)
                for (const Header_journal::Found& found : Journals_Beside(path)) lstat(found.path.c_str(), &made);
            return Fault{};
        });
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        EXPECT_TRUE(Stores(store, 1, static_cast<int32_t>(60000 + mode)));
        Binary_file::Set_Fault_Hook(nullptr);
        EXPECT_EQ(made.st_uid, Owner);
        EXPECT_EQ(made.st_gid, Owner);
        EXPECT_EQ(made.st_mode & 07777, mode);
    }
    umask(mask);
}

// A journal is made only under a name no file has, never through a link and never over another file, whether
// made unnamed or under a name of its own first: a name of the heat's that is taken (a link to a private file,
// another's regular file, a folder) is passed over for the next, and where every name is taken the journal
// takes a fresh one, noted in the account's data folder first. Whatever holds those names stays as it was.
TEST_F(Shared_heat, a_journal_is_made_exclusively_and_never_through_a_link) {
    const std::string secret = Path("private");
    { std::ofstream(secret) << "private"; }
    const kd3::Header_Bytes record = Record_Of(path);
    const uint64_t number = kd3::Next_Stamp(record, kd3::Get_Stamp(record), 0).heat;
    const std::string heat = Header_journal::Heat_Path(path);
    for (const bool unnamed : {true, false}) {
        for (const bool every_name : {false, true}) {
            SCOPED_TRACE(std::string(unnamed ? "made unnamed" : "made under a name of its own") +
                         (every_name ? ", every name taken" : ""));
            std::vector<std::string> taken = Header_journal::Names_Of(heat, number);
            if (every_name) {
                const std::vector<std::string> making = Header_journal::Making_Names_Of(heat, number);
                taken.insert(taken.end(), making.begin(), making.end());
            } else {
                taken.pop_back();
            }
            for (size_t n = 0; n < taken.size(); ++n) {
                if (n % 3 == 0) ASSERT_EQ(symlink(secret.c_str(), taken[n].c_str()), 0);
                if (n % 3 == 1) std::ofstream(taken[n]) << "another's";
                if (n % 3 == 2) std::filesystem::create_directory(taken[n]);
            }
            std::string made;
            Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
                if (op == Op::make_unnamed) return unnamed ? Fault{} : Fault{0, EOPNOTSUPP};
                if (op == Op::write && file == path && offset == 0)
                    for (const Header_journal::Found& found : Journals_Beside(path))
                        if (found.kind == Header_journal::Kind::journal) made = found.path;
                return Fault{};
            });
            cls_VideoFile_handler store;
            store.File_name(path);
            store.Open_RGB_File();
            EXPECT_TRUE(Stores(store, 1, 62010 + every_name + 2 * unnamed));
            Binary_file::Set_Fault_Hook(nullptr);
            if (every_name) {
                EXPECT_EQ(std::count(taken.begin(), taken.end(), made), 0) << made;
                EXPECT_EQ(Header_journal::Own_Names(heat, number).back(), made);
            } else {
                EXPECT_EQ(made, Header_journal::Names_Of(heat, number).back());
            }
            for (size_t n = 0; n < taken.size(); ++n) {
                if (n % 3 == 0) EXPECT_TRUE(std::filesystem::is_symlink(taken[n]));
                if (n % 3 == 1) EXPECT_EQ(File_Bytes(taken[n]), std::vector<uint8_t>({'a', 'n', 'o', 't', 'h', 'e', 'r', '\'', 's'}));
                if (n % 3 == 2) EXPECT_TRUE(std::filesystem::is_directory(taken[n]));
                std::filesystem::remove(taken[n]);
            }
            EXPECT_FALSE(std::filesystem::exists(made));
        }
    }
    EXPECT_EQ(File_Bytes(secret), std::vector<uint8_t>({'p', 'r', 'i', 'v', 'a', 't', 'e'}));
    EXPECT_TRUE(reports.empty());
}

// One heat under two names (a link "current.kd3" to the heat file): its journals are named after the heat
// file, so a rewrite cut short through one name is put back through the other, and a result stored through
// one is not undone by an opening through the other.
TEST_F(Shared_heat, a_heat_reached_through_a_link_keeps_one_set_of_journals) {
    const std::string link = Path("current.kd3");
    ASSERT_EQ(symlink(path.c_str(), link.c_str()), 0);
    for (const bool cut_through_link : {true, false}) {
        SCOPED_TRACE(cut_through_link ? "cut through the link" : "cut through the heat's name");
        const std::string cut_name = cut_through_link ? link : path, other_name = cut_through_link ? path : link;
        {
            cls_VideoFile_handler store;
            store.File_name(cut_name);
            store.Open_RGB_File();
            ASSERT_TRUE(Stores(store, 0, 5) && Stores(store, 1, 62010));
        }
        const int64_t cut = Cut_Inside_Lane_1(path, [](cls_VideoFile_handler& s) { s.Heat_result(1, 0, 55); });
        const pid_t writer = Cut_Writer(cut_name, cut, [](cls_VideoFile_handler& store) { store.Heat_result(1, 0, 55); });
        ASSERT_EQ(Exit_Code(writer), 128 + SIGKILL);
        children.clear();
        cls_VideoFile_handler reader;
        reader.File_name(other_name);
        reader.Open_RGB_File();
        EXPECT_EQ(reader.Heat_result(1, 1), 62010);
        EXPECT_TRUE(Stores(reader, 2, 61230));
        reader.Close_File();
        cls_VideoFile_handler again;
        again.File_name(cut_name);
        again.Open_RGB_File();
        EXPECT_EQ(again.Heat_result(1, 2), 61230);
        again.Close_File();
        EXPECT_TRUE(Journals_Beside(path).empty());
        EXPECT_TRUE(std::filesystem::is_symlink(link));
    }
    EXPECT_TRUE(reports.empty());
}

// A new heat under the name of a deleted heat whose journal another account keeps in a shared folder is
// made as any other (no "File error!"), and that journal never speaks for it: not for the new heat, whose
// header proves itself, and not for a file of the name left empty, which stays no heat at all.
TEST_F(Shared_heat, a_new_heat_beside_an_older_heats_journal_never_takes_it) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777);
    const pid_t other = Account(Other, [&] {
        cls_VideoFile_handler store;
        store.File_name(heat);
        store.Open_RGB_File();
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            if (op == Op::remove && Journal_Being_Made(file, heat)) _exit(0);
            return Fault{};
        });
        Stores(store, 1, 62010);
        return 1;
    });
    ASSERT_EQ(Exit_Code(other), 0);
    ASSERT_EQ(Journals_Beside(heat).size(), 1u);
    const std::string old_journal = Journals_Beside(heat)[0].path;
    std::filesystem::remove(heat);
    // The owner's files are every account's to write, so that the old journal's owner may write them too.
    // A file of the name, left empty (a program killed as it made it): no heat, whatever journal lies beside it.
    const pid_t empty = Account(
        Owner,
        [&] {
            { std::ofstream{heat}; }
            Test_dialogs::Instance().Answer(ui::vbOK);
            cls_VideoFile_handler store;
            store.File_name(heat);
            store.Open_RGB_File();
            const bool refused = !store.File_open() && Test_dialogs::Instance().Shown_Prompts() ==
                                                           std::vector<std::string>{"Not a valid vantOrel file!"};
            const bool untouched = File_Bytes(heat).empty();
            std::filesystem::remove(heat);
            return refused && untouched ? 0 : 1;
        },
        0);
    EXPECT_EQ(Exit_Code(empty), 0);
    const pid_t owner = Account(
        Owner,
        [&] {
            cls_VideoFile_handler store;
            store.File_name(heat);
            if (!store.Create_New_File() || store.File_num() == 0) return 1;
            store.Cropped_X(W);
            store.Cropped_Y(H);
            store.Create_KD3_header();
            store.File_name(heat);
            store.Open_RGB_File();
            store.Set_JPG_Maxsize(N);
            store.Write_KD3_header();
            store.Close_File();
            cls_VideoFile_handler reader;
            reader.File_name(heat);
            reader.Open_RGB_File();
            if (!reader.File_open() || reader.Num_Frames() != 0 || reader.Heat_result(1, 1) != 0) return 2;
            return Test_dialogs::Instance().Shown_Prompts().empty() ? 0 : 3;
        },
        0);
    EXPECT_EQ(Exit_Code(owner), 0);
    children.clear();
    EXPECT_TRUE(std::filesystem::exists(old_journal));
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// A journal that fails its check (a byte of it changed since it was made: lane 1's result reads 62710)
// is no journal, whatever it holds: beside the header its rewrite tore it puts nothing back, and the opening
// refuses plainly.
TEST_F(Shared_heat, a_journal_that_fails_its_check_is_dropped_and_never_put_back) {
    {
        cls_VideoFile_handler editor;
        editor.File_name(path);
        editor.Open_RGB_File();
        editor.Heat_result(1, 1, 62010);
        ASSERT_TRUE(editor.Write_XML_Header());
    }
    const std::string journal =
        Tear(path, Written_Record(path, [](cls_VideoFile_handler& s) { s.Heat_result(1, 0, 5); }), 4096 * 7);
    const std::vector<uint8_t> torn = File_Bytes(path);
    std::vector<uint8_t> bytes = File_Bytes(journal);
    bytes[std::string(bytes.begin(), bytes.end()).find(">62010<") + 3] = '7';
    {
        std::ofstream out(journal, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Test_dialogs::Instance().Answer(ui::vbOK);
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_FALSE(reader.File_open());
    EXPECT_EQ(First(Test_dialogs::Instance().Shown_Prompts()).rfind("The header of the heat " + path + " fails its check", 0), 0u);
    EXPECT_EQ(File_Bytes(path), torn);
    EXPECT_TRUE(reports.empty());
}

// A rewrite's journal is whole and durable before it has its name, and reaches the disk with its folder
// before the record is written over, made unnamed or, where the file system makes no unnamed files (O_TMPFILE
// refused with EOPNOTSUPP, as on some shares), under a name of its own: a power cut never leaves a named journal
// that is not whole, and one after the record's first pages always finds the journal.
TEST_F(Shared_heat, a_journal_and_its_folder_reach_the_disk_before_the_record_is_written) {
    const std::string folder = fs::Folder_Of(Header_journal::Heat_Path(path));
    for (const bool unnamed : {true, false}) {
        SCOPED_TRACE(unnamed ? "made unnamed" : "made under a name of its own");
        std::vector<std::string> steps;
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
            if (op == Op::make_unnamed) return unnamed ? Fault{} : Fault{0, EOPNOTSUPP};
            if (Journal_Being_Made(file, path) && op == Op::write && (steps.empty() || steps.back() != "journal written"))
                steps.push_back("journal written");
            if (Journal_Being_Made(file, path) && op == Op::sync) steps.push_back("journal synced");
            if (Journal_Being_Made(file, path) && (op == Op::link || op == Op::rename)) steps.push_back("journal named");
            if (op == Op::sync && file == folder) steps.push_back("folder synced");
            if (op == Op::write && file == path && offset == 0) steps.push_back("record written");
            return Fault{};
        });
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        for (const int32_t value : {62010, 61230}) {
            store.Heat_result(1, 1, value + unnamed);
            EXPECT_TRUE(store.Write_XML_Header());
        }
        Binary_file::Set_Fault_Hook(nullptr);
        const std::vector<std::string> rewrite{"journal written", "journal synced", "journal named", "folder synced",
                                               "record written"};
        std::vector<std::string> both = rewrite;
        both.insert(both.end(), rewrite.begin(), rewrite.end());
        EXPECT_EQ(steps, both);
        EXPECT_TRUE(Journals_Beside(path).empty());
    }
}

// A rewrite torn by an I/O error that could not put the record back leaves its journal, which keeps the
// last whole header. While the record is torn, a store for which no journal can be made (a full disk) is
// refused plainly: written without one, a cut would leave a torn record and no journal to put it back.
TEST_F(Shared_heat, a_torn_header_with_no_journal_possible_refuses_the_store_and_keeps_its_journal) {
    const pid_t child = fork();
    if (child == 0) {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        store.Heat_result(1, 1, 62010);
        if (!store.Write_XML_Header()) _exit(1);
        int header_writes = 0;
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
            // Torn after its first page, and the old record cannot be put back.
            if (op == Op::write && file == path && offset == 0) return ++header_writes == 1 ? Fault{4096, EIO} : Fault{0, EIO};
            return Fault{};
        });
        store.Heat_result(1, 2, 61230);
        if (Error_Of([&] { store.Write_KD3_header(); }) == 0 || !Journal_Left(path)) _exit(2);
        // No room for a journal; a write of the record would be cut after its first page.
        Binary_file::Set_Fault_Hook(Cut_Header_Write(path, 4096, [&](Op op, const std::string& file, int64_t, int64_t) {
            return op == Op::write && Journal_Being_Made(file, path) ? Fault{0, ENOSPC} : Fault{};
        }));
        Test_dialogs::Instance().Answer(ui::vbOK);
        store.Heat_result(1, 3, 60000);
        if (store.Write_XML_Header()) _exit(3);
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        _exit(told.size() == 1 && told[0] == "The header of the heat " + path +
                                                 " was left damaged by a write that failed and no new header journal can "
                                                 "be made beside it (Disk full); nothing is stored in it. Open the heat again."
                  ? 0
                  : 4);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    ASSERT_TRUE(reader.File_open());
    EXPECT_EQ(reader.Heat_result(1, 1), 62010);
    EXPECT_EQ(reader.Heat_result(1, 3), 0);
    EXPECT_EQ(reader.Num_Frames(), 10);
    reader.Close_File();
    EXPECT_FALSE(Journal_Left(path));
}

// A journal whose rewrite wrote the heat's header, left by a program killed before it removed it, with a second
// name (a backup made with links), on a file system that refuses locks, so no opening ends it: while no journal
// can be made (a full disk), the store rewrites the header in place only once that journal's name beside the heat
// is gone, since a cut would let it put the header before it back. The backup's name stays.
TEST_F(Shared_heat, a_linked_journal_that_wrote_the_header_goes_before_a_rewrite_without_a_journal) {
    const auto no_locks = [&](Op op, const std::string& file) { return op == Op::lock && file == path; };
    const pid_t child = fork();
    if (child == 0) {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        store.Heat_result(1, 1, 62010);
        if (!store.Write_XML_Header()) _exit(1);
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            if (op == Op::remove && Journal_Being_Made(file, path)) _exit(0);
            return Fault{};
        });
        store.Heat_result(1, 2, 61230);
        store.Write_XML_Header();
        _exit(2);
    }
    ASSERT_EQ(Exit_Code(child), 0);
    ASSERT_EQ(Journals_Beside(path).size(), 1u);
    const std::string journal = Journals_Beside(path)[0].path;
    const std::string backup = fs::Folder_Of(path) + "/backup";
    std::filesystem::create_directory(backup);
    ASSERT_EQ(::link(journal.c_str(), (backup + "/journal").c_str()), 0);

    Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
        return no_locks(op, file) ? Fault{0, ENOLCK} : Fault{};
    });
    Test_dialogs::Instance().Answer(ui::vbOK);  // the folder keeps no locks
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    ASSERT_EQ(store.Heat_result(1, 2), 61230);
    ASSERT_TRUE(std::filesystem::exists(journal));
    Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
        if (no_locks(op, file)) return Fault{0, ENOLCK};
        return op == Op::write && Journal_Being_Made(file, path) ? Fault{0, ENOSPC} : Fault{};
    });
    Test_dialogs::Instance().Answer(ui::vbOK);  // the rewrite is not protected
    store.Heat_result(1, 3, 60000);
    EXPECT_TRUE(store.Write_XML_Header());
    Binary_file::Set_Fault_Hook(nullptr);
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_TRUE(std::filesystem::exists(backup + "/journal"));
    EXPECT_NE(Log_Text().find("A header journal of " + path + " is removed before its header is rewritten in place: " + journal),
              std::string::npos);
    store.Close_File();
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Heat_result(1, 2), 61230);
    EXPECT_EQ(reader.Heat_result(1, 3), 60000);
}

// A record stamped with the largest sequence there is: the next rewrite's stamp keeps that sequence, never
// wrapping to 0, and the result it stores stays.
TEST_F(Shared_heat, a_sequence_stops_at_its_largest_value) {
    kd3::Header_Bytes record = Record_Of(path);
    kd3::Rewrite_Stamp stamp = *kd3::Get_Stamp(record);
    stamp.sequence = std::numeric_limits<uint64_t>::max();
    ASSERT_TRUE(kd3::Put_Stamp(record, stamp));
    Put_Record(path, record);
    {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        store.Heat_result(1, 1, 62010);
        EXPECT_TRUE(store.Write_XML_Header());
    }
    record = Record_Of(path);
    ASSERT_TRUE(kd3::Get_Stamp(record));
    EXPECT_EQ(kd3::Get_Stamp(record)->sequence, std::numeric_limits<uint64_t>::max());
    EXPECT_EQ(kd3::Get_Stamp(record)->heat, stamp.heat);
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Heat_result(1, 1), 62010);
}

// A folder whose files cannot be listed (its account may make files there but not read the folder): a journal
// made there can neither be made durable with its folder nor ever be found again, so none stays. Every
// result is stored, and the operator is told once.
TEST_F(Shared_heat, a_folder_that_cannot_be_listed_takes_no_journal_it_could_not_find) {
    if (geteuid() != 0) GTEST_SKIP() << "a user id of its own needs the tests to run as root";
    const std::string heat = Shared_Heat(0333);
    const pid_t owner = Account(Owner, [&] {
        Test_dialogs::Instance().Answer(ui::vbOK);
        cls_VideoFile_handler store;
        store.File_name(heat);
        store.Open_RGB_File();
        if (!Stores(store, 1, 62010) || !Stores(store, 2, 61230)) return 1;
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        return told.size() == 1 && told[0].rfind("The header journal cannot be made in the folder ", 0) == 0 ? 0 : 2;
    });
    EXPECT_EQ(Exit_Code(owner), 0);
    children.clear();
    ASSERT_EQ(chmod(fs::Folder_Of(heat).c_str(), 0777), 0);
    EXPECT_TRUE(Journals_Beside(heat).empty());
    cls_VideoFile_handler reader;
    reader.File_name(heat);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Heat_result(1, 1), 62010);
    EXPECT_EQ(reader.Heat_result(1, 2), 61230);
}

// A store cut inside lane 1's result leaves the heat torn and its journal beside it; the heat is renamed by hand
// and a new heat is recorded under its old name. Whatever the new heat goes through (its results stored, a store
// of it cut and put back at its next opening, a store on a full disk that rewrites its header in place), the
// older heat's journal stays as it was: the renamed heat then opens with its acknowledged values and stores again.
TEST_F(Shared_heat, a_renamed_torn_heat_keeps_its_journal_whatever_a_new_heat_of_its_name_goes_through) {
    const int64_t cut = Acknowledge_Then_Cut_Position(path);
    ASSERT_EQ(Exit_Code(Cut_Writer(path, cut, [](cls_VideoFile_handler& store) { store.Heat_result(1, 0, 55); })), 128 + SIGKILL);
    children.clear();
    ASSERT_EQ(Journals_Beside(path).size(), 1u);
    const std::string journal = Journals_Beside(path)[0].path;
    const std::vector<uint8_t> kept = File_Bytes(journal);
    const std::string renamed = Path("renamed.kd3");
    std::filesystem::rename(path, renamed);
    const auto still_kept = [&](const char* step) { EXPECT_EQ(File_Bytes(journal), kept) << step; };
    {
        cls_VideoFile_handler maker;
        Make_Heat_File(maker, path, W, H, N);
        Append_Segment(maker, path, 1, 10, W, H);
    }
    still_kept("the new heat recorded");
    {
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        EXPECT_TRUE(Stores(store, 1, 61230));
    }
    still_kept("a result stored in the new heat");
    const pid_t writer = Cut_Writer(path, 4096, [](cls_VideoFile_handler& store) {
        store.Header().File_comment1(std::string(6000, 'r'));  // the tear falls inside it
    });
    ASSERT_EQ(Exit_Code(writer), 128 + SIGKILL);
    children.clear();
    EXPECT_EQ(Lanes_Read(path).second, 61230);
    still_kept("a store of the new heat cut and put back");
    {
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            return op == Op::open_for_writing && Journal_Being_Made(file, path) ? Fault{0, ENOSPC} : Fault{};
        });
        Test_dialogs::Instance().Answer(ui::vbOK);  // the rewrite there is not protected
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        EXPECT_TRUE(Stores(store, 2, 60000));
        Binary_file::Set_Fault_Hook(nullptr);
    }
    still_kept("a store of the new heat on a full disk");
    const pid_t reader = Program([&] {
        cls_VideoFile_handler store;
        store.File_name(renamed);
        store.Open_RGB_File();
        return store.Heat_result(1, 0) == 5 && store.Heat_result(1, 1) == 62010 && Stores(store, 3, 59000) ? 0 : 1;
    });
    EXPECT_EQ(Exit_Code(reader), 0);
    children.clear();
    cls_VideoFile_handler store;
    store.File_name(renamed);
    store.Open_RGB_File();
    EXPECT_EQ(store.Heat_result(1, 3), 59000);
    EXPECT_TRUE(reports.empty());
}

// The owner's copies of a journal of the heat under names the program never gives ("-journal-backup1",
// "-journal-copy", a tag of 32 letters, one of 13 letters the heat never gives) may be read, but are never
// removed or changed: not beside a torn header that the copied journal puts back, not beside a whole one, not by
// a store on a full disk that removes the heat's own journals first, not by a new heat of the name. The copied
// journal, under a name the program gives, ends wherever it is spent.
TEST_F(Shared_heat, copies_of_a_journal_under_names_the_program_never_gives_are_never_removed) {
    const std::vector<uint8_t> heat_bytes = File_Bytes(path);
    const std::vector<std::string> copies = {path + "-journal-backup1", path + "-journal-copy",
                                             path + "-journal-" + std::string(32, 'c'), path + "-journal-copiedbyhand1"};
    enum class Step { torn_put_back, whole_opened, full_disk, new_heat };
    for (const Step step : {Step::torn_put_back, Step::whole_opened, Step::full_disk, Step::new_heat}) {
        SCOPED_TRACE(static_cast<int>(step));
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(heat_bytes.data()), static_cast<std::streamsize>(heat_bytes.size()));
        const kd3::Header_Bytes whole = Record_Of(path);
        const kd3::Header_Bytes next = Rewritten(whole, Text_Of(whole) + " ");
        const std::string journal = step == Step::torn_put_back ? Tear(path, next, 4096 * 3) : Leave_Journal(path, whole, next);
        for (const std::string& copy : copies) std::filesystem::copy_file(journal, copy);
        const std::vector<uint8_t> bytes = File_Bytes(journal);
        if (step == Step::new_heat) {
            std::filesystem::remove(path);
            cls_VideoFile_handler maker;
            Make_Heat_File(maker, path, W, H, N);
        } else {
            if (step == Step::full_disk) {
                Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
                    return op == Op::open_for_writing && Journal_Being_Made(file, path) ? Fault{0, ENOSPC} : Fault{};
                });
                Test_dialogs::Instance().Answer(ui::vbOK);  // the rewrite there is not protected, told once in a run
            }
            cls_VideoFile_handler store;
            store.File_name(path);
            store.Open_RGB_File();
            ASSERT_TRUE(store.File_open());
            EXPECT_EQ(Record_Of(path), whole);
            EXPECT_TRUE(Stores(store, 1, 62010));
            Binary_file::Set_Fault_Hook(nullptr);
            EXPECT_FALSE(std::filesystem::exists(journal));
        }
        for (const std::string& copy : copies) {
            EXPECT_EQ(File_Bytes(copy), bytes) << copy;
            std::filesystem::remove(copy);
        }
        std::filesystem::remove(journal);
    }
    EXPECT_TRUE(reports.empty());
}

// A heat whose header fails its check and whose journal is gone is refused, and the refusal, all the operator
// is told, names once each file under its journals' names that is none of its journals (a file of another
// content, a folder, a symbolic link, a file of a later version's magic too short to be its journal), three
// at most and how many more, while the event log says what each is.
TEST_F(Shared_heat, a_torn_heat_refused_names_the_files_under_its_journal_names_it_did_not_use) {
    const kd3::Header_Bytes whole = Record_Of(path);
    std::filesystem::remove(Tear(path, Rewritten(whole, Text_Of(whole) + " "), 4096 * 3));
    const std::vector<std::string> names = Names_Beside(path);
    std::ofstream(names[0]) << "another content";
    std::filesystem::create_directory(names[1]);
    ASSERT_EQ(symlink(Path("elsewhere").c_str(), names[2].c_str()), 0);
    std::ofstream(names[3]) << "KDJ5";
    std::ofstream(path + "-journal-copy") << "a copy of something";
    Test_dialogs::Instance().Answer(ui::vbOK);
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_FALSE(reader.File_open());
    ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
    const std::string told = Test_dialogs::Instance().Shown_Prompts()[0];
    EXPECT_TRUE(Refused_For(path, told)) << told;
    size_t named = 0;
    for (const std::string& file : {names[0], names[1], names[2], names[3], path + "-journal-copy"})
        named += Told_As_None(told, file);
    EXPECT_EQ(named, 3u) << told;
    EXPECT_NE(told.find(" and 2 more; the event log says what each is. The heat is not opened."), std::string::npos) << told;
    const std::string log = Log_Text();
    for (const std::string& file : {names[0], names[1], names[2], names[3], path + "-journal-copy"})
        EXPECT_NE(log.find("never used: " + file), std::string::npos) << file;
    EXPECT_TRUE(reports.empty());
}
