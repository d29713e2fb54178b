#pragma once

#include <QImage>
#include <array>

// A title-bar button picture as a 10 x 10 pixel pattern: '#' is a black stroke,
// '.' the ground. Drawing adds a one-pixel white shadow below and to the right
// of the strokes and leaves the rest of the ground pure red, so the picture is
// exact on every machine.
struct ButtonPattern {
    const char* baseName;  // the file's name without ".png"
    std::array<const char*, 10> rows;
};

extern const std::array<ButtonPattern, 5> kButtonPatterns;

// At scale 2 each pixel of the pattern becomes a 2 x 2 block: the pattern is
// pixel art, and doubled it stays as crisp as it is, where a 1x picture would
// be smoothed when enlarged.
QImage DrawButton(const ButtonPattern& pattern, int scale = 1);
