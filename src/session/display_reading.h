#pragma once

#include <QByteArray>
#include <QString>
#include <optional>

namespace vantiro {
// What the display shows, as text: the two rows as the panel draws them
// (GBK decoded, control bytes as spaces, a byte GBK has no place for as
// "?") and the instrument's cursor column on row 2, if a cursor shows. The
// cursor's blinking is no change of what is shown.
struct DisplayReading {
    QString row1;
    QString row2;
    std::optional<int> cursor;  // 0..19

    // Reads the display from its row bytes.
    static DisplayReading FromRows(const QByteArray& row1, const QByteArray& row2,
                                   std::optional<int> cursor);

    // The two rows, one a line, as text to paste elsewhere.
    QString Text() const { return row1 + QLatin1Char('\n') + row2; }

    friend bool operator==(const DisplayReading&, const DisplayReading&) = default;
};

// One row's bytes as the panel draws them.
QString RowText(const QByteArray& bytes);

}  // namespace vantiro
