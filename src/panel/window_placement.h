#pragma once

class QWidget;

namespace vantiro {
// Wayland gives a client no say in where its windows go, and a window's mask
// there only limits where it takes the pointer's presses: what shows of the
// window is what its pixels cover.
bool OnWayland();

// Puts a top-level window, frame and all, in the middle of the whole screen it
// is on, panels and docks included, as both of the panel's windows are shown.
// On Wayland it does nothing: the compositor places the window.
void CentreOnScreen(QWidget& window);

}  // namespace vantiro
