#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <cstdint>

namespace vantiro {
// One character of the instrument's 20-column display as it is drawn: its
// text and the cells it takes.
struct DisplayCell {
    QString glyph;
    int column;
    int width;  // 1 or 2 cells
};

namespace display_cells_detail {
inline bool IsGbkLead(uint8_t b) {
    return b >= 0x81 && b <= 0xFE;
}
inline bool IsGbkTrail(uint8_t b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}
QString DecodeGbkPair(QByteArrayView pair);
}  // namespace display_cells_detail

// A row's bytes as the display shows them: ASCII a cell each (control bytes
// as spaces), a GBK double-byte character two cells, and a byte GBK has no
// place for one cell showing "?". Calls visit(glyph, column, width) for each
// character in order; the glyph lives only for the call. The mirror turns
// rows into text twice a second, so an ASCII cell costs no allocation.
template <typename Visit>
void ForEachDisplayCell(QByteArrayView bytes, Visit&& visit) {
    using namespace display_cells_detail;
    int column = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b < 0x80) {
            const QChar shown = QLatin1Char(b < 0x20 ? ' ' : char(b));
            visit(QStringView(&shown, 1), column, 1);
            column += 1;
        } else if (IsGbkLead(b) && i + 1 < bytes.size() &&
                   IsGbkTrail(static_cast<uint8_t>(bytes[i + 1]))) {
            const QString pair = DecodeGbkPair(bytes.sliced(i, 2));
            visit(QStringView(pair), column, 2);
            column += 2;
            ++i;
        } else {
            visit(QStringView(u"?"), column, 1);  // a byte GBK has no place for
            column += 1;
        }
    }
}

}  // namespace vantiro
