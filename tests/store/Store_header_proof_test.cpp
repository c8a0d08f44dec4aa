// A header record proves by itself whether it is whole, so what people and tools do to the files around a
// heat after a rewrite was cut short (a hard-link backup, a second name, a change of mode or owner, a copy
// keeping times, a build that writes no check sharing the folder, files left by hand, another program's
// lock) never makes the program show a value nobody stored, nor refuse a whole header. Each account is a
// real process under its own user id.
#include "Shared_heat.h"
#include <atomic>
#include <set>
#include <cstdlib>
#include <thread>
#include <fcntl.h>
#include <sys/wait.h>

// After the cut, the live journal gets a second name: a hard-link copy of the folder (as snapshot tools
// make), or another account linking it beside the heat. A whole journal of an account that may write the
// heat puts the header back whatever its link count: the acknowledged 62010 reads back, never 622010.
TEST_F(Shared_heat, a_journal_with_a_second_name_still_puts_the_header_back) {
    struct Case {
        const char* what;
        std::function<void(const std::string& journal)> second_name;
    } cases[] = {
        {"a hard-link copy of the folder",
         [&](const std::string&) { ASSERT_EQ(std::system(("cp -al " + Test_folder() + " " + Test_folder() + "-backup").c_str()), 0); }},
        {"another account links it beside the heat",
         [&](const std::string& journal) { ASSERT_EQ(link(journal.c_str(), (path + "-journal-linked").c_str()), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const int64_t cut = Acknowledge_Then_Cut_Position(path);
        ASSERT_EQ(Exit_Code(Cut_Writer(path, cut, [](cls_VideoFile_handler& s) { s.Heat_result(1, 0, 55); })), 128 + SIGKILL);
        children.clear();
        ASSERT_EQ(Journals_Beside(path).size(), 1u);
        const std::string journal = Journals_Beside(path)[0].path;
        c.second_name(journal);
        struct stat st {};
        ASSERT_EQ(stat(journal.c_str(), &st), 0);
        ASSERT_EQ(st.st_nlink, 2u);
        EXPECT_EQ(Lanes_Read(path), std::make_pair(5, 62010));
        EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
        std::filesystem::remove(path + "-journal-linked");
    }
    std::filesystem::remove_all(Test_folder() + "-backup");
    EXPECT_TRUE(reports.empty());
}

// One heat under two hard-link names: a store through one name is cut, and the heat is opened through the
// other. In the same folder its journal is found under the first name's journal names and puts the header
// back; from another folder, where no journal lies, the opening refuses plainly and says why. A store
// through the second name then goes on the whole header.
TEST_F(Shared_heat, a_heat_under_two_hard_link_names_finds_its_journal_or_says_where_it_lies) {
    const std::string beside = Path("second-name.kd3");
    const std::string elsewhere_folder = Path("elsewhere");
    std::filesystem::create_directory(elsewhere_folder);
    const std::string elsewhere = elsewhere_folder + "/third-name.kd3";
    ASSERT_EQ(link(path.c_str(), beside.c_str()), 0);
    ASSERT_EQ(link(path.c_str(), elsewhere.c_str()), 0);
    const int64_t cut = Acknowledge_Then_Cut_Position(path);
    ASSERT_EQ(Exit_Code(Cut_Writer(path, cut, [](cls_VideoFile_handler& s) { s.Heat_result(1, 0, 55); })), 128 + SIGKILL);
    children.clear();
    const std::vector<uint8_t> torn = File_Bytes(path);

    Test_dialogs::Instance().Answer(ui::vbOK);
    EXPECT_EQ(Lanes_Read(elsewhere), std::make_pair(-1, -1));
    ASSERT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
    const std::string told = Test_dialogs::Instance().Shown_Prompts()[0];
    EXPECT_TRUE(Refused_For(elsewhere, told)) << told;
    EXPECT_NE(told.find("The heat file has 3 names: open the heat under the name its results were stored under"),
              std::string::npos)
        << told;
    EXPECT_EQ(File_Bytes(path), torn);

    EXPECT_EQ(Lanes_Read(beside), std::make_pair(5, 62010));
    cls_VideoFile_handler store;
    store.File_name(beside);
    store.Open_RGB_File();
    EXPECT_TRUE(Stores(store, 2, 61230));
    store.Close_File();
    cls_VideoFile_handler reader;
    reader.File_name(path);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Heat_result(1, 1), 62010);
    EXPECT_EQ(reader.Heat_result(1, 2), 61230);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Prompts().size(), 1u);
    EXPECT_TRUE(reports.empty());
}

// The heat's mode or owner changes after another account's store was cut ("the race is over"): that
// account's journal is no longer one the program may take, so the opening refuses plainly and shows nothing
// of the torn header; the journal of an account that may not write the heat is named once as one that is
// none of its journals, and is no way out it offers, nor a right on the heat for that account. Once the account
// may write the heat again, the opening puts the header back.
TEST_F(Shared_heat, a_writer_whose_rights_changed_after_the_cut_leaves_a_plain_refusal_not_a_torn_header) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    struct Case {
        const char* what;
        std::function<void(const std::string& heat)> change, change_back;
    } cases[] = {
        {"its mode 0666 made 0644", [](const std::string& heat) { EXPECT_EQ(chmod(heat.c_str(), 0644), 0); },
         [](const std::string& heat) { EXPECT_EQ(chmod(heat.c_str(), 0666), 0); }},
        {"given to another owner, 0644",
         [](const std::string& heat) { EXPECT_EQ(chown(heat.c_str(), Third, Third) | chmod(heat.c_str(), 0644), 0); },
         [](const std::string& heat) { EXPECT_EQ(chown(heat.c_str(), Owner, Owner) | chmod(heat.c_str(), 0666), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string heat = Shared_Heat(01777, 0666, Owner);
        const std::string journal = Acknowledged_Then_Cut(Other, heat);
        ASSERT_FALSE(journal.empty());
        c.change(heat);
        const std::vector<uint8_t> torn = File_Bytes(heat);
        const pid_t owner = Account(Owner, [&] {
            Test_dialogs::Instance().Answer(ui::vbOK);
            if (Lanes_Read(heat).first != -1) return 1;
            const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
            return told.size() == 1 && Refused_For(heat, told[0]) && Told_As_None(told[0], journal) &&
                           told[0].find(fs::Account_Name(Other)) == std::string::npos &&
                           told[0].find("Only a copy of the heat file made before that write holds its header.") !=
                               std::string::npos
                       ? 0
                       : 2;
        });
        EXPECT_EQ(Exit_Code(owner), 0);
        EXPECT_EQ(File_Bytes(heat), torn);
        c.change_back(heat);
        const pid_t again = Account(Owner, [&] {
            Test_dialogs::Instance().Answer(ui::vbOK);  // the other account's journal, which only it may remove
            return Lanes_Read(heat) == std::make_pair(5, 62010) && Test_dialogs::Instance().Shown_Prompts().size() == 1 ? 0 : 1;
        });
        EXPECT_EQ(Exit_Code(again), 0);
        children.clear();
    }
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// The heat's owner's journal made writable by every account (a careless copy or chmod): another account
// that may not write the heat could have changed it, so it is never taken, whatever it holds (as written,
// or changed by that account to put lane 1 = 99999 back), nor offered as a way out. Once only the heat's
// writers may change it again, the journal as its rewrite wrote it puts the header back.
TEST_F(Shared_heat, a_journal_accounts_that_may_not_write_the_heat_may_change_is_never_taken) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777, 0644, Owner);
    const std::string journal = Acknowledged_Then_Cut(Owner, heat);
    ASSERT_FALSE(journal.empty());
    const std::vector<uint8_t> as_written = File_Bytes(journal);
    ASSERT_EQ(chmod(journal.c_str(), 0666), 0);
    const auto refused = [&](const std::string& why) {
        const pid_t reader = Account(Owner, [&] {
            Test_dialogs::Instance().Answer(ui::vbOK);
            if (Lanes_Read(heat).first != -1) return 1;
            const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
            return told.size() == 1 && Refused_For(heat, told[0]) && told[0].find(why) != std::string::npos ? 0 : 2;
        });
        return Exit_Code(reader);
    };
    EXPECT_EQ(refused("Only a copy of the heat file made before that write holds its header."), 0);
    // The other account changes it: lane 1's result in the record it keeps, its check made again.
    const pid_t other = Account(Other, [&] {
        std::vector<uint8_t> bytes = File_Bytes(journal);
        const std::string text(bytes.begin(), bytes.end());
        std::copy_n("99999", 5, bytes.begin() + static_cast<ptrdiff_t>(text.find(">62010<") + 1));
        fs::Put_LE64(bytes.data() + bytes.size() - 8, fs::Check_XXH3(std::span(bytes.data(), bytes.size() - 8)));
        std::ofstream(journal, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return 0;
    });
    ASSERT_EQ(Exit_Code(other), 0);
    EXPECT_EQ(refused("Only a copy of the heat file made before that write holds its header."), 0);
    std::ofstream(journal, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(as_written.data()), static_cast<std::streamsize>(as_written.size()));
    ASSERT_EQ(chmod(journal.c_str(), 0644), 0);
    const pid_t again = Account(Owner, [&] { return Lanes_Read(heat) == std::make_pair(5, 62010) ? 0 : 1; });
    EXPECT_EQ(Exit_Code(again), 0);
    children.clear();
    EXPECT_FALSE(std::filesystem::exists(journal));
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// The folder is copied keeping times and owners (cp -a, a restore) while a journal of a store cut short
// lies in it that the opening account cannot read: it is never passed over, whatever its times say. That
// account's opening refuses plainly, naming the journal (three of many, the rest counted) and what lets the
// program read it; the journal's
// owner opens the copy and puts the header back, and then every account reads 62010.
TEST_F(Shared_heat, a_journal_others_cannot_read_in_a_folder_copied_keeping_times_is_never_passed_over) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777, 0666, Owner);
    ASSERT_EQ(chmod(Acknowledged_Then_Cut(Other, heat, 077).c_str(), 0600), 0);
    const std::string copy = fs::Folder_Of(heat) + "-copy";
    ASSERT_EQ(std::system(("cp -a " + fs::Folder_Of(heat) + " " + copy).c_str()), 0);
    const std::string copied = copy + "/shared.kd3";
    const std::string journal = Journals_Beside(copied)[0].path;
    const pid_t owner = Account(Owner, [&] {
        Test_dialogs::Instance().Answer(ui::vbOK);
        if (Lanes_Read(copied).first != -1) return 1;
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        return told.size() == 1 && Refused_For(copied, told[0]) &&
                       told[0].find("The header journal " + journal + Owned(Other) + " cannot be read here (") != std::string::npos &&
                       told[0].find(fs::Account_Name(Other) + " may let this account read it, or open the heat as " +
                                    fs::Account_Name(Other) + ".") !=
                           std::string::npos
                   ? 0
                   : 2;
    });
    EXPECT_EQ(Exit_Code(owner), 0);
    // More such journals (copies kept by hand): the message names three and counts the rest.
    for (int n = 1; n <= 4; ++n) {
        const std::string more = copied + "-journal-copy" + std::to_string(n);
        std::filesystem::copy_file(journal, more);
        ASSERT_EQ(chown(more.c_str(), Other, Other) | chmod(more.c_str(), 0600), 0);
    }
    const pid_t again = Account(Owner, [&] {
        Test_dialogs::Instance().Answer(ui::vbOK);
        if (Lanes_Read(copied).first != -1) return 1;
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        if (told.empty()) return 2;
        size_t named = 0;
        for (size_t at = told[0].find(" cannot be read here ("); at != std::string::npos; at = told[0].find(" cannot be read here (", at + 1))
            ++named;
        return told.size() == 1 && named == 3 &&
                       told[0].find(" 2 more such journals lie beside it; the event log names them.") != std::string::npos
                   ? 0
                   : 2;
    });
    EXPECT_EQ(Exit_Code(again), 0);
    const pid_t writer = Account(Other, [&] { return Lanes_Read(copied) == std::make_pair(5, 62010) ? 0 : 1; });
    EXPECT_EQ(Exit_Code(writer), 0);
    const pid_t after = Account(Owner, [&] { return Lanes_Read(copied) == std::make_pair(5, 62010) ? 0 : 1; });
    EXPECT_EQ(Exit_Code(after), 0);
    children.clear();
    std::filesystem::remove_all(copy);
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// A journal this build left (its program killed after its record write), then a store of the original
// program, which writes no check into the heat (lanes 3 and 4): the journal's rewrite did not tear that
// record, so it never undoes it. Every result reads back and nothing is said: beside a record without a check
// no file decides anything.
TEST_F(Shared_heat, a_journal_left_before_a_store_without_a_check_never_undoes_it) {
    const auto unchecked_store = [&] {
        // What the original program writes: the text with lanes 3 and 4, and no stamp. Its text is made on a
        // copy of the heat, with no journal beside it.
        const std::string copy = Path("copy.kd3");
        std::filesystem::copy_file(path, copy, std::filesystem::copy_options::overwrite_existing);
        cls_VideoFile_handler store;
        store.File_name(copy);
        store.Open_RGB_File();
        store.Heat_result(1, 3, 60000);
        store.Heat_result(1, 4, 59000);
        kd3::Header_Bytes record;
        kd3::Put_File_Header(record, vb::Utf8_To_Ansi(store.Header().XML_string()));
        store.Close_File();
        Put_Record(path, record);
    };
    struct Case {
        const char* what;
        std::function<void()> leave_journal;
    } cases[] = {
        {"this build's journal", [&] { Kill_Writer("stored whole, its journal left", Cut::after_the_write); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.leave_journal();
        ASSERT_TRUE(Journal_Left(path));
        unchecked_store();
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        ASSERT_TRUE(reader.File_open());
        EXPECT_EQ(reader.Heat_result(1, 3), 60000);
        EXPECT_EQ(reader.Heat_result(1, 4), 59000);
        reader.Close_File();
        EXPECT_TRUE(Journal_Left(path));
        for (const Header_journal::Found& found : Journals_Beside(path)) std::filesystem::remove(found.path);
    }
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    EXPECT_TRUE(reports.empty());
}

// A header text an earlier build wrote with no room for the check (over 31964 characters) opens as its
// file holds it where no journal speaks against it; a result that keeps it that long is refused in one
// plain message and no journal is made.
TEST_F(Shared_heat, a_header_with_no_room_for_its_check_opens_and_refuses_a_result_plainly) {
    cls_VideoFile_handler maker;
    maker.File_name(path);
    maker.Open_RGB_File();
    maker.Header().File_comment1("x");
    const size_t bare = vb::Utf8_To_Ansi(maker.Header().XML_string()).size() - 1;
    maker.Header().File_comment1(std::string(31990 - bare, 'c'));
    kd3::Header_Bytes record;
    kd3::Put_File_Header(record, vb::Utf8_To_Ansi(maker.Header().XML_string()));
    maker.Close_File();
    Put_Record(path, record);
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    ASSERT_TRUE(store.File_open());
    EXPECT_EQ(store.Header().File_comment1().size(), 31990 - bare);
    bool journal_made = false;
    Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
        if (op == Op::open_for_writing && Journal_Being_Made(file, path)) journal_made = true;
        return Fault{};
    });
    Test_dialogs::Instance().Answer(ui::vbOK);
    EXPECT_FALSE(Stores(store, 1, 62010));
    ASSERT_FALSE(Test_dialogs::Instance().Shown_Prompts().empty());
    const std::string told = Test_dialogs::Instance().Shown_Prompts().back();
    EXPECT_EQ(told.rfind("The header of the heat " + path + " would take 319", 0), 0u) << told;
    // What the operator can act on: the header is too long already, and by how much it must be shorter.
    EXPECT_NE(told.find(" more than its record holds (31964); nothing is stored in it. It holds 31990 characters now;"),
              std::string::npos)
        << told;
    EXPECT_NE(told.find(" Its comments take " + std::to_string(31990 - bare + 4 * 4) +
                        " characters: the heat takes results again once its header is at least "),
              std::string::npos)
        << told;
    EXPECT_FALSE(journal_made);
    EXPECT_EQ(Record_Of(path), record);
    EXPECT_TRUE(reports.empty());
}

// Beside a header that proves itself whole, no file under a journal name is read or needed: a copy of a
// journal only its owner may read, a file nobody may read, and one a killed program of root's left; every
// account opens the heat and stores without a word.
TEST_F(Shared_heat, a_whole_header_needs_no_file_beside_it) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777, 0666, Owner);
    const pid_t other = Account(Other, [&] {
        cls_VideoFile_handler store;
        store.File_name(heat);
        store.Open_RGB_File();
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
            if (op == Op::write && file == heat && offset == 0)
                for (const Header_journal::Found& found : Journals_Beside(heat))
                    std::filesystem::copy_file(found.path, heat + "-journal-copybyhand");
            return Fault{};
        });
        if (!Stores(store, 1, 62010)) return 1;
        return chmod((heat + "-journal-copybyhand").c_str(), 0600) == 0 ? 0 : 2;
    });
    ASSERT_EQ(Exit_Code(other), 0);
    { std::ofstream(heat + "-journal-nobody") << "x"; }
    ASSERT_EQ(chmod((heat + "-journal-nobody").c_str(), 0), 0);
    // A program of root's killed after its record write: its journal stays.
    Signal_pipe inside;
    const pid_t killed = Program([&] {
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            if (op == Op::remove && Journal_Being_Made(file, heat)) {
                inside.Give();
                pause();
            }
            return Fault{};
        });
        cls_VideoFile_handler store;
        store.File_name(heat);
        store.Open_RGB_File();
        Stores(store, 5, 58000);
        return 1;
    });
    ASSERT_TRUE(inside.Take());
    kill(killed, SIGKILL);
    ASSERT_EQ(Exit_Code(killed), 128 + SIGKILL);
    for (const uid_t uid : {Owner, Third}) {
        const pid_t account = Account(uid, [&] {
            cls_VideoFile_handler store;
            store.File_name(heat);
            store.Open_RGB_File();
            const bool stored = store.Heat_result(1, 1) == 62010 && Stores(store, static_cast<int16_t>(uid - 999), 60000);
            return stored && Test_dialogs::Instance().Shown_Prompts().empty() ? 0 : 1;
        });
        EXPECT_EQ(Exit_Code(account), 0) << uid;
    }
    children.clear();
    cls_VideoFile_handler reader;
    reader.File_name(heat);
    reader.Open_RGB_File();
    EXPECT_EQ(reader.Heat_result(1, 2), 60000);
    EXPECT_EQ(reader.Heat_result(1, 4), 60000);
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// Another account that may only read the heat holds a read lock on its header for as long as it likes: the
// owner's opening reads the heat beside it, and a store and the console's start wait a few seconds at most,
// then are refused plainly, naming the heat; once the lock goes, the result is stored.
TEST_F(Shared_heat, another_programs_lock_is_waited_for_a_few_seconds_at_most) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777, 0644, Owner);
    Signal_pipe held, release;
    const pid_t reader = Account(Other, [&] {
        const int fd = ::open(heat.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock range {};
        range.l_type = F_RDLCK;
        range.l_len = kd3::Header_Length;
        if (fd < 0 || ::fcntl(fd, F_OFD_SETLK, &range) != 0) return 1;
        held.Give();
        release.Take();
        return 0;
    });
    ASSERT_TRUE(held.Take());
    const pid_t owner = Account(Owner, [&] {
        alarm(60);  // the old way waits for good
        Binary_file::Set_Lock_Wait(std::chrono::milliseconds(200));
        Test_dialogs::Instance().Answer(ui::vbOK);
        cls_VideoFile_handler store;
        store.File_name(heat);
        store.Open_RGB_File();
        if (!store.File_open() || store.Num_Frames() != 10) return 1;
        if (Stores(store, 1, 62010)) return 2;
        const std::string held_text = "The heat " + heat + " is held by another program, which did not give it up within a "
                                      "few seconds; ";
        const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
        if (told.size() != 1 || told[0] != held_text + "nothing is stored in it. Try again once that program is done with the heat.")
            return 3;
        store.Start_local_mill(1, 36000000);
        store.Start_PC_mill(1, 1000000);
        if (store.Write_Start_Header() != held_text + "the start is not recorded. Try again once that program is done with the heat.")
            return 4;
        return 0;
    });
    EXPECT_EQ(Exit_Code(owner), 0);
    release.Give();
    EXPECT_EQ(Exit_Code(reader), 0);
    const pid_t later = Account(Owner, [&] {
        cls_VideoFile_handler store;
        store.File_name(heat);
        store.Open_RGB_File();
        return Stores(store, 1, 62010) ? 0 : 1;
    });
    EXPECT_EQ(Exit_Code(later), 0);
    children.clear();
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// An account that may write the heat puts files under its journals' names after the owner's store was cut
// inside lane 1's result: the owner's live journal the other way round (the record it wrote as the one it
// kept), and one that keeps the owner's record with lane 1 = 99999. No rewrite makes either (a rewrite writes
// the next of the heat's rewrites after a record that proves itself whole), so neither tells a story beside the
// live journal: the owner's opening puts the acknowledged header back and says nothing of them.
TEST_F(Shared_heat, files_no_rewrite_made_never_outweigh_the_live_journal) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    const std::string heat = Shared_Heat(01777, 0666, Owner);
    const std::string journal = Acknowledged_Then_Cut(Owner, heat);
    const std::vector<Header_journal::Found> beside = Journals_Beside(heat);
    ASSERT_TRUE(beside.size() == 1 && beside[0].kept);
    const kd3::Header_Bytes kept = beside[0].kept->record, written = beside[0].kept->written;
    kd3::Header_Bytes forged = kept;
    const std::string text(forged.begin(), forged.end());
    std::copy_n("99999", 5, forged.begin() + static_cast<ptrdiff_t>(text.find(">62010<") + 1));
    const pid_t other = Account(Other, [&] {
        struct stat st {};
        if (stat(heat.c_str(), &st) != 0) return 1;
        Header_journal::Keep(Header_journal::Heat_Path(heat), st, written, kept);
        Header_journal::Keep(Header_journal::Heat_Path(heat), st, forged, written);
        return 0;
    });
    ASSERT_EQ(Exit_Code(other), 0);
    ASSERT_EQ(Journals_Beside(heat).size(), 3u);
    const pid_t owner = Account(Owner, [&] {
        return Lanes_Read(heat) == std::make_pair(5, 62010) && Test_dialogs::Instance().Shown_Prompts().empty() ? 0 : 1;
    });
    EXPECT_EQ(Exit_Code(owner), 0);
    EXPECT_FALSE(std::filesystem::exists(journal));
    children.clear();
    for (const Report& r : reports) ADD_FAILURE() << r.location << ": " << r.description;
}

// An account that may not read the heat, or may not enter its folder, is told so in one plain message that
// names the heat and the right it lacks, never with a program-fault report.
TEST_F(Shared_heat, an_account_that_may_not_read_the_heat_is_told_which_right_it_lacks) {
    if (geteuid() != 0) GTEST_SKIP() << "user ids of their own need the tests to run as root";
    struct Case {
        const char* what;
        mode_t folder, heat;
        std::function<std::string(const std::string& heat)> lacks;
    } cases[] = {
        {"the heat's mode", 0755, 0600, [](const std::string&) { return std::string("the right to read it"); }},
        {"its folder's mode", 0700, 0644,
         [](const std::string& heat) { return "the right to enter the folder " + fs::Folder_Of(heat); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string heat = Shared_Heat(c.folder, c.heat, Owner);
        const pid_t other = Account(Other, [&] {
            Module_Vantorel::Is_Compiled = true;  // a fault would be reported, not raised
            Test_dialogs::Instance().Answer(ui::vbOK);
            if (Lanes_Read(heat).first != -1 || !reports.empty()) return 1;
            const std::vector<std::string> told = Test_dialogs::Instance().Shown_Prompts();
            return told.size() == 1 && told[0] == "The heat " + heat + " cannot be read by this account (" +
                                                      fs::Account_Name(Other) + "): it lacks " + c.lacks(heat) +
                                                      ". The owner of the heat or an administrator may give it that "
                                                      "right, or open the heat as an account that has it. The heat is "
                                                      "not opened."
                       ? 0
                       : 2;
        });
        EXPECT_EQ(Exit_Code(other), 0);
    }
    children.clear();
}

// Another signal, handled without restarting the call, ends a lock's wait just before its bound, and the
// bound's own signal falls between that wait and the next: the wait still ends at its bound.
TEST_F(Shared_heat, a_lock_wait_ends_at_its_bound_whatever_signals_arrive) {
    const pid_t waiter = Program([&] {
        alarm(60);  // the old way waits for good
        Binary_file holder, file;
        holder.Open(path, Binary_file::Mode::read_write);
        file.Open(path, Binary_file::Mode::read_write);
        if (holder.Lock(0, kd3::Header_Length, true, false) != 0) return 1;
        struct sigaction action {};
        action.sa_handler = [](int) {};
        sigemptyset(&action.sa_mask);
        if (sigaction(SIGUSR1, &action, nullptr) != 0) return 2;
        constexpr auto Bound = std::chrono::milliseconds(100);
        Binary_file::Set_Lock_Wait(Bound);
        const pthread_t waiting = pthread_self();
        std::thread other_signal;
        std::atomic<bool> over{false};
        int waits = 0;
        auto start = std::chrono::steady_clock::now();
        Binary_file::Set_Fault_Hook([&](Op op, const std::string&, int64_t, int64_t) {
            if (op != Op::lock_wait) return Fault{};
            if (++waits == 1) {
                // Lands once the wait is under way, before its bound where the machine lets it.
                other_signal = std::thread([&] {
                    while (!over && !Lock_Waited_For(path)) std::this_thread::yield();
                    if (!over) pthread_kill(waiting, SIGUSR1);
                });
            } else if (waits == 2) {
                // The next wait begins only after the bound's signal has come and gone.
                while (std::chrono::steady_clock::now() < start + 3 * Bound) {
                }
            }
            return Fault{};
        });
        // On a busy machine the other signal may come only after the bound: every wait ends at its bound, and
        // they are tried until one was ended early by the other signal.
        for (int attempt = 0; attempt < 100; ++attempt) {
            over = false;
            waits = 0;
            start = std::chrono::steady_clock::now();
            const int error = file.Lock(0, kd3::Header_Length, true);
            over = true;
            if (other_signal.joinable()) other_signal.join();
            if (error != EAGAIN) return 3;
            if (waits >= 2) return 0;
        }
        return 4;
    });
    EXPECT_EQ(Exit_Code(waiter), 0);
    children.clear();
}

// The console's new file, then its first segment, whose header write at the segment's end is cut by a
// power loss: the heat opens with the header as it was before the segment, every frame counted again, and
// nothing is said of its own journal, which ends.
TEST_F(Shared_heat, a_cut_after_a_new_file_and_its_first_segment_is_put_back_without_a_word) {
    const std::string heat = Path("new.kd3");
    cls_VideoFile_handler maker;
    Make_Heat_File(maker, heat, W, H, N);
    const pid_t recorder = Program([&] {
        Binary_file::Set_Fault_Hook(Cut_Header_Write(heat, kd3::Stamp_Offset));
        cls_VideoFile_handler store;
        Append_Segment(store, heat, 1, 10, W, H);
        return 1;
    });
    ASSERT_EQ(Exit_Code(recorder), 128 + SIGKILL);
    children.clear();
    ASSERT_TRUE(Journal_Left(heat));
    cls_VideoFile_handler reader;
    reader.File_name(heat);
    reader.Open_RGB_File();
    ASSERT_TRUE(reader.File_open());
    EXPECT_EQ(reader.Num_Frames(), 10);
    reader.Close_File();
    EXPECT_FALSE(Journal_Left(heat));
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    for (const auto& entry : std::filesystem::directory_iterator(Test_folder()))
        EXPECT_EQ(entry.path().string().find("set-aside"), std::string::npos) << entry.path();
    EXPECT_TRUE(reports.empty());
}

// A rewrite cut short whose pages reached the disk in any order (its last page before an earlier one, the
// middle ones alone) is put back by its own journal, as the store made it.
TEST_F(Shared_heat, a_rewrite_whose_pages_reached_the_disk_in_any_order_is_put_back) {
    const kd3::Header_Bytes whole = Record_Of(path);
    const struct {
        const char* what;
        int64_t from, to;  // the pages of the new record on the disk
    } cases[] = {{"its last page alone", 7 * 4096, kd3::Header_Length}, {"its middle pages alone", 2 * 4096, 5 * 4096},
                 {"all but its first page", 4096, kd3::Header_Length}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The store's own rewrite, its journal made, its record never written.
        std::string journal;
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t offset, int64_t) {
            if (op != Op::write || file != path || offset != 0) return Fault{};
            for (const Header_journal::Found& found : Journals_Beside(path)) journal = found.path;
            return Fault{0, EIO};
        });
        {
            cls_VideoFile_handler store;
            store.File_name(path);
            store.Open_RGB_File();
            store.Heat_result(1, 3, 60000);
            store.Header().File_comment1(std::string(20000, 'c'));
            EXPECT_NE(Error_Of([&] { store.Write_KD3_header(); }), 0);
        }
        Binary_file::Set_Fault_Hook(nullptr);
        ASSERT_FALSE(journal.empty());
        const kd3::Header_Bytes written = Journals_Beside(path).front().kept->written;
        kd3::Header_Bytes torn = whole;
        std::copy(written.begin() + c.from, written.begin() + c.to, torn.begin() + c.from);
        Put_Record(path, torn);
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        ASSERT_TRUE(reader.File_open());
        EXPECT_EQ(reader.Heat_result(1, 3), 0);
        reader.Close_File();
        EXPECT_EQ(Record_Of(path), whole);
        EXPECT_FALSE(std::filesystem::exists(journal));
    }
    EXPECT_TRUE(reports.empty());
}

namespace {

// The states a power cut can leave a header record in while a step writes it: until a sync, any of the pages
// written since the last one may have reached the disk, each as the file held it when the cut came.
class Page_states {
public:
    explicit Page_states(std::string heat) : heat_(std::move(heat)), durable_(Record_Of(heat_)) {}
    // Asked before each write and sync of the heat's file.
    void Before(Op op) {
        Add(Record_Of(heat_));
        if (op == Op::sync) durable_ = Record_Of(heat_);
    }
    // After the step, with what it wrote since its last sync.
    std::vector<kd3::Header_Bytes> States() {
        Add(Record_Of(heat_));
        return {states_.begin(), states_.end()};
    }

private:
    void Add(const kd3::Header_Bytes& now) {
        constexpr int64_t Page = 4096;
        std::vector<int64_t> dirty;
        for (int64_t at = 0; at < kd3::Header_Length; at += Page)
            if (!std::equal(now.begin() + at, now.begin() + std::min<int64_t>(at + Page, kd3::Header_Length), durable_.begin() + at))
                dirty.push_back(at);
        for (uint32_t reached = 0; reached < (1u << dirty.size()); ++reached) {
            kd3::Header_Bytes state = durable_;
            for (size_t page = 0; page < dirty.size(); ++page)
                if (reached & (1u << page))
                    std::copy(now.begin() + dirty[page], now.begin() + std::min<int64_t>(dirty[page] + Page, kd3::Header_Length),
                              state.begin() + dirty[page]);
            states_.insert(state);
        }
    }
    std::string heat_;
    kd3::Header_Bytes durable_;
    std::set<kd3::Header_Bytes> states_;
};

}  // namespace

// The first rewrite of the original program's heat (no check) is cut by a power loss at any write, with the
// pages it wrote reaching the disk in any order; so is the opening's put-back of that header over the torn
// record. Every state the disk can be left in opens, with its journal beside it, to the acknowledged header
// or to the whole header of the cut rewrite: never to a mixture of the two, which nobody stored.
TEST_F(Shared_heat, a_cut_at_any_write_in_any_order_of_pages_never_shows_a_header_nobody_stored) {
    cls_VideoFile_handler store;
    store.File_name(path);
    store.Open_RGB_File();
    ASSERT_TRUE(Stores(store, 0, 5) && Stores(store, 1, 62010));
    store.Close_File();
    kd3::Header_Bytes original = Record_Of(path);
    std::fill_n(original.begin() + kd3::Stamp_Offset, kd3::Stamp_Length, uint8_t{0});
    Put_Record(path, original);
    const std::vector<uint8_t> heat_bytes = File_Bytes(path);
    // Records the states of one step on the heat, and the journal beside it while it writes.
    std::string journal;
    const auto cut_states = [&](const std::function<void()>& step) {
        Page_states pages(path);
        Binary_file::Set_Fault_Hook([&](Op op, const std::string& file, int64_t, int64_t) {
            if (file != path || (op != Op::write && op != Op::sync)) return Fault{};
            pages.Before(op);
            for (const Header_journal::Found& found : Journals_Beside(path))
                if (found.kind == Header_journal::Kind::journal) journal = found.path;
            return Fault{};
        });
        step();
        Binary_file::Set_Fault_Hook(nullptr);
        return pages.States();
    };
    std::vector<kd3::Header_Bytes> states = cut_states([&] {
        cls_VideoFile_handler writer;
        writer.File_name(path);
        writer.Open_RGB_File();
        writer.Header().File_comment1(std::string(20000, 'c'));  // the change reaches over several pages
        EXPECT_TRUE(Stores(writer, 0, 55));
    });
    ASSERT_FALSE(journal.empty());
    const kd3::Header_Bytes written = Record_Of(path);
    // The journal as it lay beside the heat while its rewrite was cut.
    std::vector<uint8_t> journal_bytes;
    journal_bytes.resize(static_cast<size_t>(Header_journal::Journal_Size));
    std::copy_n("KDJ4", 4, journal_bytes.begin());
    std::copy(original.begin(), original.end(), journal_bytes.begin() + 4);
    std::copy(written.begin(), written.end(), journal_bytes.begin() + 4 + kd3::Header_Length);
    fs::Put_LE64(journal_bytes.data() + journal_bytes.size() - 8,
                 fs::Check_XXH3(std::span(journal_bytes.data(), journal_bytes.size() - 8)));
    const auto put_state = [&](const kd3::Header_Bytes& state) {
        std::ofstream(path, std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(heat_bytes.data()), static_cast<std::streamsize>(heat_bytes.size()));
        Put_Record(path, state);
        for (const Header_journal::Found& found : Journals_Beside(path)) std::filesystem::remove(found.path);
        std::ofstream(journal, std::ios::binary)
            .write(reinterpret_cast<const char*>(journal_bytes.data()), static_cast<std::streamsize>(journal_bytes.size()));
    };
    // The opening's put-back of the original header over one torn state: its first page and stamp the rewrite's.
    kd3::Header_Bytes torn = original;
    std::copy_n(written.begin(), 4096, torn.begin());
    std::copy_n(written.begin() + kd3::Stamp_Offset, kd3::Stamp_Length, torn.begin() + kd3::Stamp_Offset);
    put_state(torn);
    for (const kd3::Header_Bytes& state : cut_states([&] { EXPECT_EQ(Lanes_Read(path), std::make_pair(5, 62010)); }))
        states.push_back(state);
    ASSERT_GT(states.size(), 100u);
    const std::string acknowledged = Text_Of(original), cut = Text_Of(written);
    for (const kd3::Header_Bytes& state : states) {
        put_state(state);
        cls_VideoFile_handler reader;
        reader.File_name(path);
        reader.Open_RGB_File();
        ASSERT_TRUE(reader.File_open());
        reader.Close_File();
        const std::string text = Text_Of(Record_Of(path));
        ASSERT_TRUE(text == acknowledged || text == cut) << "state " << (&state - states.data());
    }
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    EXPECT_TRUE(reports.empty());
}
