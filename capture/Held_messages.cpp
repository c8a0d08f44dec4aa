/*
 * Holds back, on the thread that builds it, the message boxes and error reports that would
 * otherwise appear there, so they can be shown later in their original order. It installs itself
 * as that thread's dialog service and adds a report redirect. Both feed the list held_. Show first
 * restores the previous service and then replays the list, so the replayed messages reach the real
 * service instead of coming back here. Boxes that need an answer are not held: they get the box's
 * safe button and an event-log line.
 */
#include "Held_messages.h"

#include "shell/Module_Vantorel.h"

Held_messages::Held_messages() {
    // The lambda captures this, and it works only while redirect_ holds it; Stop_Holding resets it
    // before the old service returns.
    redirect_.emplace([this](const VbError& e, std::string_view location, std::string_view extra) {
        held_.push_back({e, std::string(location), std::string(extra)});
    });
    // Set_Thread_Dialog_Service returns the service it displaces; Stop_Holding puts that one back.
    replaced_ = ui::Set_Thread_Dialog_Service(this);
}

Held_messages::~Held_messages() { Stop_Holding(); }

void Held_messages::Stop_Holding() {
    // An empty redirect_ means holding already stopped, so calling Show and then the destructor
    // restores replaced_ only once.
    if (!redirect_) return;
    redirect_.reset();
    ui::Set_Thread_Dialog_Service(replaced_);
}

void Held_messages::Show() {
    // Must come before the replay; otherwise each replayed MsgBox would land in held_ again.
    Stop_Holding();
    std::vector<Held> held;
    // The swap leaves held_ empty, so Empty() is true after Show, even while the replay is still
    // running.
    held.swap(held_);
    for (const Held& h : held) {
        if (h.error)
            vb::Report_Error(*h.error, h.text, h.extra);
        else
            ui::MsgBox(h.text, h.buttons, h.extra);
    }
}

int32_t Held_messages::Message_Box(const std::string& prompt, int32_t buttons, const std::string& title) {
    // The low three bits select the button set, so icon or default-button flags added above them
    // do not change which case is taken.
    switch (buttons & 7) {
    case ui::vbOKOnly:
        held_.push_back({std::nullopt, prompt, title, buttons});
        return ui::vbOK;
    // A question cannot be asked while holding, so it gets its cautious answer: No here, Abort or
    // Cancel below.
    case ui::vbYesNo:
        Not_Asked(prompt);
        return ui::vbNo;
    case ui::vbAbortRetryIgnore:
        Not_Asked(prompt);
        return ui::vbAbort;
    default:
        Not_Asked(prompt);
        return ui::vbCancel;
    }
}

std::optional<std::string> Held_messages::Input_Box(const std::string& prompt, const std::string&,
                                                    const std::string&) {
    Not_Asked(prompt);
    return std::nullopt;
}

std::optional<std::string> Held_messages::Open_File(const ui::File_Request& request) {
    Not_Asked(request.title);
    return std::nullopt;
}

std::optional<std::string> Held_messages::Browse_Folder(const std::string& title, const std::string&) {
    Not_Asked(title);
    return std::nullopt;
}

void Held_messages::Not_Asked(const std::string& prompt) {
    Module_Vantorel::Write_Event_Log(" Not asked while recording, answered as cancelled: " + prompt);
}
