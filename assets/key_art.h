#pragma once

#include <QImage>

// The sixteen keys, numbered as the panel's key controls: 0 to 9 the digits,
// 10 the decimal point, 11 down/minus, 12 ENT, 13 left arrow, 14 MENU,
// 15 up/plus.
inline constexpr int kKeyCount = 16;

// One key image, 65 x 45: a rounded cap with a black rim and a bevel, raised
// with a black legend when released, sunken with a dark-red legend when
// pressed, and pure red in the four corners outside the cap.
//
// At scale 2 the same key is drawn with twice the pixels each way; its corners
// follow the cap's curve at that finer grain, since a key is drawn see-through
// where it is red rather than cut out of the window.
QImage DrawKey(int key, bool pressed, int scale = 1);
