#pragma once

#include <QImage>

// The panel's background picture, 424 x 506: the instrument's case with the
// title strip, the blue face with the product name, the display recess and the
// footer. The key places and the version label's place are left plain face,
// and pure red marks the four corners cut out of the window's outline.
//
// At scale 2 every length doubles, for screens with two device pixels to the
// pixel, but the corners cut stay exactly those of scale 1, each pixel a
// 2 x 2 block: the window's outline is one for every screen, so the picture
// must not cut finer than the outline does.
QImage DrawBackground(int scale = 1);
