#include "session/display_cells.h"

#include <QStringDecoder>
#include <cstdint>

namespace vantiro {
namespace {

bool IsGbkLead(uint8_t b) {
    return b >= 0x81 && b <= 0xFE;
}
bool IsGbkTrail(uint8_t b) {
    return b >= 0x40 && b <= 0xFE && b != 0x7F;
}

// Made when the first double-byte character comes: an English display never
// needs it. Each pair is decoded whole, so no state carries over.
QString DecodeGbkPair(QByteArrayView pair) {
    static QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    return gbk.decode(pair);
}

}  // namespace

std::vector<DisplayCell> DisplayCells(QByteArrayView bytes) {
    std::vector<DisplayCell> cells;
    cells.reserve(static_cast<size_t>(bytes.size()));
    int column = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<uint8_t>(bytes[i]);
        if (b < 0x80) {
            cells.push_back({QString(QLatin1Char(b < 0x20 ? ' ' : char(b))), column, 1});
            column += 1;
        } else if (IsGbkLead(b) && i + 1 < bytes.size() &&
                   IsGbkTrail(static_cast<uint8_t>(bytes[i + 1]))) {
            cells.push_back({DecodeGbkPair(bytes.sliced(i, 2)), column, 2});
            column += 2;
            ++i;
        } else {
            cells.push_back({QStringLiteral("?"), column, 1});  // a byte GBK has no place for
            column += 1;
        }
    }
    return cells;
}

}  // namespace vantiro
