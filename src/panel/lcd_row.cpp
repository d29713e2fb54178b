#include "panel/lcd_row.h"

#include <QFontMetrics>
#include <QPaintEvent>
#include <QPainter>

namespace vantiro {
namespace {

bool IsBlank(QStringView glyph) {
    return glyph == u" ";
}

// Chinese menus bring a few hundred characters at most; a bound keeps a
// stream of stray bytes from growing the cache.
constexpr qsizetype kMostShapes = 1024;

}  // namespace

LcdRow::LcdRow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(DisplayFont());
}

void LcdRow::MeasureCells() const {
    if (Measured()) return;
    const QFontMetrics metrics(font());
    // Cells of whole pixels keep every column at the same place on the panel.
    cellWidth_ = metrics.horizontalAdvance(QLatin1Char('0'));
    lineHeight_ = metrics.height();
}

int LcdRow::cellWidth() const {
    MeasureCells();
    return cellWidth_;
}

QRect LcdRow::Box(const DisplayCell& cell) const {
    return QRect(cell.column * cellWidth_, 0, cell.width * cellWidth_, lineHeight_);
}

QFont LcdRow::DisplayFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(24);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

void LcdRow::LayOut(Glyph& glyph) {
    auto shape = shapes_.constFind(glyph.cell.glyph);
    if (shape == shapes_.cend()) {
        if (shapes_.size() >= kMostShapes) shapes_.clear();
        QStaticText text(glyph.cell.glyph);
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font());
        const qreal advance = QFontMetricsF(font()).horizontalAdvance(glyph.cell.glyph);
        shape = shapes_.insert(glyph.cell.glyph, {text, advance});
    }
    glyph.text = shape->text;  // shared, not copied
    // Centred by its advance, as text is aligned in a box.
    const QRect box = Box(glyph.cell);
    glyph.at = QPointF(box.x() + (box.width() - shape->advance) / 2, box.y());
    glyph.laidOut = true;
}

void LcdRow::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) {
        cellWidth_ = 0;  // measured again in the new font
        shapes_.clear();
        for (Glyph& glyph : glyphs_) glyph.laidOut = false;
        update();
    }
    QWidget::changeEvent(event);
}

void LcdRow::setText(QByteArrayView bytes) {
    if (bytes == QByteArrayView(bytes_)) return;  // the mirror rewrites every row on every tick
    bytes_ = bytes.toByteArray();
    // Both lists run by column: a glyph kept where it was is not drawn again;
    // the boxes of glyphs gone, changed or new are.
    const bool measured = Measured();
    std::vector<Glyph> glyphs;
    QRegion changed;
    const auto redraw = [&](const DisplayCell& cell) {
        if (measured) changed += Box(cell);
    };
    size_t old = 0;
    ForEachDisplayCell(bytes, [&](QStringView glyph, int column, int width) {
        while (old < glyphs_.size() && glyphs_[old].cell.column < column)
            redraw(glyphs_[old++].cell);
        if (IsBlank(glyph)) return;
        if (old < glyphs_.size() && glyphs_[old].cell.column == column) {
            if (glyphs_[old].cell.width == width && glyphs_[old].cell.glyph == glyph) {
                glyphs.push_back(std::move(glyphs_[old++]));
                return;
            }
            redraw(glyphs_[old++].cell);
        }
        glyphs.push_back({{glyph.toString(), column, width}, {}, {}, false});
        redraw(glyphs.back().cell);
    });
    while (old < glyphs_.size()) redraw(glyphs_[old++].cell);
    glyphs_ = std::move(glyphs);
    if (measured)
        update(changed);
    else
        update();
}

void LcdRow::paintEvent(QPaintEvent* event) {
    MeasureCells();
    QPainter painter(this);
    painter.setPen(Qt::black);
    for (Glyph& glyph : glyphs_) {
        const QRect box = Box(glyph.cell);
        if (!event->region().intersects(box)) continue;
        if (!glyph.laidOut) LayOut(glyph);
        // A glyph wider than its cells is cut at their edges, as the
        // instrument's grid cuts it.
        painter.setClipRect(box);
        painter.drawStaticText(glyph.at, glyph.text);
    }
}

}  // namespace vantiro
