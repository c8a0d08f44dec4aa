/*
 * Defines the program-wide variables with their starting values, the event-log writer, the
 * file-copy progress callback and the .kd3 association. Write_Event_Log opens a Log_file for each
 * line. It reports the outcome to the failure notices through Log_file's Succeeded and
 * Tell_Failure. A reset hook registered at static initialisation puts the listed variables back to
 * their starting values.
 */
#include "Module_Vantorel.h"

#include "Log_file.h"
#include "Non_dependant.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Error_trap.h"

#include <QCoreApplication>

namespace Module_Vantorel {

void Write_Event_Log(const std::string& message) {
    const char* const name = "Vantorel_eventlog.txt";
    vb::Trap_With(
        Is_Compiled,
        [&] {
            // The temporary Log_file is opened, written and closed within this statement, so no
            // handle stays open between events.
            Log_file(AppData_Folder, name).Write_Line(Non_dependant::Now_Text() + message);
            // Reached only when the write did not raise. It marks the path as working again for
            // the failure notices, so a later failure can be told again.
            Log_file::Succeeded(AppData_Folder, name);
        },
        [&](const VbError& e) { Log_file::Tell_Failure(AppData_Folder, name, e); });
}

int32_t UpdateFileCopyStatus(int64_t, int64_t) {
    // Only pumps events. Both byte counts are ignored, and 0 is returned in every case.
    vb::Trap(Is_Compiled, "UpdateFileCopyStatus of Module Module_canoe", [] { QCoreApplication::processEvents(); });
    return 0;
}

}  // namespace Module_Vantorel

// ---- The file-type association ----

#include "File_Commands.h"
#include "platform/fs/File_system.h"

#include <filesystem>
#include "platform/vb/Program_state.h"

namespace Module_Vantorel {

void Associate_KD3_Extension() {
    std::string exe_path = fs::Executable_Path();
    // Looks for the icon beside the executable: /opt/v/bin/app gives /opt/v/bin/Vantorel_free.ico.
    std::string icon_path = std::filesystem::path(exe_path).parent_path().string() + "/" + "Vantorel_free.ico";
    std::string class_name = "kd3_ext";
    // The confirmation only follows a complete association; a failed step has shown its own message.
    if (File_Commands::Create_File_Association(".kd3", exe_path, class_name, "Vantorel data file", icon_path))
        ui::MsgBox("Associated the file extension .kd3 with this application!", ui::vbOKOnly);
}

}  // namespace Module_Vantorel

namespace Module_Vantorel {

// Test_Compiled sets this. Many traps pass it to choose whether an error is handled in place.
bool Is_Compiled = false;
bool Frame_Read_Failed = false;
bool Is_Exiting = false;
int32_t Start_Tick = 0;
std::string AppData_Folder;
std::string Program_Name;
std::string Program_Version;
std::string App_Title;
bool Vantorel_Mode = false;
bool Golf_Mode = false;
bool Zelvanic_Mode = false;
std::string g_Computer_Name;
std::string m_Manufacturer_Model;
std::string g_System_Directory;
std::string OS_Version;
std::string CPU_Info;
std::string OS_Bitness;
std::string CPU_Bitness;
std::string Phys_RAM;
int16_t Monitor_Count = 0;
std::string Ini_file_path;
// Read from the ini key "timingcorrection"; it stays 0 when the key is absent.
int32_t Timing_Correction = 0;
std::string m_saved_Friendly_name;
std::string m_saved_Video_prop_num;
// 0 means unset. Initialisation then puts in 80 and keeps any other value.
int16_t JPG_Start_Quality = 0;
bool Full_Startup = false;
bool Capture_Rotated = false;
int16_t Crop_Width = 0;
int16_t Crop_Height = 0;
bool Capture_Running = false;
std::string Capture_Property;
std::string Actual_Sample;
std::string Phidget_Serial;
std::array<std::string, 2> Capture_Folders;
std::string Last_Captured_File;
std::string DV_Fourcc;
int16_t Lane_Line_Length = 0;
int16_t Frame_Border_X = 0;
int16_t Frame_Border_Y = 0;
int16_t Display_Width = 0;
int16_t Display_Height = 0;
int16_t Screen_Scale_Height = 0;
int16_t Drag_Lane = 0;
int32_t Transparent_Color = 0;
// The origin of the uptime shown in the error report.
int32_t Replay_Start_Tick = 0;
// Filled from the embedded resource during initialisation, but only while it is empty.
std::vector<uint8_t> POP_Sound;
std::string Event_Name;
bool Debug_Stop = false;
bool Taskbar_Hidden = false;
int16_t Init_Files_Count = 0;
int16_t Started_Heats_Count = 0;
int16_t Captured_Segments_Count = 0;
int16_t Run_Mode = 0;
bool Review_Activated = false;
int16_t Video_Width = 0;
int16_t Video_Height = 0;
std::string Version_String;

namespace {
// What a new process starts with.
[[maybe_unused]] const bool state_reset = vb::On_Program_Reset([] {
    // Runs on a program reset. It gives each variable listed here the same value as its definition
    // above, so a new run starts without the last run's values.
    Is_Compiled = false;
    Is_Exiting = false;
    Start_Tick = 0;
    AppData_Folder = {};
    Program_Name = {};
    Program_Version = {};
    App_Title = {};
    Vantorel_Mode = false;
    Golf_Mode = false;
    Zelvanic_Mode = false;
    g_Computer_Name = {};
    m_Manufacturer_Model = {};
    g_System_Directory = {};
    OS_Version = {};
    CPU_Info = {};
    OS_Bitness = {};
    CPU_Bitness = {};
    Phys_RAM = {};
    Monitor_Count = 0;
    Ini_file_path = {};
    Timing_Correction = 0;
    m_saved_Friendly_name = {};
    m_saved_Video_prop_num = {};
    JPG_Start_Quality = 0;
    Full_Startup = false;
    Capture_Rotated = false;
    Crop_Width = 0;
    Crop_Height = 0;
    Capture_Running = false;
    Capture_Property = {};
    Actual_Sample = {};
    Phidget_Serial = {};
    Capture_Folders = {};
    Last_Captured_File = {};
    DV_Fourcc = {};
    Lane_Line_Length = 0;
    Frame_Border_X = 0;
    Frame_Border_Y = 0;
    Display_Width = 0;
    Display_Height = 0;
    Screen_Scale_Height = 0;
    Drag_Lane = 0;
    Transparent_Color = 0;
    Replay_Start_Tick = 0;
    POP_Sound = {};
    Event_Name = {};
    Debug_Stop = false;
    Taskbar_Hidden = false;
    Init_Files_Count = 0;
    Started_Heats_Count = 0;
    Captured_Segments_Count = 0;
    Run_Mode = 0;
    Review_Activated = false;
    Video_Width = 0;
    Video_Height = 0;
    Version_String = {};
});
}  // namespace

}  // namespace Module_Vantorel
