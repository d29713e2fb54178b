#pragma once

#include <QImage>
#include <array>

// A title-bar button picture as a 10 x 10 pixel pattern: '#' is a black stroke,
// '.' the ground. Drawing adds a one-pixel white shadow below and to the right
// of the strokes and leaves the rest of the ground pure red, so the picture is
// exact on every machine.
struct ButtonPattern {
    const char* fileName;
    std::array<const char*, 10> rows;
};

extern const std::array<ButtonPattern, 5> kButtonPatterns;

QImage DrawButton(const ButtonPattern& pattern);
