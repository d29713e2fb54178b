#pragma once

#include <QImage>

// The panel's background picture, 424 x 506: the instrument's case with the
// title strip, the blue face with the product name, the display recess and the
// footer. The key places and the version label's place are left plain face,
// and pure red marks the four corners cut out of the window's outline.
QImage DrawBackground();
