#pragma once

#include <QByteArrayView>
#include <QString>
#include <vector>

namespace vantiro {
// One character of the instrument's 20-column display as it is drawn: its
// text and the cells it takes.
struct DisplayCell {
    QString glyph;
    int column;
    int width;  // 1 or 2 cells
};

// A row's bytes as the display shows them: ASCII a cell each (control bytes
// as spaces), a GBK double-byte character two cells, and a byte GBK has no
// place for one cell showing "?".
std::vector<DisplayCell> DisplayCells(QByteArrayView bytes);

}  // namespace vantiro
