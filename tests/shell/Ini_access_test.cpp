/*
 * Tests Non_dependant::Read_Ini, Write_Ini and Delete_Ini_Key on a Vantorel_HDMI.ini file in the
 * test folder. Section and key names match regardless of case. A missing or empty value gives the
 * default, or N/A when the default is empty. An empty path makes Read_Ini run the initialisation
 * installed through Program_commands, which sets Module_Vantorel::Ini_file_path. A failed write
 * returns 0 and shows one critical box per run of failures, with each expected answer queued in
 * Test_dialogs first.
 */
#include "Test_dialogs.h"
#include "Test_limits.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_Vantorel_startup.h"
#include "shell/Non_dependant.h"
#include "shell/Program_commands.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using Non_dependant::Read_Ini;
using Non_dependant::Write_Ini;

class Ini_access : public testing::Test {
protected:
    // Only the path is set here; each test creates the file itself when it needs one.
    void SetUp() override { path = Test_folder() + "/Vantorel_HDMI.ini"; }
    std::string path;
};

TEST_F(Ini_access, Missing_and_empty_values_give_the_default_or_NA) {
    std::ofstream(path) << "[Settings]\ntiming=\ncropsizeindex=3\n";
    // A key absent from the section and the empty timing= behave alike. CROPSIZEINDEX still finds
    // cropsizeindex although both the section and the key are asked for in another case.
    struct Row { const char* key; const char* def; const char* expected; } rows[] = {
        {"missing", "5", "5"}, {"missing", "", "N/A"}, {"timing", "5", "5"}, {"timing", "", "N/A"},
        {"CROPSIZEINDEX", "2", "3"},
    };
    for (const Row& r : rows) EXPECT_EQ(Read_Ini("settings", r.key, path, r.def), r.expected) << r.key;
}

TEST_F(Ini_access, A_value_reads_back_as_at_most_511_characters) {
    // Write_Ini returns 1 on success. The 600-character value reads back cut to 511.
    ASSERT_EQ(Write_Ini("s", "k", std::string(600, 'a'), path), 1);
    EXPECT_EQ(Read_Ini("s", "k", path, ""), std::string(511, 'a'));
}

// Points Program_commands at the real Vantorel_Initialization, which Read_Ini calls when it is
// given an empty path.
void Install_Initialization() {
    Program_commands::Commands commands;
    commands.Vantorel_Initialization = &Module_Vantorel::Vantorel_Initialization;
    Program_commands::Install(commands);
}

TEST_F(Ini_access, An_empty_path_runs_the_initialisation_which_names_the_file) {
    Install_Initialization();
    Module_Vantorel::Ini_file_path.clear();
    std::filesystem::create_directories(Test_folder() + "/data/vantorel");
    std::ofstream(Test_folder() + "/data/vantorel/Vantorel_HDMI.ini") << "[Canoe]\nevent_name=Regatta\n";
    // Ini_file_path is still empty when passed, so Read_Ini runs the initialisation first. That
    // finds the ini under data/vantorel, and the read then uses the path it set.
    EXPECT_EQ(Read_Ini("Canoe", "event_name", Module_Vantorel::Ini_file_path, "NOEVENT"), "Regatta");
    EXPECT_EQ(Module_Vantorel::Ini_file_path, Test_folder() + "/data/vantorel/Vantorel_HDMI.ini");
}

TEST_F(Ini_access, A_path_that_stays_empty_shows_a_message_and_gives_nothing) {
    Install_Initialization();
    // Read_Ini receives a literal empty string, not Ini_file_path, so the path it holds stays
    // empty after the initialisation. It shows its own box, Read_Ini shows a second, and the
    // result is empty rather than the default.
    Module_Vantorel::Ini_file_path = "set elsewhere";
    Test_dialogs::Instance().Answer(ui::vbOK);  // the initialisation finds no ini file
    Test_dialogs::Instance().Answer(ui::vbOK);
    EXPECT_EQ(Read_Ini("Canoe", "event_name", std::string(), "NOEVENT"), "");
    ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 2u);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt, "Vantorel_HDMI.ini not found");
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[1].prompt, "Ini_file_path is empty!");
}

TEST_F(Ini_access, A_failed_write_names_the_path_and_returns_0) {
    std::string bad = Test_folder() + "/missing/Vantorel_HDMI.ini";
    Test_dialogs::Instance().Answer(ui::vbOK);
    // The folder does not exist, so the write fails and returns 0.
    EXPECT_EQ(Write_Ini("s", "k", "v", bad), 0);
    const auto& shown = Test_dialogs::Instance().Shown_Dialogs();
    ASSERT_EQ(shown.size(), 1u);
    // No error was raised, so the description after the number is empty.
    EXPECT_EQ(shown[0].prompt, "Writing to INI file failed! Path = " + bad + "\r\n Error = 2 ");
    EXPECT_EQ(shown[0].title, " KDR Error");
    EXPECT_EQ(shown[0].buttons, ui::vbCritical);
}

TEST_F(Ini_access, A_failure_that_goes_on_is_told_once_until_a_write_succeeds) {
    std::string folder = Test_folder() + "/later";
    std::string ini = folder + "/Vantorel_HDMI.ini";
    Test_dialogs::Instance().Answer(ui::vbOK);
    // Five failures in a row give one box. One success re-arms it, so the next failure shows a
    // second.
    for (const char* key : {"a", "b", "c", "d", "e"}) EXPECT_EQ(Write_Ini("Canoe", key, "v", ini), 0);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
    std::filesystem::create_directories(folder);
    EXPECT_EQ(Write_Ini("Canoe", "a", "v", ini), 1);
    std::filesystem::remove_all(folder);
    Test_dialogs::Instance().Answer(ui::vbOK);
    EXPECT_EQ(Write_Ini("Canoe", "b", "v", ini), 0);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 2u);
}

// A value the file already holds is written nowhere: it ends no silence, only a write that reaches the
// file does. (A full disk: the file size limit stands in for it, for root as well.)
TEST_F(Ini_access, A_value_the_file_already_holds_does_not_end_the_silence_of_a_failure) {
    std::ofstream(path) << "[Canoe]\r\na=1\r\n";
    Test_dialogs::Instance().Answer(ui::vbOK);
    // Under the 8-byte limit no rewrite of the 14-byte file can finish. Writing 2 fails and shows
    // the box. Writing 1 matches the stored value, so nothing is written and it returns 1. Writing
    // 3 then fails without a new box.
    With_File_Size_Limit(8, [&] {
        EXPECT_EQ(Write_Ini("Canoe", "a", "2", path), 0);
        EXPECT_EQ(Write_Ini("Canoe", "a", "1", path), 1);  // already there
        EXPECT_EQ(Write_Ini("Canoe", "a", "3", path), 0);
    });
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
    // Without the limit, 4 reaches the file, which ends the silence. The next failure shows a
    // second box, and the file keeps 4.
    EXPECT_EQ(Write_Ini("Canoe", "a", "4", path), 1);
    Test_dialogs::Instance().Answer(ui::vbOK);
    With_File_Size_Limit(8, [&] { EXPECT_EQ(Write_Ini("Canoe", "a", "5", path), 0); });
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 2u);
    EXPECT_EQ(Read_Ini("Canoe", "a", path, ""), "4");
}

TEST_F(Ini_access, Delete_removes_only_its_key) {
    Write_Ini("active_heats", "Heat1", "a.kd3", path);
    Write_Ini("active_heats", "Heat2", "b.kd3", path);
    // The lower-case heat1 still removes Heat1, while Heat2 in the same section stays.
    Non_dependant::Delete_Ini_Key("active_heats", "heat1", path);
    EXPECT_EQ(Read_Ini("active_heats", "Heat1", path, "none"), "none");
    EXPECT_EQ(Read_Ini("active_heats", "Heat2", path, "none"), "b.kd3");
}

}  // namespace
