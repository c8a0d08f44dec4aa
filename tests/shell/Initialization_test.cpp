#include "Test_dialogs.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/VbError.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_Vantorel_startup.h"
#include "shell/Non_dependant.h"
#include "platform/controlbox/Interface_kit.h"
#include "platform/sound/Wave_player.h"
#include "platform/trace/Trace_viewer.h"
#include "resources/Resources.h"
#include "shell/Module_verify_phidget.h"
#include "shell/mTrace.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

using namespace Module_Vantorel;

TEST(Initialization, Fills_the_state_from_the_folder_and_the_ini_file) {
    std::filesystem::create_directories(Test_folder() + "/data/vantorel");
    std::ofstream(Test_folder() + "/data/vantorel/Vantorel_HDMI.ini")
        << "[settings]\ntimingcorrection=-40\n[setting]\nLanelinelength=150\n[capturesettings]\nfriendlyname=Cam\n";
    Vantorel_Initialization();
    EXPECT_EQ(AppData_Folder, Test_folder() + "/data/vantorel");
    EXPECT_EQ(Ini_file_path, AppData_Folder + "/Vantorel_HDMI.ini");
    EXPECT_EQ(Program_Name, "Vantorel_HDMI, Full v.");
    EXPECT_FALSE(Program_Version.empty());
    EXPECT_TRUE(Vantorel_Mode);
    EXPECT_EQ(JPG_Start_Quality, 80);
    EXPECT_EQ(Timing_Correction, -40);
    EXPECT_EQ(Lane_Line_Length, 150);
    EXPECT_EQ(m_saved_Friendly_name, "Cam");
    EXPECT_EQ(m_saved_Video_prop_num, "-1");
    EXPECT_NE(Phys_RAM.find("% Free)"), std::string::npos);

    // Run once: a second call changes nothing.
    Lane_Line_Length = 1;
    Vantorel_Initialization();
    EXPECT_EQ(Lane_Line_Length, 1);
}

// The trace looks for its viewer before the event log has a folder: a runtime folder too long for a socket's
// path to the viewer is told in the event log at the start, once a run.
TEST(Initialization, A_trace_socket_path_no_socket_can_have_is_told_once_in_the_event_log) {
    std::filesystem::create_directories(Test_folder() + "/data/vantorel");
    std::ofstream(Test_folder() + "/data/vantorel/Vantorel_HDMI.ini") << "[Canoe]\n";
    const std::string runtime = std::getenv("XDG_RUNTIME_DIR");
    setenv("XDG_RUNTIME_DIR", (runtime + "/" + std::string(100, 'r')).c_str(), 1);
    const std::string told = trace::Viewer_Socket_Problem();
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(mTrace::Trace_Enabled(), 0);
    Vantorel_Initialization();
    EXPECT_EQ(mTrace::Trace_Reconnect(), 0);
    Vantorel_Initialization();
    std::ifstream in(AppData_Folder + "/Vantorel_eventlog.txt");
    const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = log.find(told + "\r\n");
    EXPECT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find(told, at + 1), std::string::npos) << log;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
}

// The built program is the run not started with --development; the kind is set at every initialisation.
TEST(Initialization, The_run_started_for_development_is_no_built_program) {
    struct Row {
        std::optional<bool> development;
        bool compiled_before, compiled;
    };
    for (const Row& r : {Row{true, true, false}, Row{false, false, true}, Row{std::nullopt, true, true},
                         Row{std::nullopt, false, false}}) {
        SCOPED_TRACE(std::to_string(r.development.value_or(-1)) + " " + std::to_string(r.compiled_before));
        Non_dependant::Set_Development_Run(r.development);
        Is_Compiled = r.compiled_before;
        Test_Compiled();
        EXPECT_EQ(Is_Compiled, r.compiled);
        EXPECT_EQ(Non_dependant::In_IDE(), !r.compiled);
    }
    Non_dependant::Set_Development_Run(std::nullopt);
    Is_Compiled = false;
}

// A value that is no number stops the initialisation at its step with the error report; the run-once
// flag stays off, so the next call runs the steps again and stops at the same one.
TEST(Initialization, A_value_that_is_no_number_stops_the_start_with_its_error) {
    std::filesystem::create_directories(Test_folder() + "/data/vantorel");
    const std::string ini = Test_folder() + "/data/vantorel/Vantorel_HDMI.ini";
    auto log = [] {
        std::ifstream in(AppData_Folder + "/Vantorel_eventlog.txt");
        return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    };
    std::vector<std::string> reports;
    vb::Set_Error_Reporter([&](const std::string&, int32_t number, int32_t, const std::string& location,
                               const std::string&) { reports.push_back(std::to_string(number) + " " + location); });
    Is_Compiled = true;
    const std::string where = " Vantorel_Initialization of Module Module_canoe";

    std::ofstream(ini) << "[Settings]\ntimingcorrection=abc\n[capturesettings]\nfriendlyname=Cam\n";
    Timing_Correction = 5;
    for (int call = 1; call <= 2; ++call) {
        SCOPED_TRACE(call);
        Vantorel_Initialization();
        EXPECT_EQ(reports, std::vector<std::string>(static_cast<size_t>(call), "13" + where));
        EXPECT_EQ(Timing_Correction, 5);
        EXPECT_EQ(m_saved_Friendly_name, "");  // the steps after it did not run
        EXPECT_EQ(log().find("Vantorel started"), std::string::npos);
    }

    reports.clear();
    std::ofstream(ini) << "[Settings]\ntimingcorrection=-40\n[setting]\nLanelinelength=-1e308\n"
                          "[capturesettings]\nfriendlyname=Cam\n";
    Vantorel_Initialization();
    EXPECT_EQ(reports, std::vector<std::string>{"6" + where});
    EXPECT_EQ(Timing_Correction, -40);
    EXPECT_EQ(m_saved_Friendly_name, "Cam");
    EXPECT_EQ(Lane_Line_Length, 0);
    EXPECT_NE(log().find("Vantorel started"), std::string::npos);
    Vantorel_Initialization();
    EXPECT_EQ(reports.size(), 2u);  // not done yet: it ran again

    vb::Set_Error_Reporter(nullptr);
    Is_Compiled = false;
    EXPECT_TRUE(Test_dialogs::Instance().Shown_Dialogs().empty());
}

}  // namespace

namespace {

using namespace Module_Vantorel;

// The program can run on a data folder that holds its ini file, or can take one; otherwise the reason
// is named with the folder. (A folder that refuses an ordinary user is seen from the review window.)
TEST(Initialization, A_data_folder_without_an_ini_that_cannot_take_one_is_refused_with_its_reason) {
    const std::string base = Test_folder() + "/folders";
    std::filesystem::create_directories(base + "/with_ini");
    std::ofstream(base + "/with_ini/Vantorel_HDMI.ini") << "[Canoe]\n";
    std::filesystem::create_directories(base + "/empty");
    std::ofstream(base + "/a_file") << "not a folder";
    const struct Case {
        std::string folder;
        int refusal;
    } cases[] = {{base + "/with_ini", 0}, {base + "/empty", 0}, {base + "/a_file", ENOTDIR}, {base + "/missing", ENOENT}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        EXPECT_EQ(Data_Folder_Refusal(c.folder),
                  c.refusal == 0 ? std::string()
                                 : "The data folder " + c.folder + " holds no settings file Vantorel_HDMI.ini and cannot "
                                   "take one (" + std::strerror(c.refusal) + "). Nothing could be saved there: the program ends.");
    }
    EXPECT_EQ(Ini_File_In(base + "/empty"), base + "/empty/Vantorel_HDMI.ini");
}

TEST(Initialization, Processor_text) {
    EXPECT_EQ(CPU_Info_Text(586, 4, 3400), "CPU= 586 4 core 3.4GHz");
    EXPECT_EQ(CPU_Info_Text(586, 8, 2394), "CPU= 586 8 core 2.4GHz");
    EXPECT_EQ(CPU_Info_Text(8664, 2, 3000), "CPU= 8664 2 core 3GHz");
    EXPECT_EQ(CPU_Info_Text(8664, 2, 2250), "CPU= 8664 2 core 2.2GHz");  // halves to even
    EXPECT_EQ(CPU_Info_Text(8664, 1, 0), "CPU= 8664 1 core 0GHz");
}

TEST(Initialization, Bitness_is_probed_once_per_computer) {
    std::filesystem::create_directories(Test_folder() + "/data/vantorel");
    std::string ini = Test_folder() + "/data/vantorel/Vantorel_HDMI.ini";
    Ini_file_path = ini;
    std::ofstream(ini) << "[Settings]\nosbitness=32\n";
    Check_Bitness();
    EXPECT_EQ(OS_Bitness, "32");
    EXPECT_EQ(CPU_Bitness, Non_dependant::Read_Ini("Settings", "cpubitness", ini, "N/A"));
    EXPECT_NE(CPU_Bitness, "N/A");
    EXPECT_EQ(Non_dependant::Read_Ini("Settings", "osbitness", ini, "N/A"), "32");
}

TEST(Initialization, Control_box_version_must_be_2_1_6) {
    EXPECT_TRUE(Module_verify_phidget::Is_Version_216(controlbox::Interface_kit().Library_Version()));
    EXPECT_FALSE(Module_verify_phidget::Is_Version_216("Phidget COM Library 2.1.6"));
    EXPECT_FALSE(Module_verify_phidget::Is_Version_216("Phidget COM Library 2.1.7 Phidget21 - Version 2.1.6"));
    Is_Compiled = true;
    EXPECT_TRUE(Module_verify_phidget::Verify_Phidgets());
    EXPECT_NE(Module_verify_phidget::Interface_Kit, nullptr);
}

TEST(Initialization, Start_sound_is_our_own_wave) {
    std::vector<uint8_t> pop = resources::Load_Res_Data("custom", "101");
    EXPECT_TRUE(sound::Is_Wave(pop));
    // Played, or silent at once without a sound device: either way the program goes on.
    POP_Sound = pop;
    PlayPOP(true);
    PlayPOP(false);
    EXPECT_FALSE(sound::Is_Wave(std::vector<uint8_t>(pop.begin(), pop.begin() + 20)));
    try {
        resources::Load_Res_Data("custom", "102");
        FAIL() << "a missing resource must raise";
    } catch (const VbError& e) {
        EXPECT_EQ(e.Number(), 326);
    }
}

}  // namespace
