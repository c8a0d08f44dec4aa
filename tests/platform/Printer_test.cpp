#include "Pdf_pages.h"
#include "Test_dialogs.h"
#include "platform/printer/Pdf_file.h"
#include "platform/printer/Printer.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

namespace {

TEST(Printer, without_a_printer_the_document_is_a_pdf_file_in_the_given_folder) {
    if (printer::Printer_Installed()) GTEST_SKIP() << "a printer is installed here";
    std::string folder = Test_folder() + "/out";
    std::filesystem::create_directories(folder);
    printer::Printer printer(folder, "Vantorel_HDMI");
    ASSERT_TRUE(printer.Available());
    printer.Set_Current_X(100);
    printer.Set_Current_Y(100);
    printer.Set_Font_Size(24);
    printer.Print("Report\r\n");
    printer.Set_Font_Italic(true);
    for (int i = 0; i < 200; ++i) printer.Print("line " + std::to_string(i));  // runs onto a second page
    ASSERT_EQ(printer.End_Doc(), 0);

    ASSERT_FALSE(printer.Output_File().empty());
    EXPECT_EQ(std::filesystem::path(printer.Output_File()).parent_path(), folder);
    std::ifstream pdf(printer.Output_File(), std::ios::binary);
    std::string head(5, '\0');
    pdf.read(head.data(), 5);
    EXPECT_EQ(head, "%PDF-");

    printer::Printer nowhere(Test_folder() + "/missing", "Vantorel_HDMI");
    EXPECT_FALSE(nowhere.Available());
}

TEST(Printer, documents_printed_within_one_second_keep_files_of_their_own) {
    if (printer::Printer_Installed()) GTEST_SKIP() << "a printer is installed here";
    std::string folder = Test_folder() + "/out";
    std::filesystem::create_directories(folder);
    std::vector<std::string> files;
    for (const char* text : {"first", "second", "third"}) {
        printer::Printer printer(folder, "Vantorel_HDMI");
        printer.Print(text);
        printer.End_Doc();
        files.push_back(printer.Output_File());
    }
    EXPECT_NE(files[0], files[1]);
    EXPECT_NE(files[1], files[2]);
    EXPECT_NE(files[0], files[2]);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 3);
}

// A job name longer than a file name may be (a long event name and heat ID) still prints: the file's name
// is cut to what the folder takes and keeps its time and suffix.
TEST(Printer, a_job_name_too_long_for_a_file_name_is_cut_and_keeps_its_time_and_suffix) {
    if (printer::Printer_Installed()) GTEST_SKIP() << "a printer is installed here";
    std::string folder = Test_folder() + "/out";
    std::filesystem::create_directories(folder);
    const std::string job = "Result sheet " + std::string(150, 'E') + " " + std::string(150, 'H');
    std::vector<std::string> names;
    for (const char* text : {"first", "second"}) {
        printer::Printer printer(folder, job);
        printer.Print(text);
        ASSERT_EQ(printer.End_Doc(), 0);
        names.push_back(std::filesystem::path(printer.Output_File()).filename().string());
        ASSERT_TRUE(std::filesystem::exists(printer.Output_File()));
    }
    const std::regex stamped(" \\d{8}-\\d{6}( \\(2\\))?\\.pdf$");
    for (const std::string& name : names) {
        EXPECT_LE(name.size(), 255u) << name;
        EXPECT_EQ(name.rfind("Result sheet EEEE", 0), 0u) << name;
        EXPECT_TRUE(std::regex_search(name, stamped)) << name;
    }
    EXPECT_NE(names[0], names[1]);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), std::filesystem::directory_iterator()), 2);
}

// The three printouts of a heat with a long event name and heat ID: each file name is cut to what the folder
// takes and keeps the printout's kind, its time and its suffix, so they are told apart by name.
TEST(Printer, a_pdf_name_cut_to_fit_keeps_the_printouts_kind) {
    const std::string folder = Test_folder() + "/kinds";
    std::filesystem::create_directories(folder);
    const std::string event(120, 'E'), heat(150, '7');
    const std::pair<std::string, std::string> jobs[] = {
        {event + " Heat: " + heat + " Results", "Results"},
        {event + " Heat: " + heat + " Series", "Series"},
        {event + " Heat " + heat + " Single", "Single"},
    };
    for (const auto& [job, kind] : jobs) {
        const printer::Pdf_file pdf(folder, job);
        const std::string name = std::filesystem::path(pdf.Path()).filename().string();
        EXPECT_LE(name.size(), 255u) << name;
        EXPECT_EQ(name.rfind(event + " Heat", 0), 0u) << name;
        EXPECT_TRUE(std::regex_search(name, std::regex("7~[0-9a-f]{16} " + kind + " \\d{8}-\\d{6}\\.pdf$"))) << name;
    }
}

// The report's PDF is saved whole or not at all: a folder that refuses it is told as the failure it is,
// and nothing stands under the name.
TEST(Printer, a_pdf_file_that_cannot_be_saved_fails_and_leaves_nothing_under_its_name) {
    if (printer::Printer_Installed()) GTEST_SKIP() << "a printer is installed here";
    const std::string folder = Test_folder() + "/report";
    for (const Pdf_refusal& c : Pdf_Refusals(folder)) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        printer::Printer printer(folder, "Vantorel_HDMI");
        printer.Print("Report");
        const std::string file = printer.Output_File();
        ASSERT_FALSE(file.empty());
        c.refuse(file);
        EXPECT_EQ(printer.End_Doc(), c.error);
        EXPECT_EQ(printer.Output_File(), file);
        EXPECT_FALSE(std::filesystem::is_regular_file(file));
        EXPECT_EQ(printer::Print_Failure_Text(file, c.error).rfind("The printout could not be saved as " + file, 0), 0u);
    }
}

}  // namespace
