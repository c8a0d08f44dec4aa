/*
 * Performs the program's one-time start. It sets the run kind, finds the data folder and the ini
 * file, reads settings, probes the computer, checks the support libraries and writes the first
 * event-log lines. Vantorel_Initialization keeps a fixed order because later steps read what
 * earlier ones set: the ini path needs AppData_Folder, and the event log needs the folder and the
 * probe results. Steps that depend on windows come through the Initialization_Windows hooks
 * installed beforehand, and are skipped when a hook is empty. A run-once flag, cleared by the
 * program reset hook, stops repeat calls from doing the work again.
 */
#include "Module_Vantorel_startup.h"

#include "Module_AppUserData.h"
#include "Module_Vantorel.h"
#include "Module_dependant.h"
#include "Module_verify_phidget.h"
#include "Non_dependant.h"
#include "diagnostics/Class_CPUInfo.h"
#include "diagnostics/Class_Memstatus_2.h"
#include "diagnostics/Module_MonitorCount.h"
#include "diagnostics/Module_OS_Version.h"
#include "mTrace.h"
#include "platform/fs/File_system.h"
#include "platform/jpeg/Jpeg_codec.h"
#include "platform/sound/Wave_player.h"
#include "platform/sys/Sys_clock.h"
#include "platform/trace/Trace_viewer.h"
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Program_state.h"
#include "platform/vb/Vb_convert.h"
#include "resources/Resources.h"

#include <cstdlib>
#include <cstring>

namespace Module_Vantorel {

// Takes a new memory snapshot on each call; the error form calls it so the report's RAM figure is
// read at that moment.
void Load_Total_Memory() { Phys_RAM = Class_Memstatus_2().Mem_Tot_phys(); }

namespace {

bool initialized = false;  // the run-once flag
[[maybe_unused]] const bool state_reset = vb::On_Program_Reset([] { initialized = false; });
// Both hooks stay empty until Install_Initialization_Windows runs, and each one is tested before
// use.
Initialization_Windows windows;

}  // namespace

// Replaces both hooks at once; a hook left empty is skipped by the initialisation.
void Install_Initialization_Windows(Initialization_Windows installed) { windows = std::move(installed); }

void Vantorel_Initialization() {
    Module_dependant::Trace_String("Vantorel_Initialization, begin");
    // Runs before the trap, because the trap itself reads Is_Compiled.
    Test_Compiled();
    vb::Trap(Is_Compiled, "Vantorel_Initialization of Module Module_canoe", [] {
        // Repeat calls return here until a program reset clears the flag.
        if (initialized) return;
        Start_Tick = sys::timeGetTime();
        AppData_Folder = Module_AppUserData::Get_AppData_Folder();
        Vantorel_Mode = true;
        Golf_Mode = false;
        Program_Name = "Vantorel_HDMI, Full v.";
        Program_Version = VANTOREL_VERSION;
        mTrace::Trace("*Version  " + Program_Version + " Compile date  " + Build_Date);
        g_Computer_Name = Non_dependant::Get_Computer_Name();
        m_Manufacturer_Model = Module_OS_Version::GetComputerModel();
        mTrace::Trace("g_Computer_Name = " + g_Computer_Name);
        mTrace::Trace("m_Manufacturer_Model = " + m_Manufacturer_Model);
        g_System_Directory = Non_dependant::Get_System_Directory();
        // Only 0 gets the default 80, so a quality set before this call is kept.
        if (JPG_Start_Quality == 0) JPG_Start_Quality = 80;
        mTrace::Trace("g_System_Directory = " + g_System_Directory);
        Ini_file_path = Ini_File_In(AppData_Folder);
        // The XML library is linked into the program, so the loader has found it before this runs; the
        // JPEG codec is asked whether it can start.
        if (jpeg::Init() != 0)
            ui::MsgBox("An important system file (IJL11.DLL) is missing in this Vantorel installation!");
        Verify_PelkCap5();
        if (!Module_dependant::FileExists(Ini_file_path)) ui::MsgBox("Vantorel_HDMI.ini not found");
        App_Title = ui::Program_Title;
        // A missing key gives "0", which means no correction.
        Timing_Correction = vb::CLng(Non_dependant::Read_Ini("Settings", "timingcorrection", Ini_file_path, "0"));
        bool frametimestamp =
            Non_dependant::Read_Ini("Settings", "timing", Ini_file_path, "frametimestamp") == "frametimestamp";
        if (windows.Set_Timing) windows.Set_Timing(frametimestamp);
        if (!Module_verify_phidget::Verify_Phidgets()) {
            ui::MsgBox("Phidget software error!");
            // Ends the process right after the message, with no flushing and no shutdown.
            std::_Exit(0);
        }
        Monitor_Count = vb::To_Int16(Module_MonitorCount::Get_Monitor_Count());
        Check_Bitness();
        Get_CPU_Info();
        Get_Phys_RAM();
        m_saved_Friendly_name = Non_dependant::Read_Ini("capturesettings", "friendlyname", Ini_file_path, "noname");
        m_saved_Video_prop_num = Non_dependant::Read_Ini("capturesettings", "videoproperty", Ini_file_path, "-1");
        // The event log can be written only now that AppData_Folder is set. " IDE" marks a run
        // that is not the built program.
        Write_Event_Log("++++++++++ Vantorel started,  Version: " + Program_Version + " Compiled at: " + Build_Date +
                        (Is_Compiled ? "" : " IDE"));
        Write_Event_Log(" Computer = " + g_Computer_Name + " OS = " + OS_Version + CPU_Info + " bitness: os = " +
                        OS_Bitness + " CPU = " + CPU_Bitness);
        // The trace looks for its viewer before the event log has a folder; what keeps it from ever finding
        // one is told here, once a run.
        if (const std::string problem = trace::Viewer_Socket_Problem(); !problem.empty()) Write_Event_Log(problem);
        if (POP_Sound.empty()) POP_Sound = resources::Load_Res_Data("custom", "101");
        if (windows.Load_Initial_Quality) windows.Load_Initial_Quality();
        Lane_Line_Length = vb::CInt(Non_dependant::Read_Ini("setting", "Lanelinelength", Ini_file_path, "200"));
        // Set last, so a call whose body stopped before this point leaves the flag false and the
        // next call starts over.
        initialized = true;
        Module_dependant::Trace_String("Vantorel_Initialization, end");
    });
}

// For example, "/data/v" gives "/data/v/Vantorel_HDMI.ini".
std::string Ini_File_In(const std::string& folder) { return folder + "/" + "Vantorel_HDMI" + ".ini"; }

std::string Data_Folder_Refusal(const std::string& folder) {
    if (Module_dependant::FileExists(Ini_File_In(folder))) return {};
    // A nonzero result is an errno value, which strerror spells out in the message.
    const int refusal = fs::Creation_Refusal(folder);
    if (refusal == 0) return {};
    return "The data folder " + folder + " holds no settings file Vantorel_HDMI.ini and cannot take one (" +
           std::strerror(refusal) + "). Nothing could be saved there: the program ends.";
}

// The counterpart of Data_Folder_Refusal. It speaks only when the ini file exists, so at most one
// of the two returns text for a given folder.
std::string Read_Only_Data_Folder_Notice(const std::string& folder) {
    if (!Module_dependant::FileExists(Ini_File_In(folder))) return {};
    const int refusal = fs::Creation_Refusal(folder);
    if (refusal == 0) return {};
    return "The data folder " + folder + " cannot take new files (" + std::strerror(refusal) +
           "): settings changed in this run and logs not there yet are not saved. The program goes on with the "
           "settings file Vantorel_HDMI.ini as it is.";
}

void Test_Compiled() {
    vb::Trap(true, "Test_Compiled of Module Module_canoe", [] {
        Is_Compiled = !Non_dependant::In_IDE();
        Module_dependant::Trace_String("Test_Compiled end");
    });
}

std::string CPU_Info_Text(int32_t processor_type, int32_t processors, int32_t mhz) {
    return "CPU= " + std::to_string(processor_type) + " " + std::to_string(processors) + " core" + " " +
           vb::CStr(vb::Round(mhz / 1000.0, 1)) + "GHz";
}

void Get_CPU_Info() {
    vb::Trap(Is_Compiled, "Get_CPU_Info of Module Module_Vantorel", [] {
        Class_CPUInfo cpu;
        CPU_Info = CPU_Info_Text(cpu.ProcessorType(), cpu.NumberOrfProcessors(), cpu.GetCPUSpeed());
        OS_Version = Module_OS_Version::OS_version_WMI();
    });
}

void Verify_PelkCap5() {}

void Load_Event_name() {
    vb::Trap(Is_Compiled, "Load_Event_name of Module Module_Vantorel",
             [] { Event_Name = Non_dependant::Read_Ini("Canoe", "event_name", Ini_file_path, "NOEVENT"); });
}

void Check_Bitness() {
    vb::Trap(Is_Compiled, "Check_Bitness of Module Module_Vantorel", [] {
        struct Probe {
            const char* key;
            std::string& value;
            std::string (*probe)();
        };
        // Each Probe binds a global by reference. "N/A" marks a key the ini file lacks; only then
        // is the system asked and the answer written back, so later starts read it from the file.
        for (const Probe& p : {Probe{"osbitness", OS_Bitness, &Module_OS_Version::GetOsBitness},
                               Probe{"cpubitness", CPU_Bitness, &Module_OS_Version::GetCpuBitness}}) {
            std::string stored = Non_dependant::Read_Ini("Settings", p.key, Ini_file_path, "N/A");
            if (stored != "N/A") {
                p.value = stored;
            } else {
                p.value = p.probe();
                Non_dependant::Write_Ini("Settings", p.key, p.value, Ini_file_path);
            }
        }
    });
}

void PlayPOP(bool Wait) {
    // POP_Sound holds the resource data loaded during initialisation and is empty before that.
    vb::Trap(Is_Compiled, "PlayPOP of Module Module_Vantorel", [&] { sound::Play_Wave(POP_Sound, Wait); });
}

}  // namespace Module_Vantorel
