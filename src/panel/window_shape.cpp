#include "panel/window_shape.h"

#include <algorithm>
#include <vector>

namespace vantiro {
// The runs of red are gathered row by row, already in the order a region
// keeps its rectangles, and cut from the whole picture in one step: the
// picture is read once, line by line.
QRegion OutlineFromPicture(const QImage& picture) {
    // Both hold a pixel as 0xAARRGGBB, which is all the test for red reads.
    const bool readable =
        picture.format() == QImage::Format_RGB32 || picture.format() == QImage::Format_ARGB32;
    const QImage image = readable ? picture : picture.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width(), height = image.height();
    std::vector<QRect> redRuns;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        const QRgb* end = line + width;
        for (const QRgb* at = std::find_if(line, end, IsPureRed); at != end;
             at = std::find_if(at, end, IsPureRed)) {
            const QRgb* runEnd = std::find_if_not(at, end, IsPureRed);
            redRuns.emplace_back(int(at - line), y, int(runEnd - at), 1);
            at = runEnd;
        }
    }
    QRegion red;
    red.setRects(redRuns.data(), static_cast<int>(redRuns.size()));
    return QRegion(0, 0, width, height).subtracted(red);
}

QPixmap WithSeeThrough(const QImage& picture, QRgb colour) {
    // Premultiplied, the form a pixmap draws from, so that it takes the
    // pixels as they are; an opaque colour is the same in either form.
    QImage image = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QRgb transparent = colour | 0xFF000000u;
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::replace(line, line + width, transparent, QRgb{0});
    }
    return QPixmap::fromImage(std::move(image));
}

QPixmap WithTransparentColour(const QImage& picture) {
    return WithSeeThrough(picture, picture.pixel(0, picture.height() - 1));
}

}  // namespace vantiro
