/*
 * Holds the Module_Vantorel procedures that act on windows, along with the program's start.
 * Start_Program sets up error reporting, installs the program commands and sets Is_Compiled before
 * it shows the start-up window. Install_Program_commands passes these procedures, plus small
 * lambdas over the review, capture and results windows, to Program_commands and the
 * initialisation. Vantorel_exit logs the run, asks for confirmation, sets Is_Exiting, stops
 * capture, and unloads every window before quitting the application.
 */
#include "Module_Vantorel_windows.h"

#include "Form_Vantorel_Full_Startup.h"
#include "capture/Form_capture_multi_file.h"
#include "diagnostics/frmAbout.h"
#include "platform/sys/Sys_clock.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialog_service.h"
#include "platform/ui/Screen.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_convert.h"
#include "results/Frm_results.h"
#include "review/Frm_kanot_2.h"
#include "shell/KDR_error_form.h"
#include "shell/Module_Vantorel.h"
#include "shell/Module_Vantorel_startup.h"
#include "shell/Module_dependant.h"
#include "shell/Non_dependant.h"
#include "shell/Non_dependant_windows.h"
#include "shell/Program_commands.h"
#include "shell/mTrace.h"

#include <QCoreApplication>
#include <QMenu>
#include <QRadioButton>

#include <algorithm>
#include <cstdlib>

namespace Module_Vantorel {

using Module_dependant::Trace_String;

void Vantorel_exit() {
    vb::Trap(Is_Compiled, "Vantorel_exit of Module Module_canoe", [] {
        // Holding the F key ends the process at once; _Exit skips the log, the window unloads and
        // static destructors.
        if (Non_dependant::F_Key_Down()) {
            mTrace::Trace("******forced shutdown!!!");
            ui::MsgBox("Performing forced shutdown");
            std::_Exit(0);
        }
        mTrace::Trace_Reconnect();
        Write_Event_Log("Init. files = " + std::to_string(Init_Files_Count) + " Started heats = " +
                        std::to_string(Started_Heats_Count) + " Captured segments = " +
                        std::to_string(Captured_Segments_Count));
        // Tick_Diff gives the milliseconds since Start_Tick, which are shown as the uptime.
        int32_t uptime = sys::Tick_Diff(sys::timeGetTime(), Start_Tick);
        Write_Event_Log("---------- Vantorel Exit, Uptime = " + Non_dependant::Display_Mill_Time(uptime, false));
        mTrace::Trace("*Vantorel_exit start");
        // Set only once confirmed: frames and control-box signals arriving while the question is open
        // are still handled, so a heat started or finished meanwhile is not lost.
        if (Is_Compiled) {
            // The name runs up to and including the first comma. With no comma, npos + 1 wraps to
            // 0 and no name is shown.
            std::string name = Program_Name.substr(0, Program_Name.find(',') + 1);
            if (ui::MsgBox("Exiting " + name + " are you sure?", ui::vbOKCancel | ui::vbDefaultButton2,
                           "Vantorel Exit") != ui::vbOK)
                return;
        }
        Is_Exiting = true;
        // The capture device is released before the captures are stopped.
        Form_capture_multi_file::Instance().Terminate_obj_Capture_HDMI();
        if (Capture_Running) {
            mTrace::Trace("*Vantorel_exit Stop_All_Captures");
            Stop_All_Captures();
            // Processes events for about 1.5 seconds, 50 rounds of 30 ms, so work queued by the
            // stopped capture is handled before the windows unload.
            for (int round = 0; round < 50; ++round) {
                sys::Sleep(30);
                QCoreApplication::processEvents();
            }
        }
        mTrace::Trace("*Vantorel_exit captures stopped");
        // The second pass takes a fresh list, so windows loaded while the first pass ran are
        // unloaded too.
        for (int pass = 1; pass <= 2; ++pass) {
            std::vector<ui::Form*> forms = ui::Loaded_Forms();
            mTrace::Trace("*Start unloading forms, count = " + std::to_string(forms.size()) +
                          " ,my_i = " + std::to_string(pass));
            for (ui::Form* form : forms) {
                // A window unloaded meanwhile (by another window's unload or a handler run in a wait) is gone.
                std::vector<ui::Form*> loaded = ui::Loaded_Forms();
                if (std::find(loaded.begin(), loaded.end(), form) == loaded.end()) continue;
                std::string name = form->Name();
                mTrace::Trace("*About to unload " + name);
                form->Unload(ui::vbFormCode);
                Non_dependant::Do_Sleep(200, true);
                mTrace::Trace("*Unloaded " + name);
                mTrace::Trace("forms.count = " + std::to_string(ui::Loaded_Forms().size()));
            }
        }
        Non_dependant::Do_Sleep(500, true);
        mTrace::Trace("*Vantorel_exit, after Do_sleep");
        // Shows the taskbar again if the program hid it.
        if (Taskbar_Hidden) Non_dependant::Taskbar_Visible(true);
        mTrace::Trace("********Vantorel_exit end*********");
        // The application quits only when no window is still loaded; main turned off quitting when
        // the last window closes.
        if (ui::Loaded_Forms().empty()) QCoreApplication::quit();
    });
}

void Stop_All_Captures() {
    try {
        Trace_String("***Stop_all_captures***");
    } catch (...) {
    }
    // The flag is cleared before Stop_Capture, so it stays false even if Stop_Capture throws. Each
    // step has its own catch, so a failing trace does not skip the stop.
    Capture_Running = false;
    try {
        Form_capture_multi_file::Instance().Stop_Capture();
    } catch (...) {
    }
}

void Emergency_Stop() {
    Stop_All_Captures();
    Debug_Stop = true;
    Non_dependant::Flush_DV_events();
}

// The frameless flag is set to the opposite of its current value, so each call switches between
// full screen and a normal window.
bool SetFormFullScreen(ui::Form& Frm) {
    vb::Trap(Is_Compiled, "SetFormFullScreen of Module Module_canoe", [&] {
        Frm.Move(0, 0, ui::Screen_Width_Twips(), ui::Screen_Height_Twips());
        Non_dependant::Set_Frameless(Frm, !(Frm.windowFlags() & Qt::FramelessWindowHint));
    });
    return false;
}

void Do_about() {
    vb::Trap(Is_Compiled, "Do_about of Module Module_Vantorel", [] {
        frmAbout& about = frmAbout::Instance();
        about.Display_PelkGraphics();
        about.Display_PelkCap();
        about.Description("Vantorel, full version");
        about.Display_Phidgets();
        about.Display_PelkGraphics();
        about.Load_Product_Picture("VANTOREL_LOGGA");
        about.Display_Local_IP();
        about.appdata(AppData_Folder);
        about.Show(ui::vbModeless);
        // The about box is made topmost only after it has been shown.
        Non_dependant::Set_TopMost(&about);
    });
}

void Load_Initial_Quality() {
    std::string quality = Non_dependant::Read_Ini("settings", "initial_q", Ini_file_path, "80");
    Form_Vantorel_Full_Startup& startup = Form_Vantorel_Full_Startup::Instance();
    // When the saved caption is not yet checked, checking it fires Option_quality_Click. That
    // writes the same value and calls this method again, which finds the option already checked,
    // so it stops after one round.
    for (const auto& [index, option] : startup.Option_quality) {
        if (option->text().toStdString() == quality) {
            JPG_Start_Quality = vb::CInt(quality);
            option->setChecked(true);
        }
    }
}

// Any exception from showing the first window is caught here and reported.
void Show_First_Window() {
    try {
        Form_Vantorel_Full_Startup::Instance().Show();
    } catch (...) {
        // The built program's stand-in for the runtime's own message on an untrapped error, which would
        // end the run before any window.
        vb::Report_Error(VbError::From_Current_Exception(), "Program start",
                         "Load of the first window Form_Vantorel_Full_Startup");
        // The window is shown again only if its failed load left it loaded.
        if (ui::Is_Loaded("Form_Vantorel_Full_Startup")) Form_Vantorel_Full_Startup::Instance().Show();
    }
}

void Start_Program() {
    Non_dependant::Set_Development_Run(ui::Application::Arguments().contains("--development"));
    // The error reporter is installed before anything else can raise an error.
    KDR_error_form::Install_Error_Reporter();
    Install_Program_commands();
    // Set before the first window: its load enters its own trap before the initialisation it starts
    // has run, and an error of the load's own steps would otherwise find no trap.
    Test_Compiled();
    Show_First_Window();
}

void Install_Program_commands() {
    Program_commands::Install(
        {&Vantorel_Initialization, &Vantorel_exit, &Stop_All_Captures, &Emergency_Stop, &Do_about,
         [] { Form_capture_multi_file::Instance().Show(); }, [](ui::Form& form) { SetFormFullScreen(form); },
         [] { return ui::Is_Loaded("Frm_kanot_2") && Frm_kanot_2::Instance().isVisible(); },
         [](const std::string& path) {
             // The review window is shown and resized before the heat is opened.
             Frm_kanot_2& review = Frm_kanot_2::Instance();
             review.Show(ui::vbModeless);
             review.Do_Resize();
             review.Handle_Open_File(path);
         },
         [] { Frm_kanot_2::Instance().Enter_Event_name(); },
         &Form_Vantorel_Full_Startup::Kept_JPEG_Bench_mess,
         [](const std::string& notice) { Frm_kanot_2::Instance().Show_Recording_Paused(notice); },
         [] {
             // Returns false without loading the review window when it is not loaded.
             if (!ui::Is_Loaded("Frm_kanot_2")) return false;
             Frm_kanot_2& review = Frm_kanot_2::Instance();
             return review.Replay_File.File_open() && review.Replay_File.Lanes_locked();
         },
         [] { Frm_kanot_2::Instance().menu_specials.Set_Visible(true); },
         [] {
             // Shows the review and results windows, hides the capture window, then reopens the
             // last file.
             Frm_kanot_2& review = Frm_kanot_2::Instance();
             review.Show(ui::vbModeless);
             Frm_results::Instance().Show(ui::vbModeless);
             Form_capture_multi_file::Instance().Hide();
             review.Open_last_File();
         }});
    Install_Initialization_Windows(Initialization_Windows{
        [](bool frametimestamp) {
            // Chooses the review window's timing: frame timestamps when true, frame counts
            // otherwise.
            if (frametimestamp)
                Frm_kanot_2::Instance().Set_Timing_Frametimestamp();
            else
                Frm_kanot_2::Instance().Set_Timing_Framecount();
        },
        [] { Load_Initial_Quality(); }});
}

}  // namespace Module_Vantorel
