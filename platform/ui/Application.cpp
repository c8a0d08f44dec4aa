/*
 * Sets up the Qt application object. It starts key tracking when built, destroys all forms when
 * torn down, and lets a test substitute the command-line arguments. Every event delivery is
 * wrapped, so an exception is reported and dropped instead of passing into Qt.
 */
#include "Application.h"

#include "Form.h"
#include "Key_state.h"
#include "Handler_guard.h"

#include <QLabel>
#include <QWidget>

namespace ui {

namespace {
std::optional<QStringList> given_arguments;
}  // namespace

Application::Application(int& argc, char** argv) : QApplication(argc, argv) { Track_Keys(); }

Application::~Application() { Destroy_All_Forms(); }

// mid(1) drops the program's own name from the real arguments.
QStringList Application::Arguments() { return given_arguments.value_or(QCoreApplication::arguments().mid(1)); }

void Application::Set_Arguments(std::optional<QStringList> arguments) { given_arguments = std::move(arguments); }

bool Application::notify(QObject* receiver, QEvent* event) {
    // Before a label is first shown or measured in its window; tool tips are labels of Qt's own.
    if (event->type() == QEvent::Polish)
        if (auto* label = qobject_cast<QLabel*>(receiver)) label->setTextFormat(Qt::PlainText);
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        std::string where = receiver->metaObject()->className();
        // Only a widget adds its window's objectName; any other receiver is named by its class
        // alone.
        if (auto* widget = qobject_cast<QWidget*>(receiver); widget && widget->window())
            where += " in window " + widget->window()->objectName().toStdString();
        Report_Escaped_Error(where);
        // The event counts as not handled.
        return false;
    }
}

}  // namespace ui
