/*
 * Reports the screen in twips and changes the desktop through Qt's screen, window and cursor API.
 * Each function first checks that a QGuiApplication exists and otherwise returns a fixed value (15
 * twips per pixel, 1024×768 pixels, -1 or an empty rect) or does nothing. Cover_Panels remembers
 * the window it made full screen in a static guarded pointer, so an uncover call restores only
 * that window. Available_Area_Of picks the area that Fit_On_Area keeps a frame inside.
 */
#include "Screen.h"

#include <QGuiApplication>
#include <QClipboard>
#include <QCursor>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QWindow>

#include <algorithm>

namespace ui {

namespace {
// Null without a GUI application, so the callers also work in a console program.
const QScreen* Primary() {
    return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) ? QGuiApplication::primaryScreen() : nullptr;
}
// Twips per pixel are 1440 twips per inch over the dots per inch, rounded: 96 dpi gives 15 and 120
// dpi gives 12.
int32_t Twips_For_Dpi(double dpi) { return dpi > 0 ? static_cast<int32_t>(1440.0 / dpi + 0.5) : 15; }
}  // namespace

int32_t Twips_Per_Pixel_X() {
    const QScreen* s = Primary();
    return s ? Twips_For_Dpi(s->logicalDotsPerInchX()) : 15;
}

int32_t Twips_Per_Pixel_Y() {
    const QScreen* s = Primary();
    return s ? Twips_For_Dpi(s->logicalDotsPerInchY()) : 15;
}

int32_t Screen_Width_Twips() {
    const QScreen* s = Primary();
    // The far edge is x + width of the virtual desktop: two 1920-pixel screens from x 0 give 3840
    // pixels, 57600 twips at 15.
    int32_t px = s ? s->virtualGeometry().x() + s->virtualGeometry().width() : 1024;
    return px * Twips_Per_Pixel_X();
}

int32_t Screen_Height_Twips() {
    const QScreen* s = Primary();
    int32_t px = s ? s->virtualGeometry().y() + s->virtualGeometry().height() : 768;
    return px * Twips_Per_Pixel_Y();
}

int32_t Panel_State() {
    const QScreen* s = Primary();
    if (!s) return -1;
    return s->availableGeometry() != s->geometry() ? 2 : 1;
}

void Cover_Panels(bool cover) {
    // QPointer turns null when the window is destroyed, so uncovering skips a window that is gone.
    static QPointer<QWindow> covering;
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    if (!cover) {
        if (covering) covering->setWindowStates(covering->windowStates() & ~Qt::WindowFullScreen);
        covering = nullptr;
        return;
    }
    // A second cover call keeps the window recorded first.
    if (covering) return;
    QWindow* window = QGuiApplication::focusWindow();
    if (!window || !window->isVisible())
        for (QWindow* top : QGuiApplication::topLevelWindows())
            if (top->isVisible() && top->type() != Qt::Popup && top->type() != Qt::ToolTip) {
                window = top;
                break;
            }
    // A window that is already full screen is not recorded, so uncovering leaves it full screen.
    if (!window || (window->windowStates() & Qt::WindowFullScreen)) return;
    window->setWindowStates(window->windowStates() | Qt::WindowFullScreen);
    covering = window;
}

void Keep_Screen_Awake() {
    // xdg-screensaver speaks to whatever screen saver the desktop runs; without it there is nothing to do.
    static const QString tool = QStandardPaths::findExecutable("xdg-screensaver");
    if (!tool.isEmpty()) QProcess::startDetached(tool, {"reset"});
}

QRect Fit_On_Area(const QRect& frame, const QRect& available) {
    if (available.isEmpty()) return frame;
    QRect fitted(frame.topLeft(), frame.size().boundedTo(available.size()));
    // The frame's size is already bounded to the area's, so the upper limit is never below the
    // lower one: with an area of 0..1919 and a frame 400 wide at 1800, the left edge becomes 1520.
    fitted.moveLeft(std::clamp(fitted.left(), available.left(), available.right() - fitted.width() + 1));
    fitted.moveTop(std::clamp(fitted.top(), available.top(), available.bottom() - fitted.height() + 1));
    return fitted;
}

QRect Available_Area_Of(const QRect& frame) {
    // The empty rect makes Fit_On_Area return the frame as it is.
    if (!Primary()) return {};
    const QScreen* best = QGuiApplication::primaryScreen();
    int64_t most = 0;
    for (const QScreen* screen : QGuiApplication::screens()) {
        const QRect shared = screen->geometry().intersected(frame);
        // The product is taken in 64 bits; when screens tie, the earlier one is kept, and when
        // none overlaps, the primary screen is kept.
        const int64_t area = int64_t{shared.width()} * shared.height();
        if (area > most) most = area, best = screen;
    }
    return best->availableGeometry();
}

bool Copy_Active_Window_Image() {
    QWindow* window = Primary() ? QGuiApplication::focusWindow() : nullptr;
    if (!window || !window->screen()) return false;
    QPixmap image = window->screen()->grabWindow(window->winId());
    if (image.isNull()) return false;
    QGuiApplication::clipboard()->setPixmap(image);
    return true;
}

void Busy_Pointer(bool busy) {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return;
    // Each busy call pushes onto Qt's override cursor stack and each release pops one, so a
    // release with nothing pushed does nothing.
    if (busy) QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    else if (QGuiApplication::overrideCursor()) QGuiApplication::restoreOverrideCursor();
}

}  // namespace ui
