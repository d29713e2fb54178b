#include "panel/window_shape.h"

namespace vantiro {
QRegion OutlineFromPicture(const QImage& picture) {
    const int width = picture.width(), height = picture.height();
    QRegion region(0, 0, width, height);
    for (int y = 0; y < height; ++y) {
        bool inRun = false;
        int start = 0;
        for (int x = 0; x < width; ++x) {
            const bool red = IsPureRed(picture.pixel(x, y));
            if (red && !inRun) {
                start = x;
                inRun = true;
            } else if (!red && inRun) {
                region = region.xored(QRegion(start, y, x - start, 1));
                inRun = false;
            }
        }
        if (inRun) region = region.xored(QRegion(start, y, width - start, 1));
    }
    return region;
}

QPixmap WithSeeThrough(const QImage& picture, QRgb colour) {
    QImage image = picture.convertToFormat(QImage::Format_ARGB32);
    const QRgb transparent = colour | 0xFF000000u;
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            if (line[x] == transparent) line[x] = 0;
    }
    return QPixmap::fromImage(image);
}

QPixmap WithTransparentColour(const QImage& picture) {
    return WithSeeThrough(picture, picture.pixel(0, picture.height() - 1));
}

}  // namespace vantiro
