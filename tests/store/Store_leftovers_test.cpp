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
