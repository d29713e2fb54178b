#include "session/display_cells.h"

#include <QStringDecoder>

namespace vantiro {

// Made when the first double-byte character comes: an English display never
// needs it. Each pair is decoded whole, so no state carries over.
QString display_cells_detail::DecodeGbkPair(QByteArrayView pair) {
    static QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    return gbk.decode(pair);
}

std::vector<DisplayCell> DisplayCells(QByteArrayView bytes) {
    std::vector<DisplayCell> cells;
    cells.reserve(static_cast<size_t>(bytes.size()));
    ForEachDisplayCell(bytes, [&](QStringView glyph, int column, int width) {
        cells.push_back({glyph.toString(), column, width});
    });
    return cells;
}

}  // namespace vantiro
