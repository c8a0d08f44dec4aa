#include "Non_dependant_windows.h"

#include "platform/ui/Dialog_service.h"
#include "platform/ui/Form.h"
#include "platform/vb/Error_trap.h"
#include "platform/vb/Vb_text.h"

#include <QWidget>

namespace Non_dependant {

bool IsLoaded(const std::string& form_name) {
    bool found = false;
    vb::Trap_With(
        true,
        [&] {
            for (const ui::Form* form : ui::Loaded_Forms())
                if (vb::UCase(form->Name()) == vb::UCase(form_name)) {
                    found = true;
                    return;
                }
        },
        [&](const VbError& e) {
            ui::MsgBox(e.Description() + " " + std::to_string(e.Number()) + " " + std::to_string(e.Line()) +
                       "IsLoaded error");
            found = false;
        });
    return found;
}

void Set_TopMost(QWidget* window) {
    if (!window) return;
    if (auto* form = dynamic_cast<ui::Form*>(window)) {
        form->Set_Top_Most(true);
        return;
    }
    const bool shown = window->isVisible();
    window->setWindowFlag(Qt::WindowStaysOnTopHint, true);
    if (shown) window->show();
}

namespace {

// The window manager is told which buttons the frame has only when the window names them all (the
// customize hint): otherwise it draws every one, the close box too. A window that names its buttons
// cannot go frameless while it keeps any, so the hint is given only to a framed window without Close.
Qt::WindowFlags Named_Buttons(Qt::WindowFlags flags) {
    if (flags.testFlag(Qt::FramelessWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint))
        return flags & ~Qt::CustomizeWindowHint;
    if (!flags.testFlag(Qt::CustomizeWindowHint))
        flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint;
    return flags;
}

void Set_Flags(QWidget& window, Qt::WindowFlags flags) {
    const bool shown = window.isVisible();
    window.setWindowFlags(Named_Buttons(flags));
    if (shown) window.show();  // a change of frame hides the window
}

}  // namespace

void Remove_Close_Menu(QWidget* window) {
    if (window) Set_Flags(*window, window->windowFlags() & ~Qt::WindowCloseButtonHint);
}

void Set_Frameless(QWidget& window, bool frameless) {
    Set_Flags(window, window.windowFlags().setFlag(Qt::FramelessWindowHint, frameless));
}

}  // namespace Non_dependant

// ---- Picture boxes ----

#include "platform/ui/Picture_box.h"
#include "platform/vb/Vb_convert.h"
#include "platform/vb/Vb_text.h"

namespace Non_dependant {

void Clear_Picture(ui::Picture_box& box) {
    box.Cls();
    box.Picture(QImage());
    box.Refresh();
}

std::string Wrap_Text(std::string text, int32_t limit, const std::function<int32_t(const std::string&)>& width_of) {
    // With no width to fill, no part ever reaches the limit and nothing would be taken off the text.
    if (limit <= 0) return {};
    std::string output;
    while (!text.empty()) {
        const int32_t length = vb::Len(text);
        int32_t take = length;
        for (int32_t n = 1; n < length; ++n)
            if (width_of(vb::Left(text, n)) >= limit) {
                take = n;
                break;
            }
        output += vb::Left(text, take) + "\r\n";
        text = take < length ? vb::Mid(text, take + 1) : std::string();
    }
    return output;
}

void Print_Wrapped(ui::Picture_box& box, const std::string& text) {
    box.FontName("Ms Sans Serif");
    box.FontSize(8);
    box.FontBold(true);
    const int32_t limit = vb::CLng(box.ScaleWidth() * 0.9);
    Clear_Picture(box);
    if (limit <= 0) return;
    box.Print(Wrap_Text(text, limit, [&](const std::string& part) { return vb::CLng(box.TextWidth(part)); }));
}

}  // namespace Non_dependant
