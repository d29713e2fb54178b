#include "panel/window_shape.h"

#include <algorithm>
#include <vector>

namespace vantiro {
// The runs of red are gathered row by row, already in the order a region
// keeps its rectangles, and cut from the whole picture in one step: the
// picture is read once, line by line.
QRegion OutlineFromPicture(const QImage& picture) {
    const QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width(), height = image.height();
    std::vector<QRect> redRuns;
    for (int y = 0; y < height; ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width;) {
            if (!IsPureRed(line[x])) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < width && IsPureRed(line[x])) ++x;
            redRuns.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion red;
    red.setRects(redRuns.data(), static_cast<int>(redRuns.size()));
    return QRegion(0, 0, width, height).subtracted(red);
}

QPixmap WithSeeThrough(const QImage& picture, QRgb colour) {
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = colour | 0xFF000000u;
    const int width = image.width(), height = image.height();
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        std::replace(line, line + width, transparent, QRgb{0});
    }
    return QPixmap::fromImage(image);
}

QPixmap WithTransparentColour(const QImage& picture) {
    return WithSeeThrough(picture, picture.pixel(0, picture.height() - 1));
}

}  // namespace vantiro
