#include "panel/keypad.h"

#include <QKeyEvent>
#include <utility>

#include "panel/artwork.h"
#include "panel/keyboard_keys.h"
#include "panel/keypad_layout.h"
#include "panel/picture_box.h"
#include "panel/window_shape.h"

namespace vantiro {
namespace {

int PanelKeyFor(const QKeyEvent& event) {
    const char code = PanelCodeForKeyboard(event.key(), event.modifiers());
    for (int k = 0; code != '\0' && k < static_cast<int>(kPanelKeys.size()); ++k)
        if (kPanelKeys[k].code == code) return k;
    return -1;
}

}  // namespace

Keypad::Keypad(QWidget* window) : QWidget(window) {
    QRegion outline;
    for (int k = 0; k < static_cast<int>(kPanelKeys.size()); ++k) {
        const PanelKey& place = kPanelKeys[k];
        auto* key = new PictureBox(this);
        key->setObjectName(KeyObjectName(place));
        key->setGeometry(QRect(QPoint(place.left, place.top), kKeySize));
        key->setCursor(Qt::PointingHandCursor);
        key->setToolTip(QLatin1String(place.keyboardTip));
        // Any button, anywhere on the key, its see-through corners included.
        key->onPressed = [this, k](QPoint) {
            if (Press(k)) emit keyClicked(kPanelKeys[k].code);
        };
        key->onReleased = [this, k] { DrawKey(k, false); };
        keys_[k] = key;
        outline += key->geometry();
    }
    setGeometry(QRect(QPoint(0, 0), outline.boundingRect().bottomRight()));
    setMask(outline);
    window->installEventFilter(this);
}

void Keypad::HoldWhile(std::function<bool()> held) {
    held_ = std::move(held);
}

// The keys are drawn when the window first shows, so that building it
// decodes no picture.
void Keypad::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (std::exchange(drawn_, true)) return;
    for (int k = 0; k < static_cast<int>(keys_.size()); ++k) DrawKey(k, false);
}

bool Keypad::Press(int k) {
    if (held_ && held_()) {
        emit pressedWhileHeld(keys_[k]);
        return false;
    }
    DrawKey(k, true);
    return true;
}

bool Keypad::eventFilter(QObject* watched, QEvent* event) {
    if (watched != parent()) return false;
    switch (event->type()) {
        case QEvent::KeyPress: {
            auto& key = static_cast<QKeyEvent&>(*event);
            const int k = PanelKeyFor(key);
            if (k < 0) return false;
            if (Press(k)) {
                heldOnKeyboard_.set(k);
                emit keyTyped(kPanelKeys[k].code);
            }
            return true;
        }
        case QEvent::KeyRelease: {
            auto& key = static_cast<QKeyEvent&>(*event);
            const int k = PanelKeyFor(key);
            if (k < 0) return false;
            if (key.isAutoRepeat()) return true;  // still held
            heldOnKeyboard_.reset(k);
            DrawKey(k, false);
            return true;
        }
        // A key released while another window had the keyboard never
        // reports its release here; it must not stay drawn pressed.
        case QEvent::ActivationChange:
            if (!window()->isActiveWindow()) {
                for (int k = 0; k < static_cast<int>(keys_.size()); ++k)
                    if (heldOnKeyboard_.test(k)) DrawKey(k, false);
                heldOnKeyboard_.reset();
            }
            return false;
        default: return false;
    }
}

void Keypad::DrawKey(int k, bool pressed) {
    // The key's rounded corners show the face behind it.
    const int i = 2 * k + (pressed ? 0 : 1);
    // Decoded when first drawn, so the start decodes only the released
    // pictures, and made see-through once.
    if (pictures_[i].isNull())
        pictures_[i] = WithTransparentColour(
            ArtPicture(QStringLiteral("key_%1").arg(i, 2, 10, QLatin1Char('0')))
                .convertToFormat(QImage::Format_RGB32));
    keys_[k]->setPixmap(pictures_[i]);
}

}  // namespace vantiro
