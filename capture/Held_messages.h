#pragma once
// What a thread would say while it holds what others wait for: the store's messages and error reports wait,
// in order, until it is given back. The capture worker takes the recording lock for every frame, so a message
// box open under it would stop every heat's recording until the operator closed it; and a heat's file work
// off the window thread says what it has to say on the window thread, once it is over.
#include "platform/ui/Dialog_service.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/VbError.h"

#include <optional>
#include <string>
#include <vector>

class Held_messages final : public ui::Dialog_service {
public:
    // From now on, on this thread, messages and error reports are held.
    Held_messages();
    // Puts back what it replaced; shows nothing.
    ~Held_messages() override;
    Held_messages(const Held_messages&) = delete;
    Held_messages& operator=(const Held_messages&) = delete;

    // Puts back this thread's dialog service and error report: what comes now is not held.
    void Stop_Holding();
    // Stops holding, then shows what was held, in order, on the calling thread. Call once the lock is given
    // back; a holding that ended on another thread is shown on the window thread.
    void Show();
    // Whether anything is held.
    bool Empty() const { return held_.empty(); }

    int32_t Message_Box(const std::string& prompt, int32_t buttons, const std::string& title) override;
    std::optional<std::string> Input_Box(const std::string& prompt, const std::string& title,
                                         const std::string& default_text) override;
    std::optional<std::string> Open_File(const ui::File_Request& request) override;
    std::optional<std::string> Browse_Folder(const std::string& title, const std::string& start_folder) override;

private:
    struct Held {
        std::optional<VbError> error;  // an error report; otherwise a message
        std::string text;              // the message's prompt, or the report's location
        std::string extra;             // the message's title, or the report's extra text
        int32_t buttons = 0;
    };
    // Nothing here can wait for an answer: it is taken as the box's safe button and logged.
    void Not_Asked(const std::string& prompt);

    ui::Dialog_service* replaced_ = nullptr;  // this thread's service before, if it had one
    std::optional<vb::Report_Redirect> redirect_;
    std::vector<Held> held_;
};
