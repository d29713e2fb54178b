// The PC's keyboard works the panel's keys: the key shows pressed while it
// is held and clicks as a mouse press does, and its command goes into the
// session's queue of typed keys, so a quick typist loses nothing.
#include <QKeyEvent>

#include "panel/keyboard_keys.h"
#include "panel/keypad_layout.h"
#include "panel/main_window.h"
#include "panel/picture_box.h"

namespace vantiro {
namespace {

int PanelKeyFor(const QKeyEvent& event) {
    const char code = PanelCodeForKeyboard(event.key(), event.modifiers());
    for (int k = 0; code != '\0' && k < static_cast<int>(kPanelKeys.size()); ++k)
        if (kPanelKeys[k].code == code) return k;
    return -1;
}

}  // namespace

// A key held down repeats as the desktop repeats it: each repeat is a
// press of its own, queued like the first.
void MainWindow::keyPressEvent(QKeyEvent* event) {
    const int k = PanelKeyFor(*event);
    if (k < 0) {
        QWidget::keyPressEvent(event);
        return;
    }
    if (ProcedureRunning()) {
        SayProcedureRuns(keys[k]);
        return;
    }
    keysHeldOnKeyboard.set(k);
    ShowKeyPressed(k);
    session.TypeKey(kPanelKeys[k].code);
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    const int k = PanelKeyFor(*event);
    if (k < 0) {
        QWidget::keyReleaseEvent(event);
        return;
    }
    if (event->isAutoRepeat()) return;  // still held
    keysHeldOnKeyboard.reset(k);
    DrawKey(k, false);
}

// No control on the window takes the keyboard, so its key events come to
// the window itself. A key released while another window had the keyboard
// never reports its release here; it must not stay drawn pressed.
void MainWindow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::ActivationChange && !isActiveWindow()) {
        for (int k = 0; k < static_cast<int>(keys.size()); ++k)
            if (keysHeldOnKeyboard.test(k)) DrawKey(k, false);
        keysHeldOnKeyboard.reset();
    }
    QWidget::changeEvent(event);
}

}  // namespace vantiro
