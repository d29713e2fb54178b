/*
 * Turns text into outlines in one font family and places them by bounding box. ArtFontProblem
 * tests that family by requesting both weights through ArtFont. TextOutline gives a path, which
 * CentredOn moves or FittedInto stretches.
 */
#include "art_fonts.h"

#include <QFontInfo>
#include <QTransform>
#include <cmath>

namespace {
const QString kFamily = QStringLiteral("Liberation Sans");
}

QFont ArtFont(qreal pixelSize, bool bold) {
    QFont font(kFamily);
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setBold(bold);
    font.setStyleStrategy(QFont::NoFontMerging);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QString ArtFontProblem() {
    for (bool bold : {false, true}) {
        const QFontInfo info(ArtFont(20, bold));
        if (info.family() != kFamily || info.bold() != bold)
            return QStringLiteral("asked for %1%2, the font database gave %3%4")
                .arg(kFamily, bold ? QStringLiteral(" Bold") : QString(), info.family(),
                     info.bold() ? QStringLiteral(" Bold") : QString());
    }
    return {};
}

QPainterPath TextOutline(const QString& text, const QFont& font) {
    QPainterPath path;
    path.addText(QPointF(0, 0), font, text);
    return path;
}

QPainterPath CentredOn(const QPainterPath& path, QPointF centre) {
    const QRectF box = path.boundingRect();
    const QPointF shift = centre - box.center();
    // Rounding the shift can leave the box up to half a pixel off centre on each axis.
    return path.translated(std::round(shift.x()), std::round(shift.y()));
}

QPainterPath FittedInto(const QPainterPath& path, const QRectF& box) {
    const QRectF from = path.boundingRect();
    // Points pass through these calls in reverse order: with from.left() 2, widths 50 and 184 and
    // box.left() 59, x = 52 becomes 50, 184, then 243. Both sides of from are divisors, so neither
    // may be zero.
    QTransform t;
    t.translate(box.left(), box.top());
    t.scale(box.width() / from.width(), box.height() / from.height());
    t.translate(-from.left(), -from.top());
    return t.map(path);
}
