#include "session/display_reading.h"

#include "session/display_cells.h"

namespace vantiro {
QString RowText(const QByteArray& bytes) {
    QString text;
    for (const DisplayCell& cell : DisplayCells(bytes)) text += cell.glyph;
    return text;
}

DisplayReading DisplayReading::FromRows(const QByteArray& row1, const QByteArray& row2,
                                        std::optional<int> cursor) {
    return {RowText(row1), RowText(row2), cursor};
}

}  // namespace vantiro
