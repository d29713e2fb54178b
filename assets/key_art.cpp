#include "key_art.h"

#include "art_fonts.h"
#include "transparent_colour.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

namespace {

constexpr int kWidth = 65;
constexpr int kHeight = 45;
// A corner radius of 10 leaves 21 pixels outside the cap in each corner.
constexpr double kRadius = 10.0;
constexpr double kRimWidth = 2.0;
constexpr double kBevelWidth = 2.0;
constexpr int kSamples = 4;  // per pixel and axis, to smooth the rim's curve

constexpr int kDecimalPoint = 10;
constexpr int kDownMinus = 11;
constexpr int kEnter = 12;
constexpr int kLeftArrow = 13;
constexpr int kMenu = 14;
constexpr int kUpPlus = 15;

// The key images lie on the blue face; the rim's soft edge blends into it.
const QColor kFace(142, 193, 241);
const QColor kPressedLegend(200, 1, 1);

QColor CapColour(int key) {
    if (key == kEnter) return QColor(92, 184, 102);
    if (key == kMenu) return QColor(255, 86, 21);
    return QColor(201, 201, 201);
}

// Qt 6 keeps colour components as float; the mixing is done in double.
QColor FromRgbF(double r, double g, double b) {
    return QColor::fromRgbF(static_cast<float>(r), static_cast<float>(g), static_cast<float>(b));
}

QColor Mix(const QColor& a, const QColor& b, double t) {
    return FromRgbF(a.redF() + (b.redF() - a.redF()) * t,
                    a.greenF() + (b.greenF() - a.greenF()) * t,
                    a.blueF() + (b.blueF() - a.blueF()) * t);
}

// Depth of point (x, y) inside the cap's rounded outline (negative outside),
// and the outward direction of the nearest stretch of that outline.
struct CapPoint {
    double depth;
    double nx;
    double ny;
};

CapPoint Locate(double x, double y) {
    const double cx = kWidth / 2.0;
    const double cy = kHeight / 2.0;
    const double sx = x < cx ? -1 : 1;
    const double sy = y < cy ? -1 : 1;
    const double qx = std::abs(x - cx) - (cx - kRadius);
    const double qy = std::abs(y - cy) - (cy - kRadius);
    if (qx > 0 && qy > 0) {
        const double len = std::hypot(qx, qy);
        return {kRadius - len, sx * qx / len, sy * qy / len};
    }
    if (qx > qy) return {kRadius - qx, sx, 0};
    return {kRadius - qy, 0, sy};
}

// The rim, the bevel and the flat cap, without the legend. A raised bevel is
// lit from the upper left; a sunken one the other way round.
QColor CapSample(double x, double y, const QColor& cap, bool pressed) {
    const CapPoint at = Locate(x, y);
    if (at.depth < 0) return kFace;
    if (at.depth < kRimWidth) return Qt::black;
    if (at.depth >= kRimWidth + kBevelWidth) return cap;
    const QColor lit = Mix(cap, Qt::white, 0.62);
    const QColor shaded = Mix(cap, Qt::black, 0.45);
    double towardsLight = std::clamp(-(at.nx + at.ny), -1.0, 1.0);
    if (pressed) towardsLight = -towardsLight;
    return Mix(shaded, lit, (towardsLight + 1) / 2);
}

// Sampled in key coordinates, so that every scale shows one key.
QImage DrawCap(const QColor& cap, bool pressed, int scale) {
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_RGB32);
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            double r = 0, g = 0, b = 0;
            for (int j = 0; j < kSamples; ++j) {
                for (int i = 0; i < kSamples; ++i) {
                    const QColor c = CapSample((x + (i + 0.5) / kSamples) / scale,
                                               (y + (j + 0.5) / kSamples) / scale, cap, pressed);
                    r += c.redF();
                    g += c.greenF();
                    b += c.blueF();
                }
            }
            constexpr double n = kSamples * kSamples;
            image.setPixel(x, y, FromRgbF(r / n, g / n, b / n).rgb());
        }
    }
    return image;
}

QPainterPath Triangle(QPointF a, QPointF b, QPointF c) {
    QPainterPath p;
    p.moveTo(a);
    p.lineTo(b);
    p.lineTo(c);
    p.closeSubpath();
    return p;
}

// The "/" between an arrow and its sign, as a slanted bar.
QPainterPath Slash(double left, double top, double height) {
    QPainterPath p;
    p.moveTo(left, top + height);
    p.lineTo(left + 2.6, top + height);
    p.lineTo(left + 8.6, top);
    p.lineTo(left + 6.0, top);
    p.closeSubpath();
    return p;
}

QPainterPath Bar(double left, double top, double width, double height) {
    QPainterPath p;
    p.addRect(left, top, width, height);
    return p;
}

// Arrow, slash and sign on one 14-pixel line: ▲/+ or ▼/-.
QPainterPath ArrowAndSign(bool up) {
    QPainterPath legend =
        up ? Triangle({0, 12}, {7, 0}, {14, 12}) : Triangle({0, 1}, {14, 1}, {7, 13});
    // The two bars of the plus overlap; winding fill keeps the crossing solid.
    legend.setFillRule(Qt::WindingFill);
    legend.addPath(Slash(17, 0, 14));
    legend.addPath(Bar(29, 5.5, 11, 3));
    if (up) legend.addPath(Bar(33, 1.5, 3, 11));
    return legend;
}

QPainterPath Legend(int key) {
    switch (key) {
        case kDecimalPoint: {
            QPainterPath dot;
            dot.addEllipse(QPointF(0, 0), 3.5, 3.5);
            return dot;
        }
        case kDownMinus: return ArrowAndSign(false);
        case kUpPlus: return ArrowAndSign(true);
        case kLeftArrow: return Triangle({0, 8}, {14, 0}, {14, 16});
        case kEnter: return TextOutline(QStringLiteral("ENT"), ArtFont(17, true));
        case kMenu: return TextOutline(QStringLiteral("MENU"), ArtFont(16, true));
        default: return TextOutline(QString::number(key), ArtFont(26, true));
    }
}

}  // namespace

QImage DrawKey(int key, bool pressed, int scale) {
    QImage image = DrawCap(CapColour(key), pressed, scale);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        const QPointF centre = pressed ? QPointF(kWidth / 2.0 + 1, kHeight / 2.0 + 1)
                                       : QPointF(kWidth / 2.0, kHeight / 2.0);
        p.fillPath(CentredOn(Legend(key), centre), pressed ? kPressedLegend : QColor(Qt::black));
    }
    return SealTransparency(image, [scale](int x, int y) {
        return OutsideRoundedCorner(kWidth * scale, kHeight * scale, kRadius * scale,
                                    kRadius * scale, x, y);
    });
}
