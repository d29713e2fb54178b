#include "panel/lcd_row.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace vantiro {
namespace {

bool IsBlank(const DisplayCell& cell) {
    return cell.glyph == QLatin1Char(' ');
}

}  // namespace

LcdRow::LcdRow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(DisplayFont());
    const QFontMetrics metrics(font());
    // Cells of whole pixels keep every column at the same place on the panel.
    cellWidth_ = metrics.horizontalAdvance(QLatin1Char('0'));
    lineHeight_ = metrics.height();
}

QFont LcdRow::DisplayFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(24);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

void LcdRow::LayOut(Glyph& glyph) const {
    glyph.text.setTextFormat(Qt::PlainText);
    glyph.text.prepare(QTransform(), font());
    // Centred by its advance, as text is aligned in a box.
    const qreal advance = QFontMetricsF(font()).horizontalAdvance(glyph.cell.glyph);
    glyph.at = QPointF(glyph.box.x() + (glyph.box.width() - advance) / 2, glyph.box.y());
    glyph.laidOut = true;
}

void LcdRow::setText(QByteArrayView bytes) {
    if (bytes == QByteArrayView(bytes_)) return;  // the mirror rewrites every row on every tick
    bytes_ = bytes.toByteArray();
    // Both lists run by column: a glyph kept where it was is not drawn again;
    // the boxes of glyphs gone, changed or new are.
    std::vector<Glyph> glyphs;
    QRegion changed;
    size_t old = 0;
    for (const DisplayCell& cell : DisplayCells(bytes)) {
        while (old < glyphs_.size() && glyphs_[old].cell.column < cell.column)
            changed += glyphs_[old++].box;
        if (IsBlank(cell)) continue;
        if (old < glyphs_.size() && glyphs_[old].cell.column == cell.column) {
            if (glyphs_[old].cell.width == cell.width && glyphs_[old].cell.glyph == cell.glyph) {
                glyphs.push_back(std::move(glyphs_[old++]));
                continue;
            }
            changed += glyphs_[old++].box;
        }
        const QRect box(cell.column * cellWidth_, 0, cell.width * cellWidth_, lineHeight_);
        glyphs.push_back({cell, box, QStaticText(cell.glyph), {}, false});
        changed += box;
    }
    while (old < glyphs_.size()) changed += glyphs_[old++].box;
    glyphs_ = std::move(glyphs);
    update(changed);
}

void LcdRow::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    for (Glyph& glyph : glyphs_) {
        if (!event->region().intersects(glyph.box)) continue;
        if (!glyph.laidOut) LayOut(glyph);
        // A glyph wider than its cells is cut at their edges, as the
        // instrument's grid cuts it.
        painter.setClipRect(glyph.box);
        painter.drawStaticText(glyph.at, glyph.text);
    }
}

}  // namespace vantiro
