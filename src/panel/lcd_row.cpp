#include "panel/lcd_row.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringDecoder>

namespace vantiro {
namespace {

bool IsGbkLead(uint8_t b) {
    return b >= 0x81 && b <= 0xFE;
}
bool IsGbkTrail(uint8_t b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

}  // namespace

LcdRow::LcdRow(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFont(DisplayFont());
    // Cells of whole pixels keep every column at the same place on the panel.
    cellWidth_ = QFontMetrics(font()).horizontalAdvance(QLatin1Char('0'));
}

QFont LcdRow::DisplayFont() {
    QFont font(QStringLiteral("Courier New"));
    font.setPixelSize(24);
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    return font;
}

std::vector<LcdRow::Cell> LcdRow::Layout(const QByteArray& bytes) {
    std::vector<Cell> cells;
    QStringDecoder gbk("GBK");
    int column = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b < 0x80) {
            cells.push_back({QString(QLatin1Char(b < 0x20 ? ' ' : char(b))), column, 1});
            column += 1;
        } else if (IsGbkLead(b) && i + 1 < bytes.size() &&
                   IsGbkTrail(static_cast<uint8_t>(bytes[i + 1]))) {
            cells.push_back({gbk.decode(bytes.mid(i, 2)), column, 2});
            column += 2;
            ++i;
        } else {
            cells.push_back({QStringLiteral("?"), column, 1});  // a byte GBK has no place for
            column += 1;
        }
    }
    return cells;
}

void LcdRow::setText(const QByteArray& bytes) {
    if (bytes == bytes_) return;  // the mirror rewrites every row on every tick
    bytes_ = bytes;
    cells_ = Layout(bytes);
    update();
}

void LcdRow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setPen(Qt::black);
    const int height = QFontMetrics(font()).height();
    for (const Cell& cell : cells_) {
        const QRect box(cell.column * cellWidth_, 0, cell.width * cellWidth_, height);
        painter.drawText(box, Qt::AlignHCenter | Qt::AlignTop, cell.glyph);
    }
}

}  // namespace vantiro
