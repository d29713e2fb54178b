// The sixteen keys: pressed and released pictures, the click, and the key's
// command put into the link's one-place slot.
#include "panel/artwork.h"
#include "panel/keypad_layout.h"
#include "panel/main_window.h"
#include "panel/picture_box.h"
#include "panel/window_shape.h"

namespace vantiro {

void MainWindow::BuildKeys() {
    for (int k = 0; k < static_cast<int>(kPanelKeys.size()); ++k) {
        const PanelKey& place = kPanelKeys[k];
        auto* key = new PictureBox(this);
        key->setObjectName(KeyObjectName(place));
        key->setGeometry(QRect(QPoint(place.left, place.top), kKeySize));
        key->setCursor(Qt::PointingHandCursor);
        key->setToolTip(QLatin1String(place.keyboardTip));
        // Any button, anywhere on the key, its see-through corners included.
        key->onPressed = [this, k](QPoint) { onKeyPressed(k); };
        key->onReleased = [this, k] { onKeyReleased(k); };
        keys[k] = key;
    }
}

void MainWindow::onKeyPressed(int k) {
    if (ProcedureRunning()) {
        SayProcedureRuns(keys[k]);
        return;
    }
    ShowKeyPressed(k);
    session.PressKey(kPanelKeys[k].code);
}

void MainWindow::ShowKeyPressed(int k) {
    DrawKey(k, true);
    // Read at every press, so a change in the setup dialog counts at once.
    if (session.SavedSettings().keySound == 1) keyClick();
}

void MainWindow::onKeyReleased(int k) {
    DrawKey(k, false);
}

void MainWindow::DrawKey(int k, bool pressed) {
    // The key's rounded corners show the face behind it.
    const int i = 2 * k + (pressed ? 0 : 1);
    // Decoded when first drawn, so the start decodes only the released
    // pictures, and made see-through once.
    if (keyPictures[i].isNull())
        keyPictures[i] = WithTransparentColour(
            ArtPicture(QStringLiteral("key_%1").arg(i, 2, 10, QLatin1Char('0')))
                .convertToFormat(QImage::Format_RGB32));
    keys[k]->setPixmap(keyPictures[i]);
}

}  // namespace vantiro
