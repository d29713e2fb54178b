/*
 * Joins the glyphs of a row's cells into text; after a two-cell character, text index and display
 * column no longer agree.
 */
#include "session/display_reading.h"

#include "session/display_cells.h"

namespace vantiro {
QString RowText(const QByteArray& bytes) {
    QString text;
    text.reserve(bytes.size());
    ForEachDisplayCell(bytes, [&](QStringView glyph, int, int) { text += glyph; });
    return text;
}

DisplayReading DisplayReading::FromRows(const QByteArray& row1, const QByteArray& row2,
                                        std::optional<int> cursor) {
    // The cursor passes through unchecked; its range is the caller's to keep.
    return {RowText(row1), RowText(row2), cursor};
}

}  // namespace vantiro
