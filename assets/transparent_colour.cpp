#include "transparent_colour.h"

QImage SealTransparency(QImage image, const CutTest& isCut) {
    image = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (isCut(x, y))
                line[x] = kTransparentRed;
            else if ((line[x] | 0xFF000000u) == kTransparentRed)
                line[x] = kOpaqueRed;
        }
    }
    return image;
}

bool OutsideRoundedCorner(int width, int height, double topRadius, double bottomRadius, int x,
                          int y) {
    const bool top = 2 * y < height;
    const double r = top ? topRadius : bottomRadius;
    // Distance of the pixel centre from the two edges that meet at the
    // nearest corner; only the r x r square at that corner can be cut.
    const double fromSide = (2 * x < width) ? x + 0.5 : width - x - 0.5;
    const double fromEnd = top ? y + 0.5 : height - y - 0.5;
    if (fromSide >= r || fromEnd >= r) return false;
    const double dx = r - fromSide;
    const double dy = r - fromEnd;
    return dx * dx + dy * dy > r * r;
}
