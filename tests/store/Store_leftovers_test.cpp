// What rewrites cut short leave beside a heat, and what else lies there: a journal whose rewrite never
// wrote its record (a kill, a failed write) is found by the heat's next step from the record alone and ends;
// nothing that is not provably this program's journal is ever removed; and another account's files decide
// only what that account may. Each program is a real process.
#include "Shared_heat.h"

#include <array>
#include <map>
#include <sstream>

namespace {

// How many lines of the event log at `log` tell of a header journal of `heat` removed.
int Removals_Logged(const std::string& log, const std::string& heat) {
    const std::vector<uint8_t> bytes = File_Bytes(log);
    std::istringstream lines(std::string(bytes.begin(), bytes.end()));
    int removed = 0;
    for (std::string line; std::getline(lines, line);)
        if (line.find("A header journal of " + heat + " is removed (") != std::string::npos) ++removed;
    return removed;
}

void Write_File(const std::string& path, const std::string& bytes, mode_t mode = 0644) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    ASSERT_EQ(chmod(path.c_str(), mode), 0);
}

// The files of the account `uid` beside the heat under the names of its journals.
size_t Files_Of(const std::string& heat, uid_t uid) {
    size_t files = 0;
    for (const Header_journal::Found& found : Journals_Beside(heat)) files += found.owner == uid;
    return files;
}

// A store of `value` into lane `lane` as the program of `body`'s account is killed after its record write
// (`after`) or as it begins it, its journal left beside the heat.
std::function<int()> Killed_Store(const std::string& heat, int16_t lane, int32_t value, bool after) {
    return [heat, lane, value, after] {
        bool wrote = false;
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
            const bool record = op == Op::write && file == heat && offset == 0;
            if ((!after && record) || (after && wrote && op == Op::remove && Journal_Being_Made(file, heat))) raise(SIGKILL);
            wrote = wrote || record;
            return Fault{};
        });
        cls_VideoFile_handler store;
        store.File_name(heat);
        store.Open_RGB_File();
        Stores(store, lane, value);
        return 1;
    };
}

}  // namespace

// Five programs storing in the heat in turn are each cut inside their rewrite the same way: killed after the
// journal is made and before the record is written, or their record's write and its put-back failing, or
// killed after the record's write. Then one program stores as usual. However many were cut, at most one
// journal lies beside the heat at any time, none once the ordinary store is done, each one that went is one
// line in the event log, and the heat holds what was acknowledged.
TEST_F(Shared_heat, rewrites_cut_short_leave_one_journal_at_most_and_none_after_a_store) {
    enum class How { killed_before_the_write, the_write_fails, killed_after_the_write };
    const std::vector<uint8_t> heat_bytes = File_Bytes(path);
    const std::string log = Test_folder() + "/Vantorel_eventlog.txt";
    for (const How how : {How::killed_before_the_write, How::the_write_fails, How::killed_after_the_write}) {
        SCOPED_TRACE(static_cast<int>(how));
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(heat_bytes.data()), static_cast<std::streamsize>(heat_bytes.size()));
        const int removed_before = Removals_Logged(log, path);
        std::string acknowledged = Stored_Comment();
        for (int cut = 1; cut <= 5; ++cut) {
            const std::string comment = "cut " + std::to_string(cut);
            if (how == How::the_write_fails) {
                const pid_t writer = Program([&] {
                    Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
                        return op == Op::write && file == path ? Fault{0, EIO} : Fault{};
                    });
                    cls_VideoFile_handler store;
                    store.File_name(path);
                    store.Open_RGB_File();
                    store.Header().File_comment1(comment);
                    return Error_Of([&] { store.Write_KD3_header(); }) == vb::Err_Path_File_Access ? 0 : 1;
                });
                EXPECT_EQ(Exit_Code(writer), 0);
                children.clear();
            } else {
                Kill_Writer(comment, how == How::killed_before_the_write ? Cut::before_the_write : Cut::after_the_write);
                if (how == How::killed_after_the_write) acknowledged = comment;
            }
            EXPECT_EQ(Journals_Beside(path).size(), 1u) << cut;
        }
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        EXPECT_EQ(store.Header().File_comment1(), acknowledged);
        store.Header().File_comment1("stored as usual");
        EXPECT_TRUE(store.Write_XML_Header());
        store.Close_File();
        EXPECT_TRUE(Journals_Beside(path).empty());
        EXPECT_EQ(Removals_Logged(log, path) - removed_before, 5);
        EXPECT_EQ(Stored_Comment(), "stored as usual");
    }
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    EXPECT_TRUE(reports.empty());
}

// Where the folder keeps no locks, a journal of the record the heat holds may be another program's rewrite in
// progress: it stays while that record does, and the next store, once it has written its own record, ends it.
TEST_F(Shared_heat, without_locks_a_journal_of_a_rewrite_cut_short_ends_once_the_heat_is_rewritten) {
    Kill_Writer("never stored", Cut::before_the_write, ENOLCK);
    Kill_Writer("never stored either", Cut::before_the_write, ENOLCK);
    ASSERT_EQ(Journals_Beside(path).size(), 2u);
    const pid_t store = Program([&] {
        Test_dialogs::Instance().Answer(ui::vbOK);  // the folder keeps no locks
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            return op == Op::lock && file == path ? Fault{0, ENOLCK} : Fault{};
        });
        cls_VideoFile_handler writer;
        writer.File_name(path);
        writer.Open_RGB_File();
        writer.Header().File_comment1("stored without the lock");
        return writer.Write_XML_Header() ? 0 : 1;
    });
    EXPECT_EQ(Exit_Code(store), 0);
    children.clear();
    EXPECT_TRUE(Journals_Beside(path).empty());
    EXPECT_EQ(Stored_Comment(), "stored without the lock");
}

// Under every name a step of the heat looks at, and under names earlier versions gave their journals, lie
// files of every kind: short ones, zeros of a journal's length, an earlier version's journal, a later
// version's, and this program's own, whole and cut short. Beside a header that proves itself whole and
// beside one without a check, an opening and a store remove this program's own journals alone, each with a
// line in the event log, and leave every other file as it was.
TEST_F(Shared_heat, only_this_programs_journals_are_removed_each_with_a_line_in_the_event_log) {
    const std::string log = Test_folder() + "/Vantorel_eventlog.txt";
    for (const bool checked : {true, false}) {
        SCOPED_TRACE(checked ? "beside a header that proves itself whole" : "beside a header without a check");
        kd3::Header_Bytes record = Record_Of(path);
        if (!checked) {
            std::fill_n(record.begin() + kd3::Stamp_Offset, kd3::Stamp_Length, uint8_t{0});
            Put_Record(path, record);
        }
        const std::vector<std::string> names = Names_Beside(path);
        // This program's own: a journal of a rewrite of the record that never wrote, and one cut short.
        const kd3::Header_Bytes next = Rewritten(record, Text_Of(record) + " ");
        const std::string whole_own = Leave_Journal(path, record, next);
        const std::string cut_own = names[names.size() - 3];
        {
            std::vector<uint8_t> bytes = File_Bytes(whole_own);
            bytes.resize(40000);
            std::ofstream(cut_own, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 40000);
        }
        std::vector<std::string> others;
        const std::array<std::string, 4> contents = {"junk!", std::string(static_cast<size_t>(Header_journal::Journal_Size), '\0'),
                                                     "KDJ3" + std::string(40000, 'e'), "KDJ5" + std::string(70000, 'l')};
        size_t n = 0;
        for (const std::string& name : names)
            if (name != whole_own && name != cut_own) others.push_back(name);
        for (const std::string& ending : {std::string("-journal"), "-journal-" + std::to_string(geteuid()), std::string("-journal-0")})
            others.push_back(path + ending);
        std::map<std::string, std::vector<uint8_t>> before;
        for (const std::string& other : others) {
            if (std::filesystem::exists(other)) continue;
            Write_File(other, contents[n++ % contents.size()]);
            before[other] = File_Bytes(other);
        }
        const int removed_before = Removals_Logged(log, path);
        cls_VideoFile_handler store;
        store.File_name(path);
        store.Open_RGB_File();
        ASSERT_TRUE(store.File_open());
        EXPECT_FALSE(std::filesystem::exists(whole_own));
        EXPECT_FALSE(std::filesystem::exists(cut_own));
        EXPECT_TRUE(Stores(store, 1, 62010));
        store.Close_File();
        EXPECT_EQ(Removals_Logged(log, path) - removed_before, 2);
        for (const auto& [file, bytes] : before) EXPECT_EQ(File_Bytes(file), bytes) << file;
        for (const auto& [file, bytes] : before) std::filesystem::remove(file);
    }
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    EXPECT_TRUE(reports.empty());
}

// In a shared folder with the sticky bit, another account that may not write the owner's heat puts a later
// version's journal under every name the heat's journals may have. The owner's store is cut inside lane 1's
// result: the owner's opening puts the acknowledged header back, and every store after it goes on. The
// other account's files make nothing read-only and refuse nothing, and stay as they are.
TEST_F(Shared_heat, another_accounts_later_version_journal_never_makes_the_heat_read_only) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777, 0644, Owner);
    const std::string later = "KDJ5" + std::string(70000, 'l');
    const pid_t other = Account(Other, [&] {
        std::vector<std::string> names = Names_Beside(heat);
        names.push_back(heat + "-journal-later");
        for (const std::string& name : names) {
            std::ofstream(name) << later;
            if (chmod(name.c_str(), 0644) != 0) return 1;
        }
        return 0;
    });
    ASSERT_EQ(Exit_Code(other), 0);
    const std::string journal = Acknowledged_Then_Cut(Owner, heat);
    const pid_t owner = Account(Owner, [&] {
        Test_dialogs::Instance().Answer(ui::vbOK);  // files beside the heat that are none of its journals
        cls_VideoFile_handler store;
        store.File_name(heat);
        store.Open_RGB_File();
        if (!store.File_open() || store.Read_only() || store.Heat_result(1, 1) != 62010) return 1;
        if (!Stores(store, 2, 61230) || !Stores(store, 3, 60000)) return 2;
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        return told.size() == 1 && told[0].find("later version") == std::string::npos ? 0 : 3;
    });
    EXPECT_EQ(Exit_Code(owner), 0);
    children.clear();
    EXPECT_FALSE(std::filesystem::exists(journal));
    for (const auto& entry : std::filesystem::directory_iterator(fs::Folder_Of(heat)))
        if (entry.path() != heat) EXPECT_EQ(File_Bytes(entry.path()), std::vector<uint8_t>(later.begin(), later.end())) << entry.path();
    cls_VideoFile_handler reader;
    reader.File_name(heat);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Heat_result(1, 2), 61230);
    EXPECT_EQ(reader.Heat_result(1, 3), 60000);
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// In a shared folder with the sticky bit, where neither account may remove the other's files, each account's
// store is killed in turn after its record write while the other stores as often as it likes. Each account's
// leftover ends at that account's next step on the heat: an opening, or a store from a window that had the
// heat open before the leftover was made (refused, for the other account stored since). So at most one file of
// each account lies beside the heat, none of an account's own once its step is done, and each that went is a
// line in that account's event log.
TEST_F(Shared_heat, each_accounts_leftover_ends_at_its_next_step_whatever_other_accounts_stored) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    for (const bool by_store : {false, true}) {
        SCOPED_TRACE(by_store ? "its next step a store" : "its next step an opening");
        const std::string heat = Shared_Heat(01777, 0666, Owner);
        int32_t value = 60000;
        for (int round = 0; round < 2; ++round) {
            for (const uid_t killed : {Owner, Other}) {
                const uid_t other = killed == Owner ? Other : Owner;
                const int removed = Removals_Logged(Account_Log(killed) + "/Vantorel_eventlog.txt", heat);
                // A window of the killed account's that has the heat open from before the kill.
                Signal_pipe opened, go;
                const pid_t window = by_store ? Account(killed, [&] {
                    Test_dialogs::Instance().Answer(ui::vbOK);  // the refusal: the other account stored since
                    cls_VideoFile_handler store;
                    store.File_name(heat);
                    store.Open_RGB_File();
                    opened.Give();
                    if (!go.Take()) return 2;
                    return Stores(store, 9, 1) ? 3 : 0;
                })
                                              : 0;
                if (by_store) ASSERT_TRUE(opened.Take());
                EXPECT_EQ(Exit_Code(Account(killed, Killed_Store(heat, 1, ++value, true))), 128 + SIGKILL);
                for (int store = 0; store < 3; ++store) {
                    const int16_t lane = static_cast<int16_t>(2 + store);
                    const int32_t stored = ++value;
                    const pid_t stores = Account(other, [&] {
                        cls_VideoFile_handler writer;
                        writer.File_name(heat);
                        writer.Open_RGB_File();
                        return Stores(writer, lane, stored) ? 0 : 1;
                    });
                    EXPECT_EQ(Exit_Code(stores), 0);
                    EXPECT_EQ(Files_Of(heat, killed), 1u);
                    EXPECT_LE(Files_Of(heat, other), 1u);
                }
                if (by_store) {
                    go.Give();
                    EXPECT_EQ(Exit_Code(window), 0);
                } else {
                    EXPECT_EQ(Exit_Code(Account(killed, [&] { return Lanes_Read(heat).second == value - 3 ? 0 : 1; })), 0);
                }
                children.clear();
                EXPECT_EQ(Files_Of(heat, killed), 0u);
                EXPECT_EQ(Removals_Logged(Account_Log(killed) + "/Vantorel_eventlog.txt", heat) - removed, 1);
            }
        }
    }
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// In a shared folder with the sticky bit another account puts files under every name the heat gives its
// journals. The owner's journals then take fresh names, noted first in the owner's own data folder, and a store
// of the owner's killed before or after its record write, or as its journal is about to get its name, leaves
// nothing the owner's next opening does not end, each removal logged; once nothing noted is left the note goes.
// The other account's files stay as they are, and every acknowledged result reads back.
TEST_F(Shared_heat, an_accounts_journal_under_a_fresh_name_is_found_by_its_next_step) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777, 0666, Owner);
    const std::vector<std::string> names = Names_Beside(heat);
    ASSERT_EQ(names.size(), Header_journal::Given_Names);
    const pid_t plants = Account(Other, [&] {
        for (const std::string& name : names) {
            std::ofstream(name) << "planted";
            if (chmod(name.c_str(), 0644) != 0) return 1;
        }
        return 0;
    });
    ASSERT_EQ(Exit_Code(plants), 0);
    const std::string log = Account_Log(Owner) + "/Vantorel_eventlog.txt", notes = Account_Log(Owner) + "/Vantorel_journal_names";
    enum class Kill { before_the_write, after_the_write, before_its_name };
    int32_t value = 60000, acknowledged = 0;
    for (int round = 0; round < 2; ++round) {
        for (const Kill kill : {Kill::before_the_write, Kill::after_the_write, Kill::before_its_name}) {
            SCOPED_TRACE(static_cast<int>(kill));
            const int removed = Removals_Logged(log, heat);
            ++value;
            const pid_t killed = Account(Owner, kill != Kill::before_its_name ? Killed_Store(heat, 1, value, kill == Kill::after_the_write) : [&] {
                // Its fresh name noted, the journal is killed before it has it.
                Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
                    if (op == Op::link && std::find(names.begin(), names.end(), file) == names.end()) raise(SIGKILL);
                    return Fault{};
                });
                cls_VideoFile_handler store;
                store.File_name(heat);
                store.Open_RGB_File();
                Stores(store, 1, value);
                return 1;
            });
            EXPECT_EQ(Exit_Code(killed), 128 + SIGKILL);
            if (kill == Kill::after_the_write) acknowledged = value;
            const size_t left = kill == Kill::before_its_name ? 0u : 1u;
            EXPECT_EQ(Files_Of(heat, Owner), left);
            EXPECT_TRUE(std::filesystem::exists(notes));
            EXPECT_EQ(Exit_Code(Account(Owner, [&] { return Lanes_Read(heat).second == acknowledged ? 0 : 1; })), 0);
            children.clear();
            EXPECT_EQ(Files_Of(heat, Owner), 0u);
            EXPECT_EQ(Removals_Logged(log, heat) - removed, static_cast<int>(left));
            EXPECT_TRUE(std::filesystem::is_empty(notes));
        }
    }
    for (const std::string& name : names) EXPECT_EQ(File_Bytes(name), std::vector<uint8_t>({'p', 'l', 'a', 'n', 't', 'e', 'd'}));
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// A program killed at each step of making its journal, where the file system makes unnamed files and where it
// does not (O_TMPFILE refused with EOPNOTSUPP, as on some shares): before the journal has its name nothing of
// it lies under a name its journals take, where it is made unnamed nothing at all; what lies beside the heat
// (a file made and never filled, one filled in part, a whole one under the name it was made under, or the
// named journal) is the program's own by its name and is ended by the heat's next opening, each with a line in
// the event log. The heat holds what was acknowledged.
TEST_F(Shared_heat, a_program_killed_while_it_makes_its_journal_leaves_nothing_its_next_step_does_not_end) {
    const std::string folder = fs::Folder_Of(Header_journal::Heat_Path(path));
    const std::string log = Test_folder() + "/Vantorel_eventlog.txt";
    const std::string acknowledged = Stored_Comment();
    enum class Step { made, part_written, written, given_its_name, named };
    for (const bool unnamed : {true, false}) {
        for (const Step step : {Step::made, Step::part_written, Step::written, Step::given_its_name, Step::named}) {
            SCOPED_TRACE(std::string(unnamed ? "unnamed" : "made under a name of its own") + ", step " +
                         std::to_string(static_cast<int>(step)));
            const pid_t writer = Program([&] {
                int writes = 0;
                Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
                    if (op == Op::make_unnamed) return unnamed ? Fault{} : Fault{0, EOPNOTSUPP};
                    const bool journal = Journal_Being_Made(file, path);
                    if (op == Op::write && journal && (step == Step::made || (step == Step::part_written && writes++ > 0)))
                        raise(SIGKILL);
                    if (op == Op::write && journal && step == Step::part_written) return Fault{2, 0};
                    if ((op == Op::sync && journal && step == Step::written) ||
                        ((op == Op::link || op == Op::rename) && journal && step == Step::given_its_name) ||
                        (op == Op::sync && file == folder && step == Step::named))
                        raise(SIGKILL);
                    return Fault{};
                });
                cls_VideoFile_handler store;
                store.File_name(path);
                store.Open_RGB_File();
                store.Header().File_comment1("never stored");
                store.Write_KD3_header();
                return 1;
            });
            EXPECT_EQ(Exit_Code(writer), 128 + SIGKILL);
            children.clear();
            const size_t left = unnamed && step != Step::named ? 0 : 1;
            EXPECT_EQ(Journals_Beside(path).size(), left);
            const int removed = Removals_Logged(log, path);
            EXPECT_EQ(Stored_Comment(), acknowledged);
            EXPECT_TRUE(Journals_Beside(path).empty());
            EXPECT_EQ(Removals_Logged(log, path) - removed, static_cast<int>(left));
        }
    }
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    EXPECT_TRUE(reports.empty());
}

// A journal whose removal failed (a rewrite of it was cut, its header put back, and the removal refused once)
// is remembered and removed at the program's next step on the heat, with its line in the event log as every
// removal has.
TEST_F(Shared_heat, a_journal_whose_removal_failed_is_removed_later_with_its_line_in_the_event_log) {
    const std::string log = Test_folder() + "/Vantorel_eventlog.txt";
    const kd3::Header_Bytes whole = Record_Of(path);
    const std::string journal = Tear(path, Rewritten(whole, Text_Of(whole) + "  "), 4096 * 3);
    int removals = 0;
    Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
        return op == Op::remove && file == journal && removals++ == 0 ? Fault{0, EACCES} : Fault{};
    });
    Test_dialogs::Instance().Answer(ui::vbOK);  // the journal that cannot be removed
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    ASSERT_EQ(Record_Of(path), whole);
    ASSERT_TRUE(std::filesystem::exists(journal));
    ASSERT_EQ(Removals_Logged(log, path), 0);
    store.Close_File();
    store.Open_RGB_File();
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(Removals_Logged(log, path), 1);
    EXPECT_NE(Log_Text().find("is removed (its rewrite was undone, or the header it tells of is whole again): " + journal),
              std::string::npos);
    EXPECT_TRUE(reports.empty());
}

// A file of this program's magic cut short (a journal's first 40000 bytes) under a name the heat gives its
// journals ends beside a whole header and beside a torn one put back, where it has that name alone; with a
// second name (a backup's hard link) it is never removed: its content is not the program's to vouch for, and
// beside the torn header the operator is told once that it is none of the heat's journals.
TEST_F(Shared_heat, a_journal_cut_short_with_a_second_name_is_never_removed) {
    const std::string backup = Path("backup");
    std::filesystem::create_directory(backup);
    const kd3::Header_Bytes whole = Record_Of(path);
    const kd3::Header_Bytes next = Rewritten(whole, Text_Of(whole) + " ");
    for (const bool torn : {false, true}) {
        for (const bool second_name : {false, true}) {
            SCOPED_TRACE(std::string(torn ? "beside a torn header" : "beside a whole header") +
                         (second_name ? ", with a second name" : ", with one name"));
            // The second of the heat's names: its journals take the first.
            const std::string cut = Names_Beside(path)[1];
            std::vector<uint8_t> bytes = File_Bytes(Leave_Journal(path, whole, next));
            std::filesystem::remove(Names_Beside(path)[0]);
            bytes.resize(40000);
            std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 40000);
            if (second_name) ASSERT_EQ(link(cut.c_str(), (backup + "/cut").c_str()), 0);
            if (torn) Tear(path, next, 4096 * 3);
            // Beside a header put back the operator hears once that a file that is none of its journals stays.
            if (torn && second_name) Test_dialogs::Instance().Answer(ui::vbOK);
            cls_VideoFile_handler store;
            store.File_name(path);
            store.Open_RGB_File();
            ASSERT_TRUE(store.File_open());
            store.Close_File();
            EXPECT_EQ(Record_Of(path), whole);
            EXPECT_EQ(std::filesystem::exists(cut), second_name);
            if (second_name) EXPECT_EQ(File_Bytes(cut), bytes);
            std::filesystem::remove(cut);
            std::filesystem::remove(backup + "/cut");
            EXPECT_TRUE(Journals_Beside(path).empty());
        }
    }
    EXPECT_TRUE(reports.empty());
}

// What rewrites left beside the heat that its opening did not end (it read the heat without the lock, which
// the file system refused then), and what a program killed after the opening left, ends with the next store
// under the lock, each removal logged.
TEST_F(Shared_heat, a_store_ends_what_rewrites_left_that_its_opening_did_not) {
    const std::string log = Test_folder() + "/Vantorel_eventlog.txt";
    for (const bool left_before : {true, false}) {
        SCOPED_TRACE(left_before ? "left before an opening without the lock" : "left after the opening");
        if (left_before) Kill_Writer("never stored", Cut::before_the_write);
        const int removed = Removals_Logged(log, path);
        cls_VideoFile_handler store;
        store.File_name(path);
        if (left_before) {
            Test_dialogs::Instance().Answer(ui::vbOK);  // the folder keeps no locks
            Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
                return op == Op::lock && file == path ? Fault{0, ENOLCK} : Fault{};
            });
        }
        store.Open_RGB_File();
        Binary_file::Set_Fault_Hook(nullptr);
        if (!left_before) Kill_Writer("never stored either", Cut::before_the_write);
        ASSERT_EQ(Journals_Beside(path).size(), 1u);
        store.Header().File_comment1(left_before ? "stored after the leftover" : "stored after the other program");
        EXPECT_TRUE(store.Write_XML_Header());
        store.Close_File();
        EXPECT_TRUE(Journals_Beside(path).empty());
        EXPECT_EQ(Removals_Logged(log, path) - removed, 1);
    }
    EXPECT_TRUE(reports.empty());
}
