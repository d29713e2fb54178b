#include "session/display_cells.h"

#include <QStringDecoder>

namespace vantiro {

// Made when the first double-byte character comes: an English display never
// needs it. Each pair is decoded whole, so no state carries over.
QString display_cells_detail::DecodeGbkPair(QByteArrayView pair) {
    static QStringDecoder gbk("GBK", QStringConverter::Flag::Stateless);
    return gbk.decode(pair);
}

}  // namespace vantiro
