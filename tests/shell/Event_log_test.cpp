/*
 * Checks how Module_Vantorel::Write_Event_Log writes to Vantorel_eventlog.txt in AppData_Folder,
 * and how it reacts when it cannot. Each test first sets AppData_Folder and Is_Compiled, because
 * the log's path and the way a failure is told both come from that shared module state. With
 * Is_Compiled true, a failure shows a box through Test_dialogs, and each box needs an answer
 * queued beforehand with Answer. With Is_Compiled false, the VbError reaches the test instead.
 */
#include "Checked_items.h"
#include "Test_dialogs.h"
#include "shell/Module_AppUserData.h"
#include "shell/Module_Vantorel.h"
#include "platform/vb/VbError.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <string>

namespace {

// Reads the whole file as bytes. Binary mode keeps CRLF endings unchanged for the regex, and a
// file that cannot be opened gives an empty string.
std::string Read_File(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(Write_Event_Log, one_dated_line_per_call_ended_by_crlf) {
    Module_Vantorel::AppData_Folder = Module_AppUserData::Get_AppData_Folder();
    Module_Vantorel::Write_Event_Log("Program start");
    Module_Vantorel::Write_Event_Log("Ini loaded\r\nsecond half");
    std::string log = Read_File(Module_Vantorel::AppData_Folder + "/Vantorel_eventlog.txt");
    // The stamp is joined to the text with no separator, and an embedded CRLF is kept as it is. So
    // the second call gives one stamp, both halves and a single closing CRLF.
    std::regex format(R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\dProgram start\r\n)"
                      R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\dIni loaded\r\nsecond half\r\n)");
    EXPECT_TRUE(std::regex_match(log, format)) << log;
}

TEST(Write_Event_Log, a_missing_folder_gives_log_error_in_the_built_program_and_an_error_otherwise) {
    Module_Vantorel::Is_Compiled = true;
    // Tries a folder that does not exist and an empty folder name. The empty name would put the
    // log at the root, which the check after the loop rules out.
    for (std::string folder : {Test_folder() + "/no such folder", std::string()}) {
        Module_Vantorel::AppData_Folder = folder;
        // Queues the OK answer for the one box that each failing write shows.
        Test_dialogs::Instance().Answer(ui::vbOK);
        Module_Vantorel::Write_Event_Log("Program start");
        // The prompt joins the caption text and the description with no space between them, then a
        // space and the error number.
        EXPECT_EQ(Last(Test_dialogs::Instance().Shown_Dialogs()).prompt, "Log errorPath not found 76") << folder;
    }
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 2u);
    EXPECT_FALSE(std::filesystem::exists("/Vantorel_eventlog.txt"));

    // The folder is still the empty one from the loop's last pass; now the error is raised to the
    // caller instead of shown.
    Module_Vantorel::Is_Compiled = false;
    try {
        Module_Vantorel::Write_Event_Log("Program start");
        FAIL() << "the error did not reach the caller";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), 76);
    }
}

TEST(Write_Event_Log, a_log_that_cannot_be_written_names_the_file_in_its_error) {
    Module_Vantorel::Is_Compiled = false;
    Module_Vantorel::AppData_Folder = Test_folder();
    // A directory at the log file's own path makes the open for writing fail with 75 rather than
    // 76, and the description must carry that path.
    std::filesystem::create_directory(Test_folder() + "/Vantorel_eventlog.txt");  // a folder in the way
    try {
        Module_Vantorel::Write_Event_Log("Program start");
        FAIL() << "the error did not reach the caller";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), 75);
        EXPECT_NE(e.Description().find(Test_folder() + "/Vantorel_eventlog.txt"), std::string::npos) << e.Description();
    }
}

// A folder that refuses the log fails every line: the box comes once for it, and again only after the log
// worked in between.
TEST(Write_Event_Log, a_log_that_keeps_failing_is_told_once_until_it_works_again) {
    Module_Vantorel::Is_Compiled = true;
    const std::string folder = Test_folder() + "/later";
    Module_Vantorel::AppData_Folder = folder;
    Test_dialogs::Instance().Answer(ui::vbOK);
    // Five writes that fail in a row bring one box only.
    for (int i = 0; i < 5; ++i) Module_Vantorel::Write_Event_Log("line " + std::to_string(i));
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);

    // Creating the folder lets one write succeed, and that success lets the next failure show a
    // box again.
    std::filesystem::create_directory(folder);
    Module_Vantorel::Write_Event_Log("works");
    std::filesystem::remove_all(folder);
    Test_dialogs::Instance().Answer(ui::vbOK);
    Module_Vantorel::Write_Event_Log("fails again");
    Module_Vantorel::Write_Event_Log("and again");
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 2u);
    // Leaves Is_Compiled false, the mode in which failures are raised rather than shown.
    Module_Vantorel::Is_Compiled = false;
}

}  // namespace
