#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <optional>

#include "session/display_reading.h"

namespace vantiro {
// A field of a CSV record (RFC 4180): in double quotes, its own quotes
// doubled, when it holds a comma, a double quote, CR or LF; as it is
// otherwise.
QString CsvField(const QString& text);

// Records the display into a CSV file, UTF-8, one record each time what it
// shows changes:
//   time,row1,row2,cursor,pv,pv_unit,out_ma,out_percent
//   2026-12-15T11:30:00.123,PV      52.04 kPa ,  12.33 mA    52.0 % ,,52.04,kPa,12.33,52.0
// time is local, to the millisecond; cursor is the cursor's column on row 2
// (0..19), empty when no cursor shows; then the values of a measurement
// screen as it shows them (display_values.h), each empty where the screen
// shows none. Records end in CR LF as the RFC has them; a new or empty file
// starts with the header record. A file begun by an older recorder, whose
// header ends at cursor, goes on without the values, so that every record
// of a file has its header's fields.
class DisplayRecorder {
public:
    // Appends to path. False, with the reason in *problem, when it cannot be
    // opened; a file already open is closed.
    bool Open(const QString& path, QString* problem);
    void Close();
    bool Recording() const { return file_.isOpen(); }
    QString Path() const { return file_.fileName(); }

    // Appends a record when the reading differs from the last one recorded
    // into this file (the first is always recorded). False, with the reason
    // in *problem, when the write failed; the file is closed then.
    bool Record(const DisplayReading& reading, const QDateTime& at, QString* problem);

    // One record, with its CR LF.
    static QByteArray RecordLine(const DisplayReading& reading, const QDateTime& at,
                                 bool withValues = true);

private:
    bool WriteLine(const QByteArray& line, QString* problem);

    QFile file_;
    bool withValues_ = true;
    std::optional<DisplayReading> last_;
};

}  // namespace vantiro
