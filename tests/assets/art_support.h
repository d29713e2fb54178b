#pragma once

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QString>
#include <QStringList>
#include <ostream>
#include <vector>

#include "panel/picture_file.h"

// Loading the compiled-in artwork and looking at its pure-red pixels, the
// colour that the panel cuts out or draws transparent.

inline QStringList KeyImageNames() {
    QStringList names;
    for (int i = 0; i < 32; ++i) names << QStringLiteral("key_%1.pixels").arg(i, 2, 10, QChar('0'));
    return names;
}

inline QStringList ButtonPictureNames() {
    return {QStringLiteral("button_close.pixels"), QStringLiteral("button_config.pixels"),
            QStringLiteral("button_english.pixels"), QStringLiteral("button_chinese.pixels"),
            QStringLiteral("button_9600.pixels")};
}

// The name of a picture's drawing at twice the pixels: "key_07@2x.pixels".
inline QString TwiceName(const QString& name) {
    return name.chopped(7) + QStringLiteral("@2x.pixels");
}

inline QStringList OneXArtNames() {
    return QStringList{QStringLiteral("background.pixels")} + KeyImageNames() +
           ButtonPictureNames();
}

inline QStringList AllArtNames() {
    QStringList names = OneXArtNames();
    for (const QString& name : OneXArtNames()) names << TwiceName(name);
    return names;
}

// Parameters that are picture names print as the name.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << text.toStdString();
}

inline QString ResourcePath(const QString& name) {
    return QStringLiteral(":/assets/") + name;
}

inline QImage LoadArt(const QString& name) {
    return vantiro::PictureFromResource(ResourcePath(name));
}

inline bool IsPureRed(QRgb c) {
    return qRed(c) == 255 && qGreen(c) == 0 && qBlue(c) == 0;
}

inline bool Is(const QImage& image, int x, int y, const QColor& colour) {
    return (image.pixel(x, y) & 0xFFFFFFu) == (colour.rgb() & 0xFFFFFFu);
}

// Where pixel (x, y) of the image lies in a vector of one entry per pixel.
inline size_t IndexOf(const QImage& image, int x, int y) {
    return static_cast<size_t>(y) * static_cast<size_t>(image.width()) + static_cast<size_t>(x);
}

inline std::vector<QPoint> PureRedPixels(const QImage& image) {
    std::vector<QPoint> red;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (IsPureRed(image.pixel(x, y))) red.emplace_back(x, y);
    return red;
}

// The pure-red pixels reachable from start through horizontally or vertically
// adjacent pure-red pixels.
inline std::vector<QPoint> RedRegionFrom(const QImage& image, QPoint start) {
    std::vector<QPoint> region;
    if (!IsPureRed(image.pixel(start))) return region;
    std::vector<bool> seen(IndexOf(image, 0, image.height()));
    std::vector<QPoint> todo{start};
    seen[IndexOf(image, start.x(), start.y())] = true;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        region.push_back(p);
        for (QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint q = p + step;
            if (!image.rect().contains(q) || !IsPureRed(image.pixel(q))) continue;
            const size_t index = IndexOf(image, q.x(), q.y());
            if (!seen[index]) {
                seen[index] = true;
                todo.push_back(q);
            }
        }
    }
    return region;
}

// The pixels reachable from start through horizontally or vertically
// adjacent pixels for which `inside` holds.
template <typename Inside>
std::vector<bool> RegionFrom(const QImage& image, const std::vector<QPoint>& starts,
                             Inside inside) {
    std::vector<bool> in(IndexOf(image, 0, image.height()));
    std::vector<QPoint> todo = starts;
    while (!todo.empty()) {
        const QPoint p = todo.back();
        todo.pop_back();
        if (!image.rect().contains(p)) continue;
        const size_t index = IndexOf(image, p.x(), p.y());
        if (in[index] || !inside(p)) continue;
        in[index] = true;
        for (QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)})
            todo.push_back(p + step);
    }
    return in;
}

// True when the pure red at one corner is a rounded cut: in every row the red
// is one run starting at the image's edge, and the runs grow no longer away
// from the corner's row, as a quarter disc's complement does.
inline bool IsRoundedCut(const QImage& image, bool right, bool bottom) {
    int previous = image.width();
    for (int i = 0; i < image.height() / 2; ++i) {
        const int y = bottom ? image.height() - 1 - i : i;
        int run = 0;
        while (run < image.width() / 2 &&
               IsPureRed(image.pixel(right ? image.width() - 1 - run : run, y)))
            ++run;
        for (int k = run; k < image.width() / 2; ++k)
            if (IsPureRed(image.pixel(right ? image.width() - 1 - k : k, y))) return false;
        if (run > previous) return false;
        previous = run;
    }
    return true;
}
