// The program's own start (Start_Program, as main runs it): the flag that arms the traps is as a new process
// finds it, and the first window loads before the event loop runs.
#include "Checked_items.h"
#include "Test_dialogs.h"
#include "app/Form_Vantorel_Full_Startup.h"
#include "app/Module_Vantorel_windows.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Program_state.h"
#include "platform/vb/Vb_text.h"
#include "review/Frm_kanot_2.h"
#include "shell/KDR_error_form.h"
#include "shell/Module_Vantorel.h"
#include "shell/Non_dependant.h"
#include "tools/Sample_heat.h"

#include <QCoreApplication>
#include <QRadioButton>

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <optional>

namespace {

using namespace Module_Vantorel;

// Whatever a start asks is answered as an operator in a hurry would: OK, Yes, Cancel for a file or a text.
class Answer_everything final : public ui::Dialog_service {
public:
    int32_t Message_Box(const std::string&, int32_t buttons, const std::string&) override {
        return (buttons & 7) == ui::vbYesNo || (buttons & 7) == ui::vbYesNoCancel ? ui::vbYes : ui::vbOK;
    }
    std::optional<std::string> Input_Box(const std::string&, const std::string&, const std::string&) override {
        return std::nullopt;
    }
    std::optional<std::string> Open_File(const ui::File_Request&) override { return std::nullopt; }
    std::optional<std::string> Browse_Folder(const std::string&, const std::string&) override { return std::nullopt; }
};

class Program_start : public testing::Test {
protected:
    void SetUp() override {
        folder = Test_folder() + "/data/vantorel";
        std::filesystem::create_directories(folder);
    }
    void TearDown() override {
        redirect.reset();
        ui::Application::Set_Arguments(std::nullopt);
        Non_dependant::Set_Development_Run(std::nullopt);
        vb::Set_Error_Reporter(nullptr);
        ui::Set_Dialog_Service(&Test_dialogs::Instance());
    }
    void Write_Ini_File(const std::string& content) { std::ofstream(folder + "/Vantorel_HDMI.ini") << content; }
    // The program's start with these arguments; every error report is kept as "number location".
    void Start(const QStringList& arguments) {
        ui::Application::Set_Arguments(arguments);
        redirect.emplace([this](const VbError& e, std::string_view location, std::string_view) {
            reports.push_back(std::to_string(e.Number()) + " " + std::string(location));
        });
        Start_Program();
        for (int round = 0; round < 3; ++round) QCoreApplication::processEvents();
    }
    // What the next start finds: no window, the program-wide state of a new process.
    void Stop() {
        ui::Destroy_All_Forms();
        vb::Reset_Program_State();
        redirect.reset();
        reports.clear();
    }

    std::string folder;
    std::vector<std::string> reports;
    std::optional<vb::Report_Redirect> redirect;
};

// "Enter custom crop" takes any answer; one that is not two numbers is told at every later start by the
// start-up window's load, and the start goes on to its window. The benchmark report names that preset.
TEST_F(Program_start, A_custom_crop_that_is_not_two_numbers_is_reported_once_and_the_start_goes_on) {
    struct Row {
        const char* crop;
        int32_t error;
        const char* description;
    };
    for (const Row& r : {Row{"440x1080", vb::Err_Subscript, "Subscript out of range"},
                         Row{"440*abc", vb::Err_Type_Mismatch, "Type mismatch"},
                         Row{"40000*2", vb::Err_Overflow, "Overflow"}}) {
        SCOPED_TRACE(r.crop);
        Write_Ini_File(std::string("[settings]\ncustomcrop=") + r.crop + "\n");
        ASSERT_FALSE(Is_Compiled);
        Start({});
        EXPECT_EQ(reports, std::vector<std::string>{std::to_string(r.error) + " Form_Load of Form Form_Vantorel_Full_Startup"});
        Form_Vantorel_Full_Startup& w = Form_Vantorel_Full_Startup::Instance();
        EXPECT_TRUE(w.isVisible());
        EXPECT_EQ(w.Option_crop(5).text().toStdString(), r.crop);
        EXPECT_TRUE(w.Option_crop(2).isChecked());
        const std::vector<std::string> lines = vb::Split(w.JPEG_Bench_mess, "\r\n");
        ASSERT_EQ(lines.size(), 11u) << w.JPEG_Bench_mess;
        for (int i = 4; i < 9; ++i) EXPECT_EQ(lines[i].substr(lines[i].size() - 2), "ms") << lines[i];
        EXPECT_EQ(lines[9], std::string(r.crop) + " =  not measured, " + r.description);
        EXPECT_EQ(lines[10], "---Report end---");

        // Chosen, the custom option is refused by the crop it would set, which stays.
        w.Option_crop(5).click();
        EXPECT_EQ(Last(reports), std::to_string(r.error) + " Set_My_Crop of Form Form_Vantorel_Full_Startup");
        EXPECT_EQ(Crop_Width, 440);
        EXPECT_EQ(Crop_Height, 1080);

        // The choice is saved as made; the next start tells the crop once more, once, and takes the
        // default preset, so that the camera has a picture to record.
        Stop();
        Start({});
        EXPECT_EQ(reports, std::vector<std::string>{std::to_string(r.error) + " Form_Load of Form Form_Vantorel_Full_Startup"});
        EXPECT_TRUE(Form_Vantorel_Full_Startup::Instance().Option_crop(2).isChecked());
        EXPECT_EQ(Crop_Width, 440);
        EXPECT_EQ(Crop_Height, 1080);
        Stop();
    }
}

// An error that no trap catches while the first window loads (a development run arms none) reaches the
// common error report, which names the start, and the window is shown as its load left it.
TEST_F(Program_start, An_error_no_trap_catches_while_the_first_window_loads_reaches_the_error_report) {
    Write_Ini_File("[Canoe]\ncapture_type=7\n");
    ui::Application::Set_Arguments(QStringList{"--development"});
    Start_Program();
    EXPECT_FALSE(Is_Compiled);
    const std::string report = KDR_error_form::Instance().Report_Text();
    EXPECT_EQ(report.rfind("Location of error: Program start line: ", 0), 0u) << report;
    EXPECT_NE(report.find("error description: 340, Control array element '7' doesn't exist"), std::string::npos) << report;
    EXPECT_NE(report.find("Extra information: Load of the first window Form_Vantorel_Full_Startup"), std::string::npos)
        << report;
    EXPECT_TRUE(KDR_error_form::Instance().isVisible());
    EXPECT_TRUE(Form_Vantorel_Full_Startup::Instance().isVisible());
}

// No value of a setting the start reads ends the start: each is reported or its default taken, and the
// start-up window shows, with the review window behind it holding the heat the command line names. The first
// bad value of a step ends that step, so keys read in one step go into different starts.
TEST_F(Program_start, No_value_of_a_setting_read_at_the_start_ends_the_start) {
    const std::string heat = Test_folder() + "/heat.kd3";
    Sample_heat::Layout layout;
    layout.frames = 4;
    Sample_heat::Write(heat, layout);
    using Setting = std::pair<const char*, const char*>;  // section, key
    const std::vector<Setting> first = {
        {"Settings", "timing"}, {"Settings", "osbitness"}, {"Settings", "cpubitness"}, {"Settings", "cropsizeindex"},
        {"settings", "customcrop"}, {"settings", "initial_q"}, {"setting", "Lanelinelength"},
        {"capturesettings", "friendlyname"}, {"capturesettings", "videoproperty"}, {"Canoe", "capture_type"},
        {"Canoe", "event_name"}, {"Canoe", "Lanes"}, {"Canoe", "Goalline"}, {"Canoe", "Lane_Zero"},
        {"Canoe", "ShowLanes"}, {"Canoe", "ShowGoalline"}, {"Canoe", "Rotate"}, {"Canoe", "FlipLanes"},
        {"Canoe", "last_captured_file"}, {"Canoe", "export_folder"}, {"Canoe", "expformat"}, {"Canoe", "event_logo"},
        {"Canoe", "save_folder1"}, {"controlbox", "serial_port"}, {"windowpos", "Frm_kanot_2"},
        {"windowpos", "Form_capture_multi_file"}, {"windowpos", "Form_Auto_detect"}};
    // Read before the initialisation's other numbers; the lane count only after lane marks it can read.
    const std::vector<Setting> second = {{"Settings", "timingcorrection"}, {"Canoe", "Lane_num"}};
    const std::string values[] = {"abc", "440x1080", "4294967296", "", std::string(600, '9')};
    Answer_everything dialogs;
    ui::Set_Dialog_Service(&dialogs);
    for (const bool with_heat : {false, true}) {
        for (const std::vector<Setting>* keys : {&first, &second}) {
            for (const std::string& value : values) {
                SCOPED_TRACE(std::string(with_heat ? "heat, " : "plain, ") + keys->front().second + " ... = " +
                             value.substr(0, 12));
                // A section once, as the program writes it: names are compared without regard to case.
                std::map<QString, std::string> sections;
                if (keys == &second) sections["canoe"] = "Lanes=00200030\n";
                for (const auto& [section, key] : *keys) sections[QString(section).toLower()] += std::string(key) + "=" + value + "\n";
                std::string ini;
                for (const auto& [section, lines] : sections) ini += "[" + section.toStdString() + "]\n" + lines;
                Write_Ini_File(ini);
                Start(with_heat ? QStringList{QString::fromStdString(heat)} : QStringList{});
                for (const std::string& report : reports) EXPECT_EQ(report.find("Program start"), std::string::npos) << report;
                EXPECT_TRUE(ui::Is_Loaded("Form_Vantorel_Full_Startup") &&
                            Form_Vantorel_Full_Startup::Instance().isVisible());
                ASSERT_TRUE(ui::Is_Loaded("Frm_kanot_2"));
                if (with_heat) EXPECT_TRUE(Frm_kanot_2::Instance().Replay_File.File_open());
                Stop();
            }
        }
    }
}

}  // namespace
