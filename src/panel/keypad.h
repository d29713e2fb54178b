#pragma once

#include <QPixmap>
#include <QWidget>
#include <array>
#include <bitset>
#include <functional>

namespace vantiro {
class PictureBox;

// The instrument's sixteen keys (keypad_layout.h), drawn released or
// pressed. Any mouse button presses a key, and so do the PC's keys
// (keyboard_keys.h): no control on the window takes the keyboard, so the
// window's key events are the keypad's. It tells what the user asked for;
// whoever builds it sends the keys on.
//
// It lies over the face from the window's corner, so that its keys keep
// the face's coordinates, and is cut to its keys: between them the face
// stays the handle the window is dragged by.
class Keypad : public QWidget {
    Q_OBJECT
public:
    // Listens to window's keys; a child of it.
    explicit Keypad(QWidget* window);

    // While held() is true, a press draws nothing and is told only as
    // pressedWhileHeld. Asked at every press.
    void HoldWhile(std::function<bool()> held);

signals:
    // A key clicked, by its command's code: it replaces whatever waits to
    // be sent.
    void keyClicked(char code);
    // A key pressed by the PC's keyboard: it waits behind those typed
    // before it. A key held down repeats as the desktop repeats it.
    void keyTyped(char code);
    // A key clicked or typed while held.
    void pressedWhileHeld(QWidget* key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Whether the press goes on: it is drawn then.
    bool Press(int k);
    void DrawKey(int k, bool pressed);

    std::function<bool()> held_;
    std::array<PictureBox*, 16> keys_{};
    // 2k: key k pressed, 2k + 1: released; each made when first drawn.
    std::array<QPixmap, 32> pictures_;
    std::bitset<16> heldOnKeyboard_;
    bool drawn_ = false;
};

}  // namespace vantiro
