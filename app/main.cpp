// The program's entry: the application with real dialogs, then the program's start (Start_Program: the
// error report, the program commands and the start-up window, whose review window opens a heat the command
// line names); the program ends when its last window has been unloaded or closed. --development makes a
// development run (no exit question, developer menus shown, errors reach the event loop's report untrapped).
#include "app/Last_window_close.h"
#include "app/Module_Vantorel_windows.h"
#include "platform/ui/Application.h"
#include "platform/ui/Qt_dialog_service.h"

int main(int argc, char** argv) {
    ui::Application app(argc, argv);
    app.setQuitOnLastWindowClosed(false);  // hidden windows stay loaded; Vantorel_exit ends the program
    ui::Qt_dialog_service dialogs;
    ui::Set_Dialog_Service(&dialogs);
    Last_window_close last_window_close;
    app.installEventFilter(&last_window_close);

    Module_Vantorel::Start_Program();
    int result = app.exec();
    ui::Set_Dialog_Service(nullptr);
    return result;
}
