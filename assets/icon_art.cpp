#include "icon_art.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// The drawing is laid out on a 64 x 64 grid and scaled to the size asked for.
constexpr double kGrid = 64.0;

// The panel's own colours, so the icon reads as the window it starts.
const QColor kCaseEdge(52, 54, 58);
const QColor kCaseTop(226, 228, 231);
const QColor kCaseBottom(184, 186, 190);
const QColor kFace(142, 193, 241);
const QColor kDisplayGrey(100, 100, 100);
const QColor kKeyCap(201, 201, 201);
const QColor kKeyEdge(40, 40, 40);
const QColor kMenuCap(255, 86, 21);
const QColor kEnterCap(92, 184, 102);

// On the 64 grid: the case keeps the panel's proportions (424 x 506).
const QRectF kCase(5.5, 1.5, 53, 61);
const QRectF kFaceBox(10, 7.5, 44, 51);
const QRectF kDisplayBox(13.5, 11, 37, 16);
const QRectF kKeypadBox(13.5, 31, 37, 24);

void DrawCase(QPainter& p) {
    QPainterPath outline;
    outline.addRoundedRect(kCase, 7, 7);
    p.fillPath(outline, kCaseEdge);
    QPainterPath inner;
    inner.addRoundedRect(kCase.adjusted(1.5, 1.5, -1.5, -1.5), 5.5, 5.5);
    QLinearGradient shade(0, kCase.top(), 0, kCase.bottom());
    shade.setColorAt(0, kCaseTop);
    shade.setColorAt(1, kCaseBottom);
    p.fillPath(inner, shade);
    p.fillRect(kFaceBox, Qt::black);
    p.fillRect(kFaceBox.adjusted(1, 1, -1, -1), kFace);
}

// A black frame round the grey field, and the two rows as the panel shows
// its measurement: a label and a value above, a value and a per cent below.
void DrawDisplay(QPainter& p, bool withCharacters) {
    p.fillRect(kDisplayBox, Qt::black);
    const QRectF field = kDisplayBox.adjusted(2, 2, -2, -2);
    p.fillRect(field, kDisplayGrey);
    if (!withCharacters) return;
    // Character cells of 2.5 x 4 units with a gap of 0.5: 11 cells a row.
    const auto cells = [&](double top, std::initializer_list<int> columns) {
        for (int column : columns)
            p.fillRect(QRectF(field.left() + 1.25 + 3 * column, top, 2.5, 4), Qt::black);
    };
    cells(field.top() + 1.5, {0, 1, 5, 6, 7, 9, 10});
    cells(field.top() + 7, {0, 1, 2, 4, 5, 6, 8, 9, 10});
}

void DrawKeys(QPainter& p, bool withEdges) {
    const double gap = 2;
    const double width = (kKeypadBox.width() - 3 * gap) / 4;
    const double height = (kKeypadBox.height() - 3 * gap) / 4;
    for (int row = 0; row < 4; ++row) {
        for (int column = 0; column < 4; ++column) {
            const QRectF key(kKeypadBox.left() + column * (width + gap),
                             kKeypadBox.top() + row * (height + gap), width, height);
            QColor cap = kKeyCap;
            if (column == 3 && row == 0) cap = kMenuCap;
            if (column == 3 && row == 3) cap = kEnterCap;
            QPainterPath shape;
            shape.addRoundedRect(key, 1.5, 1.5);
            if (withEdges) {
                p.fillPath(shape, kKeyEdge);
                QPainterPath face;
                face.addRoundedRect(key.adjusted(0.75, 0.75, -0.75, -0.75), 1, 1);
                p.fillPath(face, cap);
            } else {
                p.fillPath(shape, cap);
            }
        }
    }
}

}  // namespace

QImage DrawIcon(int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.scale(size / kGrid, size / kGrid);
        DrawCase(p);
        DrawDisplay(p, size >= 32);
        DrawKeys(p, size >= 48);
    }
    return image.convertToFormat(QImage::Format_ARGB32);
}
