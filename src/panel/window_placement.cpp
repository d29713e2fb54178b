/*
 * Detects Wayland by Qt's platform name and centres a window by its frame.
 */
#include "panel/window_placement.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

namespace vantiro {

bool OnWayland() {
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

void CentreOnScreen(QWidget& window) {
    if (OnWayland()) return;
    const QScreen* screen = window.screen() ? window.screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // move() sets the frame's top-left corner, so the frame's rectangle is centred, not the client
    // area's.
    QRect frame = window.frameGeometry();
    frame.moveCenter(screen->geometry().center());
    window.move(frame.topLeft());
}

}  // namespace vantiro
