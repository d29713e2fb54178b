/*
 * Turns two raw display rows into text by joining the glyphs of each row's cells in layout order;
 * the optional cursor passes through unchanged.
 */
#include "panel/display_reading.h"

#include "panel/lcd_row.h"

namespace vantiro {
QString RowText(const QByteArray& bytes) {
    QString text;
    for (const LcdRow::Cell& cell : LcdRow::Layout(bytes)) text += cell.glyph;
    return text;
}

DisplayReading DisplayReading::FromRows(const QByteArray& row1, const QByteArray& row2,
                                        std::optional<int> cursor) {
    return {RowText(row1), RowText(row2), cursor};
}

}  // namespace vantiro
