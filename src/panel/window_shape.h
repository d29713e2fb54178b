#pragma once

#include <QImage>
#include <QPixmap>
#include <QRegion>

namespace vantiro {
// The window's outline: the whole picture rectangle less every pure-red
// pixel, built row by row from runs of pure red.
QRegion OutlineFromPicture(const QImage& picture);

// The one colour the artwork uses for "not there".
inline constexpr QRgb kPureRed = 0xFFFF0000u;

// Whatever its alpha: the colour alone counts.
inline bool IsPureRed(QRgb pixel) {
    return (pixel & 0x00FFFFFFu) == (kPureRed & 0x00FFFFFFu);
}

// The picture with every pixel of one colour see-through. Its device pixel
// ratio is kept.
QPixmap WithSeeThrough(const QImage& picture, QRgb colour);

// The picture drawn with its bottom-left pixel's colour see-through, as the
// keys and title-bar buttons are.
QPixmap WithTransparentColour(const QImage& picture);

}  // namespace vantiro
