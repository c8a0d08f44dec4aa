/*
 * Tests KDR_error_form, the window that opens when a trapped handler fails, and its buttons. SetUp
 * fills the Module_Vantorel state the report draws on and installs the form's error reporter.
 * Fail_In_Handler then raises error 53 inside vb::Trap, so each test starts from a shown report.
 * Instance gives the same form while it stays loaded; closing unloads it, and the next report
 * builds a fresh one. Queued dialog answers, a mailto handler and a file size limit stand in for
 * the user, the mail program and a full disk.
 */
#include "Test_dialogs.h"
#include "Test_limits.h"
#include "shell/KDR_error_form.h"
#include "shell/Module_AppUserData.h"
#include "shell/Module_Vantorel.h"
#include "platform/sys/Sys_clock.h"
#include "platform/vb/Error_trap.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QUrl>
#include <QUrlQuery>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace {

// Stands in for the desktop's mail program.
class Mail_program : public QObject {
    Q_OBJECT
public:
    // The last link that QDesktopServices routed here; it stays invalid if none came.
    QUrl opened;
public slots:
    // Declared as a slot because setUrlHandler calls it by the name "Open".
    void Open(const QUrl& url) { opened = url; }
};

std::string Read_File(const std::string& path) {
    // Binary mode keeps the CRLF endings that the expected entries spell out.
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Pattern of a date-time stamp. It is used to replace stamps with <now> and to match them inside
// the mail body.
const std::string Date_Time = R"(\d{4}-\d\d-\d\d \d\d:\d\d:\d\d)";
// Pattern of the version line with the number left open and the dots in the name escaped.
const std::string Version = R"(Vantorel_HDMI, Full v\. version \d+\.\d+\.\d+ rm2 Compile date: 2016-07-20 19:35)";

// The version as the report writes it, taken from the report's own version line.
std::string Program_Version() {
    // Takes the dotted version number from the report, so the expected log entry can be built
    // without knowing it. Gives an empty string if the report has no such line.
    std::string report = KDR_error_form::Instance().Report_Text();
    std::smatch match;
    std::regex_search(report, match, std::regex(R"(Program version (\d+\.\d+\.\d+) )"));
    return match[1];
}

class KDR_error_form_test : public testing::Test {
protected:
    void SetUp() override {
        using namespace Module_Vantorel;
        Is_Compiled = true;
        Program_Name = "Vantorel_HDMI, Full v.";
        Run_Mode = 2;
        g_Computer_Name = "RACE-PC";
        CPU_Info = "Intel Core i5";
        OS_Version = "Debian GNU/Linux 12";
        CPU_Bitness = "64";
        OS_Bitness = "64";
        AppData_Folder = Module_AppUserData::Get_AppData_Folder();
        // 61 s ago, across the tick's wrap as well
        Replay_Start_Tick = static_cast<int32_t>(static_cast<uint32_t>(sys::timeGetTime()) - 61000u);
        KDR_error_form::Install_Error_Reporter();
    }
    // Removes the reporter the form installed, so no later test reaches it.
    void TearDown() override { vb::Set_Error_Reporter(nullptr); }

    // What a trapped handler of the program does when its body fails; gives the line raised at.
    int32_t Fail_In_Handler(const std::string& location, const std::string& extra = {}) {
        int32_t line = 0;
        vb::Trap(Module_Vantorel::Is_Compiled, location, [&] {
            // __LINE__ + 1 is the line of the Raise call, which the report must name.
            line = __LINE__ + 1;
            vb::Raise(vb::Err_File_Not_Found);
        }, extra);
        return line;
    }
};

TEST_F(KDR_error_form_test, a_trapped_error_shows_the_top_most_window_with_the_four_report_lines) {
    int32_t line = Fail_In_Handler("Kill_File of Module Module_dependant");
    KDR_error_form& form = KDR_error_form::Instance();
    EXPECT_TRUE(form.Visible());
    EXPECT_TRUE(form.Top_Most());
    EXPECT_EQ(form.Caption(), "Vantorel_HDMI, Full v. error");
    EXPECT_EQ(form.Label1->text(), "Vantorel_HDMI, Full v. error report");
    // The line starts with the computer name and CPU; the RAM figure after them varies.
    EXPECT_EQ(form.Label_PC_info->text().toStdString().rfind("RACE-PC Intel Core i5 Ram: ", 0), 0u);
    EXPECT_EQ(form.Label_Windows_version->text(), "Debian GNU/Linux 12\nCPU = 64 OS = 64");

    // The report writes "Program version". Extra information carries the extra text, here empty,
    // straight before "program name:", then an uptime of 1 minute and 1 to 9 seconds.
    std::regex report("Location of error: Kill_File of Module Module_dependant line: " + std::to_string(line) +
                      "\r\n"
                      "error description: 53, File not found\r\n" +
                      std::regex_replace(Version, std::regex(" version "), " Program version ") +
                      "\r\n"
                      R"(Extra information: program name: Vantorel_HDMI, Full v\. Uptime:  01:0[1-9],\d\d)"  // a slow run may take seconds
                      "\r\n");
    EXPECT_TRUE(std::regex_match(form.Report_Text(), report)) << form.Report_Text();
    // The label shows the report without carriage returns.
    EXPECT_EQ(form.err_lbl->text().toStdString().find('\r'), std::string::npos);

    QImage picture = form.grab().toImage();
    // Integer division gives 571 pixels.
    EXPECT_EQ(picture.width(), 8565 / 15);
    if (const char* folder = std::getenv("VANTOREL_SCREENSHOTS")) picture.save(QString(folder) + "/KDR_error_form.png");
}

TEST_F(KDR_error_form_test, continue_hides_and_a_new_report_replaces_the_old_but_keeps_the_comments) {
    Fail_In_Handler("First of Form Frm_kanot_2");
    KDR_error_form& form = KDR_error_form::Instance();
    form.Text_error_comments->setPlainText("clicked lane 3");
    // Continue hides the form but keeps it loaded, which is why the comment text survives into the
    // next report.
    form.Cmd_continue->click();
    EXPECT_FALSE(form.Visible());
    EXPECT_TRUE(ui::Is_Loaded("KDR_error_form"));

    Fail_In_Handler("Second of Form Frm_kanot_2", "heat 4");
    EXPECT_TRUE(form.Visible());
    EXPECT_EQ(form.Report_Text().find("First"), std::string::npos);
    EXPECT_NE(form.Report_Text().find("Second of Form Frm_kanot_2"), std::string::npos);
    // The extra text "heat 4" runs straight into "program name:".
    EXPECT_NE(form.Report_Text().find("Extra information: heat 4program name: "), std::string::npos);
    EXPECT_EQ(form.Text_error_comments->toPlainText(), "clicked lane 3");
}

TEST_F(KDR_error_form_test, closing_unloads_and_the_next_report_loads_afresh) {
    Fail_In_Handler("First of Form Frm_kanot_2");
    KDR_error_form::Instance().Text_error_comments->setPlainText("gone after close");
    // close() unloads the form, so Instance builds a new one that reads Program_Name afresh and
    // starts with empty comments.
    EXPECT_TRUE(KDR_error_form::Instance().close());
    EXPECT_FALSE(ui::Is_Loaded("KDR_error_form"));
    Module_Vantorel::Program_Name = "Renamed";
    Fail_In_Handler("Second of Form Frm_kanot_2");
    EXPECT_EQ(KDR_error_form::Instance().Caption(), "Renamed error");
    EXPECT_EQ(KDR_error_form::Instance().Text_error_comments->toPlainText(), "");
}

TEST_F(KDR_error_form_test, save_in_log_file_appends_the_entry_and_says_where) {
    Fail_In_Handler("Kill_File of Module Module_dependant");
    KDR_error_form& form = KDR_error_form::Instance();
    std::string path = Module_Vantorel::AppData_Folder + "/Vantorel_errlog.txt";
    // Each press appends one entry and shows one box, so an answer is queued before each.
    Test_dialogs::Instance().Answer(ui::vbOK);
    form.Cmd_save_log->click();
    form.Text_error_comments->setPlainText("second\nline");
    Test_dialogs::Instance().Answer(ui::vbOK);
    form.Cmd_save_log->click();

    ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 2u);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt, "Error info appended to file: " + path);
    std::string version = "Vantorel_HDMI, Full v. version " + Program_Version() + " rm2 Compile date: 2016-07-20 19:35";
    // An entry is a "Saved  at:" stamp, then version, computer and report. The comments follow
    // with LF made CRLF, then 44 stars. The first entry's empty comments leave a bare CRLF before
    // its stars.
    std::string entry_head = "Saved  at: <now>\r\n\r\n" + version + "\r\n Computer: RACE-PC\r\n\r\n" + form.Report_Text() + "\r\n";
    std::string stars = std::string(44, '*') + "\r\n";
    // Stamps become <now>, so the comparison does not depend on the clock.
    std::string text = std::regex_replace(Read_File(path), std::regex(Date_Time), "<now>");
    EXPECT_EQ(text, entry_head + "\r\n" + stars + entry_head + "second\r\nline\r\n" + stars);
}

TEST_F(KDR_error_form_test, every_press_on_a_missing_log_folder_gives_log_error_and_the_report_stays) {
    Fail_In_Handler("Kill_File of Module Module_dependant");
    Module_Vantorel::AppData_Folder = Test_folder() + "/missing";
    for (int press = 0; press < 2; ++press) {
        Test_dialogs::Instance().Answer(ui::vbOK);
        KDR_error_form::Instance().Cmd_save_log->click();
    }
    const auto& shown = Test_dialogs::Instance().Shown_Dialogs();
    ASSERT_EQ(shown.size(), 2u);
    // Each press on the missing folder shows the same Log error box with 76, and the form stays
    // visible afterwards.
    for (const auto& dialog : shown) EXPECT_EQ(dialog.prompt, "Log errorPath not found 76");
    EXPECT_TRUE(KDR_error_form::Instance().Visible());
}

TEST_F(KDR_error_form_test, send_mail_hands_an_encoded_link_that_decodes_back_to_the_report) {
    Mail_program mail;
    // Routes mailto links to Mail_program::Open. The handler is removed right after the click so
    // that it does not outlive `mail`.
    QDesktopServices::setUrlHandler("mailto", &mail, "Open");
    Fail_In_Handler("Kill_File of Module Module_dependant", "lanes & times #3");
    KDR_error_form& form = KDR_error_form::Instance();
    // Comments holding &, =, #, % and + must be encoded in the link and decode back unchanged.
    form.Text_error_comments->setPlainText("A&B=1 #2 50% +x\nsecond line");
    form.Cmd_mailto->click();
    QDesktopServices::unsetUrlHandler("mailto");

    ASSERT_TRUE(mail.opened.isValid()) << form.Mail_Link();
    EXPECT_EQ(mail.opened.scheme(), "mailto");
    EXPECT_EQ(mail.opened.path(), "support@example.org");
    QUrlQuery query(mail.opened);
    EXPECT_EQ(query.queryItemValue("Subject", QUrl::FullyDecoded), " Vantorel_HDMI, Full v. error");
    std::string body = query.queryItemValue("Body", QUrl::FullyDecoded).toStdString();
    // The body is a Gen.at stamp, version and computer, each ended by // and CRLF. Then comes the
    // report, captured by the group, followed by // and the comments. [^] matches any character,
    // line ends included.
    std::regex expected("Gen\\.at: " + Date_Time + "//\r\n " +
                        std::regex_replace(Version, std::regex(" version "), " Program version ") +
                        "//\r\n Computer: RACE-PC//\r\n  ([^]*)//  A&B=1 #2 50% \\+x\r\nsecond line");
    std::smatch parts;
    ASSERT_TRUE(std::regex_match(body, parts, expected)) << body;
    // The captured part must equal the report exactly, so the link loses nothing.
    EXPECT_EQ(parts[1].str(), form.Report_Text());
}

TEST_F(KDR_error_form_test, print_report_writes_the_document_and_hides_the_progress_bar) {
    Fail_In_Handler("Kill_File of Module Module_dependant");
    KDR_error_form& form = KDR_error_form::Instance();
    // A successful print shows no box, hides the progress bar and leaves exactly one .pdf in
    // AppData_Folder.
    form.Cmd_print_error->click();
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
    EXPECT_FALSE(form.ProgressBar1->isVisible());
    int pdfs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(Module_Vantorel::AppData_Folder))
        if (entry.path().extension() == ".pdf") ++pdfs;
    EXPECT_EQ(pdfs, 1);

    // A folder that cannot take the whole document (full): the report says so, and no progress is shown.
    Test_dialogs::Instance().Answer(ui::vbOK);
    // A 300-byte file size limit stops the PDF part-way, which must give one box starting "The
    // printout could not be saved as ".
    With_File_Size_Limit(300, [&] { form.Cmd_print_error->click(); });
    ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt.rfind("The printout could not be saved as ", 0), 0u)
        << Test_dialogs::Instance().Shown_Dialogs()[0].prompt;
    EXPECT_FALSE(form.ProgressBar1->isVisible());
    // Clears the recorded boxes so that the count below starts from zero.
    Test_dialogs::Instance().Reset();

    Module_Vantorel::AppData_Folder = Test_folder() + "/missing";
    Test_dialogs::Instance().Answer(ui::vbOK);
    // With the folder missing, the print shows a different box, the one about the printer.
    form.Cmd_print_error->click();
    ASSERT_EQ(Test_dialogs::Instance().Shown_Dialogs().size(), 1u);
    EXPECT_EQ(Test_dialogs::Instance().Shown_Dialogs()[0].prompt, "No printer availible");
}

TEST_F(KDR_error_form_test, exit_program_ends_at_once) {
    Fail_In_Handler("Kill_File of Module Module_dependant");
    // The click runs in a forked child, which must end with code 0.
    EXPECT_EXIT(KDR_error_form::Instance().Cmd_exit->click(), testing::ExitedWithCode(0), "");
}

TEST_F(KDR_error_form_test, in_a_development_run_an_untrapped_error_of_a_click_is_reported_at_the_event_loop) {
    Fail_In_Handler("Kill_File of Module Module_dependant");
    Module_Vantorel::Is_Compiled = false;
    Module_Vantorel::AppData_Folder = Test_folder() + "/missing";
    KDR_error_form& form = KDR_error_form::Instance();
    QPointF centre(form.Cmd_save_log->width() / 2.0, form.Cmd_save_log->height() / 2.0);
    QMouseEvent press(QEvent::MouseButtonPress, centre, form.Cmd_save_log->mapToGlobal(centre), Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QMouseEvent release(QEvent::MouseButtonRelease, centre, form.Cmd_save_log->mapToGlobal(centre), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    // A real press and release go through Qt's event delivery rather than click(). With
    // Is_Compiled false, the save's error 76 leaves the button's handler, is reported with
    // location "Event loop" and shows no box.
    QCoreApplication::sendEvent(form.Cmd_save_log, &press);
    QCoreApplication::sendEvent(form.Cmd_save_log, &release);
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
    EXPECT_EQ(form.Report_Text().rfind("Location of error: Event loop line: ", 0), 0u) << form.Report_Text();
    EXPECT_NE(form.Report_Text().find("error description: 76, Path not found"), std::string::npos);
}

TEST_F(KDR_error_form_test, numbers_beyond_16_bits_reach_the_report_whole) {
    // -2147467259 and 70000 both lie outside 16 bits; the report must keep them in full.
    KDR_error_form::Instance().KDR_Error_Handler("Component failure", -2147467259, 70000, "Open of Class Module X", "");
    EXPECT_EQ(KDR_error_form::Instance().Report_Text().rfind(
                  "Location of error: Open of Class Module X line: 70000\r\n"
                  "error description: -2147467259, Component failure\r\n", 0),
              0u);
}

}  // namespace

#include "KDR_error_form_test.moc"
