// The export area of the results window: its settings, the folder choice and the Export button on the
// rows the window shows.
#include "Checked_items.h"
#include "Test_dialogs.h"
#include "tests/review/Heat_fixture.h"
#include "platform/ui/Command_button.h"
#include "platform/ui/Picture_box.h"
#include "platform/vb/Error_trap.h"
#include "results/Export_panel.h"
#include "results/Frm_results.h"
#include "results/Module_Vantorel_export.h"
#include "results/Results_export.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace Module_Vantorel;
namespace stdfs = std::filesystem;

// Each test gets an ini file in the test folder that names a results folder and format 1, and the
// results window's export panel loads both. TearDown drops the heat provider, closes any open
// file, resets the mode flags and the window's results, and checks that every queued dialog answer
// was used.
class Export_panel_window : public ::testing::Test {
protected:
    void SetUp() override {
        Ini_file_path = Test_folder() + "/vantorel.ini";
        folder = Test_folder() + "/results";
        stdfs::create_directories(folder);
        Non_dependant::Write_Ini("Canoe", "export_folder", folder, Ini_file_path);
        Non_dependant::Write_Ini("Canoe", "expformat", "1", Ini_file_path);
        panel().Load_Export_format();
        panel().Load_Export_Folder();
    }
    void TearDown() override {
        Results_export::Open_Heat_Provider = nullptr;
        if (file.File_open()) file.Close_File();
        Vantorel_Mode = false;
        Is_Compiled = false;
        Frm_results::Instance().Clear_Results();
        Test_dialogs::Instance().Expect_All_Answers_Used();
    }
    // The panel belongs to the window returned by Frm_results::Instance(), so its state carries
    // over between tests unless TearDown resets it.
    static Export_panel& panel() { return *Frm_results::Instance().Export; }

    // A heat open for review whose window shows two rows.
    void Open_Heat() {
        Vantorel_Mode = true;
        const std::string path = Test_folder() + "/REGATTAHeat5_2016.kd3";
        Heat_layout layout;
        // Two regular frames are written as a heat file, which is then opened as the capture file.
        layout.frames = Regular_Frames(2, layout.start_tick, layout.start_events);
        Write_Heat(path, layout);
        file.File_name(path);
        file.Open_RGB_File();
        file.Last_Capture_time("32712340");  // captured until 9:05:12
        // Export reads the open heat through this provider. It captures the fixture, which is why
        // TearDown sets it back to nullptr.
        Results_export::Open_Heat_Provider = [this] { return Results_export::Open_Heat{&file, " 9:05:12,34"}; };
        Frm_results& w = Frm_results::Instance();
        w.Lbl_heat->setText("5");
        // In the CSV the time's leading space is dropped and the empty delta of the DSQ row adds
        // no field, as the export test expects.
        const char* rows[][4] = {{"1", "2", " 01:05,00", "+0,00"}, {"2", "1", "DSQ", ""}};
        for (int row = 0; row < 2; ++row) {
            w.Lbl_result_rank(row).setText(rows[row][0]);
            w.Lbl_result_lane(row).setText(rows[row][1]);
            w.Lbl_result_time(row).setText(rows[row][2]);
            w.Lbl_result_delta_time(row).setText(rows[row][3]);
        }
    }

    std::string folder;
    cls_VideoFile_handler file;
};

TEST_F(Export_panel_window, Format_and_folder_come_from_the_ini_file_and_a_click_writes_them) {
    // SetUp stored format 1 and the folder, so option 1 is checked and the folder path shows as
    // the folder picture's tooltip.
    EXPECT_TRUE(panel().Opt_exp_format(1).isChecked());
    EXPECT_EQ(Export_Folder, folder);
    EXPECT_EQ(panel().Pict_export_folder->toolTip().toStdString(), folder);

    Non_dependant::Write_Ini("Canoe", "expformat", "2", Ini_file_path);
    panel().Load_Export_format();
    EXPECT_TRUE(panel().Opt_exp_format(2).isChecked());

    // A value that names no format, or is no number, is reported and nothing else: the choice stays.
    std::vector<std::string> reports;
    // With Is_Compiled set, each bad value is expected to reach this reporter as a location and
    // number, and no prompt is expected.
    vb::Set_Error_Reporter([&](const std::string&, int32_t number, int32_t, const std::string& where,
                               const std::string&) { reports.push_back(where + " " + std::to_string(number)); });
    Is_Compiled = true;
    for (const char* value : {"3", "CSV"}) {
        Non_dependant::Write_Ini("Canoe", "expformat", value, Ini_file_path);
        panel().Load_Export_format();
    }
    vb::Set_Error_Reporter(nullptr);
    // "3" names no format and gives 9, while "CSV" is no number and gives 13; both come from
    // Load_Export_format.
    EXPECT_EQ(reports, (std::vector<std::string>{"Load_Export_format of Form Frm_results 9",
                                                 "Load_Export_format of Form Frm_results 13"}));
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Prompts().empty());
    EXPECT_TRUE(panel().Opt_exp_format(2).isChecked());

    // Clicking an option writes its number to the ini file at once.
    panel().Opt_exp_format(1).click();
    EXPECT_EQ(Non_dependant::Read_Ini("Canoe", "expformat", Ini_file_path, ""), "1");

    const std::string chosen = Test_folder() + "/elsewhere";
    stdfs::create_directories(chosen);
    // A folder answer stores the folder in Export_Folder and in the ini file, while a cancelled
    // dialog (nullopt) leaves the folder as it was.
    Test_dialogs::Instance().Answer_Folder(chosen);
    panel().Pict_export_folder_Click();
    EXPECT_EQ(Export_Folder, chosen);
    EXPECT_EQ(Non_dependant::Read_Ini("Canoe", "export_folder", Ini_file_path, ""), chosen);
    Test_dialogs::Instance().Answer_Folder(std::nullopt);
    panel().Pict_export_folder_Click();
    EXPECT_EQ(Export_Folder, chosen);
}

TEST_F(Export_panel_window, Export_writes_the_shown_rows_and_says_where) {
    Open_Heat();
    panel().Cmd_export->click();
    // The file name comes from the heat label 5, and format 1 writes a CSV.
    const std::string csv = folder + "/VN_Result_Heat5.csv";
    ASSERT_TRUE(stdfs::exists(csv));
    std::ifstream in(csv, std::ios::binary);
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Rows are joined with ';' and ended by CRLF, and an "end" line follows the last row.
    EXPECT_NE(text.find("\r\n1;2;01:05,00;+0,00\r\n2;1;DSQ\r\nend\r\n"), std::string::npos) << text;
    EXPECT_FALSE(panel().Frm_export_mess->isHidden());
    EXPECT_EQ(panel().Text_export_mess->toPlainText().toStdString(), "Exported results to file:\n" + csv);
    panel().Cmd_result_export_OK->click();
    EXPECT_TRUE(panel().Frm_export_mess->isHidden());

    panel().Opt_exp_format(2).click();
    panel().Cmd_export->click();
    // Format 2 writes XML under the same base name.
    EXPECT_TRUE(stdfs::exists(folder + "/VN_Result_Heat5.xml"));
    EXPECT_FALSE(panel().Frm_export_mess->isHidden());
    panel().Cmd_result_export_OK->click();
    panel().Opt_exp_format(1).click();

    // The folder gone: nothing written, the message panel stays hidden.
    stdfs::remove_all(folder);
    // The queued OK answers the message box that reports the missing folder.
    Test_dialogs::Instance().Answer(ui::vbOK);
    panel().Cmd_export->click();
    EXPECT_EQ(Last(Test_dialogs::Instance().Shown_Prompts()), "Result export folder not found!");
    EXPECT_TRUE(panel().Frm_export_mess->isHidden());
}

TEST_F(Export_panel_window, Without_an_open_heat_there_is_nothing_to_export) {
    // No heat provider is set here, so both formats prompt "Nothing to export!" and leave the
    // folder empty.
    for (int16_t format : {1, 2}) {
        SCOPED_TRACE(format);
        panel().Opt_exp_format(format).click();
        Test_dialogs::Instance().Answer(ui::vbOK);
        panel().Cmd_export->click();
        EXPECT_EQ(Last(Test_dialogs::Instance().Shown_Prompts()), "Nothing to export!");
        EXPECT_TRUE(stdfs::is_empty(folder));
        EXPECT_TRUE(panel().Frm_export_mess->isHidden());
    }
}

// Without a chosen folder results go to the documents folder, which only an export makes.
TEST_F(Export_panel_window, The_documents_folder_is_made_by_the_first_export_into_it) {
    // HOME and XDG_CONFIG_HOME point into the test folder and the ini file is removed, so the
    // reloaded window has no stored folder and falls back to Documents under the new home. Both
    // variables are restored at the end.
    const std::string home = Test_folder() + "/home", documents = home + "/Documents";
    const std::string old_home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const char* old_config = std::getenv("XDG_CONFIG_HOME");
    const std::string kept_config = old_config ? old_config : "";
    setenv("HOME", home.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
    stdfs::remove(Ini_file_path);
    Frm_results::Instance().Unload();
    // Posted deferred deletes are delivered, so the unloaded window is gone before Instance() is
    // asked for a window again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Frm_results& w = Frm_results::Instance();  // the load reads the folder
    EXPECT_EQ(Export_Folder, documents);
    // Loading only names the Documents folder; it is not created until an export writes into it.
    EXPECT_FALSE(stdfs::exists(documents));
    Open_Heat();
    w.Export->Cmd_export->click();
    EXPECT_TRUE(stdfs::exists(documents + "/VN_Result_Heat5.csv"));
    setenv("HOME", old_home.c_str(), 1);
    if (old_config) setenv("XDG_CONFIG_HOME", kept_config.c_str(), 1);
    else unsetenv("XDG_CONFIG_HOME");
}

}  // namespace
