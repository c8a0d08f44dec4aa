/*
 * Routes every dialog through a replaceable Dialog_service. A per-thread override is used first,
 * then the installed service, and failing both a console fallback that prints to stderr and
 * answers without asking. MsgBox and InputBox_Answer fill in Program_Title when the caller gives
 * no title, so a service always receives one.
 */
#include "Dialog_service.h"

#include <cstdio>
#include <utility>

namespace ui {

namespace {

// Without a user interface: say what would have been asked, and take the safe answer.
class Console_dialogs final : public Dialog_service {
public:
    int32_t Message_Box(const std::string& prompt, int32_t buttons, const std::string& title) override {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), prompt.c_str());
        // The low three bits select the button set, and the icon and default-button flags above
        // them are ignored. For example vbYesNo + vbQuestion = 36, and 36 & 7 = 4, which answers
        // vbNo.
        switch (buttons & 7) {
        case vbOKCancel:
        case vbYesNoCancel:
        case vbRetryCancel: return vbCancel;
        case vbYesNo: return vbNo;
        case vbAbortRetryIgnore: return vbAbort;
        // vbOKOnly, and the unassigned values 6 and 7, answer vbOK.
        default: return vbOK;
        }
    }
    std::optional<std::string> Input_Box(const std::string& prompt, const std::string& title, const std::string&) override {
        std::fprintf(stderr, "[%s] %s\n", title.c_str(), prompt.c_str());
        return std::nullopt;
    }
    std::optional<std::string> Open_File(const File_Request&) override { return std::nullopt; }
    std::optional<std::string> Browse_Folder(const std::string&, const std::string&) override { return std::nullopt; }
};

Console_dialogs console;
Dialog_service* current = &console;
// Starts null on every thread, so Dialogs falls through to current until Set_Thread_Dialog_Service
// sets a service for that thread.
thread_local Dialog_service* on_this_thread = nullptr;

}  // namespace

// Null puts the console back, so current is never null and Dialogs can always dereference it.
void Set_Dialog_Service(Dialog_service* service) { current = service ? service : &console; }

Dialog_service* Set_Thread_Dialog_Service(Dialog_service* service) { return std::exchange(on_this_thread, service); }

Dialog_service& Dialogs() { return on_this_thread ? *on_this_thread : *current; }

int32_t MsgBox(const std::string& prompt, int32_t buttons, const std::string& title) {
    return Dialogs().Message_Box(prompt, buttons, title.empty() ? Program_Title : title);
}

std::string InputBox(const std::string& prompt, const std::string& title, const std::string& default_text) {
    // Cancel and an empty answer both give "" here.
    return InputBox_Answer(prompt, title, default_text).value_or(std::string());
}

std::optional<std::string> InputBox_Answer(const std::string& prompt, const std::string& title,
                                           const std::string& default_text) {
    return Dialogs().Input_Box(prompt, title.empty() ? Program_Title : title, default_text);
}

}  // namespace ui
