#pragma once

#include <QImage>
#include <functional>

// Pure red is the one colour the panel treats as "not there": the window's
// outline is cut wherever the background shows it, and the keys and title-bar
// buttons are drawn with it as their transparent colour. Every picture goes
// through SealTransparency last, so that pure red marks exactly the pixels
// meant to vanish and nothing that antialiasing or a legend produced by chance.
inline constexpr QRgb kTransparentRed = 0xFFFF0000u;

// A nearly identical red that the panel keeps opaque.
inline constexpr QRgb kOpaqueRed = 0xFFFE0000u;

using CutTest = std::function<bool(int x, int y)>;

// Sets every pixel for which isCut holds to pure red and moves every other
// pixel that happens to be pure red to kOpaqueRed. Returns the image as
// 24-bit colour without alpha.
QImage SealTransparency(QImage image, const CutTest& isCut);

// True when the centre of pixel (x, y) lies outside the rounding of the nearest
// corner of a width x height rectangle whose top corners have radius topRadius
// and whose bottom corners have radius bottomRadius.
bool OutsideRoundedCorner(int width, int height, double topRadius, double bottomRadius, int x,
                          int y);
