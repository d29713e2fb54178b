#pragma once

#include <QImage>
#include <QPixmap>
#include <QRegion>

namespace vantiro {
// The window's outline: the whole picture rectangle less every pure-red
// pixel, built row by row from runs of pure red.
QRegion OutlineFromPicture(const QImage& picture);

inline bool IsPureRed(QRgb pixel) {
    return qRed(pixel) == 255 && qGreen(pixel) == 0 && qBlue(pixel) == 0;
}

// The picture drawn with its bottom-left pixel's colour see-through, as the
// keys and title-bar buttons are.
QPixmap WithTransparentColour(const QImage& picture);

}  // namespace vantiro
