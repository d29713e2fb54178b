#include "background_art.h"

#include "art_fonts.h"
#include "transparent_colour.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

constexpr int kWidth = 424;
constexpr int kHeight = 506;

// The window's outline is cut along these arcs. The two radii differ so that
// the four corners together lose exactly 426 pixels (102 at each top corner,
// 111 at each bottom one), all within the top and bottom 18 rows.
constexpr double kTopRadius = 22.0;
constexpr double kBottomRadius = 22.75;

const QColor kCaseEdge(52, 54, 58);
const QColor kCaseHighlight(238, 239, 241);
const QColor kCaseShade(150, 152, 156);
const QColor kCaseTop(214, 216, 219);
const QColor kCaseBottom(192, 194, 198);
const QColor kStripTop(198, 200, 204);
const QColor kStripBottom(176, 178, 183);
const QColor kEngraving(112, 114, 119);
const QColor kFace(142, 193, 241);
const QColor kFaceShadow(64, 104, 152);
const QColor kDisplayGrey(100, 100, 100);
const QColor kFooterText(247, 248, 250);
const QColor kFooterShadow(122, 124, 129);

QPainterPath RoundedOutline(const QRectF& r, double top, double bottom) {
    QPainterPath p;
    p.moveTo(r.left() + top, r.top());
    p.lineTo(r.right() - top, r.top());
    p.arcTo(QRectF(r.right() - 2 * top, r.top(), 2 * top, 2 * top), 90, -90);
    p.lineTo(r.right(), r.bottom() - bottom);
    p.arcTo(QRectF(r.right() - 2 * bottom, r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 0,
            -90);
    p.lineTo(r.left() + bottom, r.bottom());
    p.arcTo(QRectF(r.left(), r.bottom() - 2 * bottom, 2 * bottom, 2 * bottom), 270, -90);
    p.lineTo(r.left(), r.top() + top);
    p.arcTo(QRectF(r.left(), r.top(), 2 * top, 2 * top), 180, -90);
    p.closeSubpath();
    return p;
}

QPainterPath CaseOutline(double inset) {
    return RoundedOutline(QRectF(inset, inset, kWidth - 2 * inset, kHeight - 2 * inset),
                          kTopRadius - inset, kBottomRadius - inset);
}

QLinearGradient Vertical(double top, double bottom, const QColor& from, const QColor& to) {
    QLinearGradient g(0, top, 0, bottom);
    g.setColorAt(0, from);
    g.setColorAt(1, to);
    return g;
}

// A moulded case: a dark rim, a one-pixel highlight on its upper left and a
// shade on its lower right, so the panel reads as a raised object.
void DrawCase(QPainter& p) {
    p.fillRect(0, 0, kWidth, kHeight, kCaseEdge);
    p.fillPath(CaseOutline(1.5), kCaseHighlight);
    p.fillPath(CaseOutline(2.5).translated(0.5, 0.5), kCaseShade);
    p.fillPath(CaseOutline(2.5), Vertical(0, kHeight, kCaseTop, kCaseBottom));
}

// Two engraved lines per segment: a dark groove with a lit lower lip.
void Engrave(QPainter& p, int left, int right, int row) {
    p.fillRect(QRect(QPoint(left, row), QPoint(right, row)), kEngraving);
    p.fillRect(QRect(QPoint(left, row + 1), QPoint(right, row + 1)), Qt::white);
}

void DrawTitleStrip(QPainter& p) {
    p.save();
    p.setClipPath(CaseOutline(2.5));
    p.fillRect(QRect(0, 0, kWidth, 37), Vertical(0, 37, kStripTop, kStripBottom));
    p.fillRect(QRect(0, 37, kWidth, 1), kCaseShade);
    p.fillRect(QRect(0, 38, kWidth, 1), kCaseHighlight);
    p.restore();
    for (int row : {15, 20}) {
        Engrave(p, 22, 302, row);
        Engrave(p, 351, 369, row);
    }
}

void DrawFace(QPainter& p) {
    p.fillRect(QRect(QPoint(20, 40), QPoint(403, 480)), Qt::black);
    p.fillRect(QRect(QPoint(21, 41), QPoint(402, 479)), kFace);
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(Qt::NoBrush);
    p.drawRoundedRect(QRectF(28, 48, 368, 424), 12, 12);
    p.setPen(Qt::NoPen);
}

void DrawProductName(QPainter& p) {
    QFont font = ArtFont(26, true);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 9);
    const QPainterPath name =
        FittedInto(TextOutline(QStringLiteral("VANTIRO"), font), QRectF(59, 75, 184, 19));
    p.fillPath(name.translated(1, 1), kFaceShadow);
    p.fillPath(name, Qt::white);
}

// The window in which the instrument's two rows are mirrored: a recess whose
// upper and left walls lie in shadow and whose lower lip catches the light.
void DrawDisplayRecess(QPainter& p) {
    p.fillRect(QRect(QPoint(60, 116), QPoint(363, 191)), Qt::white);
    p.fillRect(QRect(QPoint(61, 117), QPoint(361, 189)), Qt::black);
    p.fillRect(QRect(QPoint(67, 123), QPoint(359, 187)), kDisplayGrey);
}

void DrawFooter(QPainter& p) {
    const QPainterPath text = FittedInto(
        TextOutline(QStringLiteral("Vantiro field transmitter front panel"), ArtFont(12, true)),
        QRectF(148, 489, 246, 11));
    p.fillPath(text.translated(1, 1), kFooterShadow);
    p.fillPath(text, kFooterText);
}

}  // namespace

QImage DrawBackground(int scale) {
    QImage image(kWidth * scale, kHeight * scale, QImage::Format_RGB32);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        p.setPen(Qt::NoPen);
        DrawCase(p);
        DrawTitleStrip(p);
        DrawFace(p);
        DrawProductName(p);
        DrawDisplayRecess(p);
        DrawFooter(p);
    }
    return SealTransparency(image, [scale](int x, int y) {
        return OutsideRoundedCorner(kWidth, kHeight, kTopRadius, kBottomRadius, x / scale,
                                    y / scale);
    });
}
