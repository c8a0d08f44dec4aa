#pragma once
// The program's application object: an error that escapes an event handler is reported through the
// common error report instead of ending the program. Handlers connected to signals run through
// Run_Handler (Handler_guard.h) so that their errors are caught before they reach Qt. Every label, and
// so every tool tip and message box, shows its text as written: the program's texts are never markup,
// and an event name, heat ID or file name holding "<B>" must not turn bold nor "<A>" vanish.
#include <QApplication>
#include <QStringList>

#include <optional>

namespace ui {

class Application : public QApplication {
public:
    Application(int& argc, char** argv);
    // Unloads what is still loaded, without asking.
    ~Application() override;

    bool notify(QObject* receiver, QEvent* event) override;

    // The arguments the program was started with, after its own name; a test names its own (nullopt
    // gives the real ones back).
    static QStringList Arguments();
    static void Set_Arguments(std::optional<QStringList> arguments);
};

}  // namespace ui
