#pragma once

#include <QDateTime>
#include <QFile>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "session/display_reading.h"
#include "session/display_values.h"

namespace vantiro {
// A field of a CSV record (RFC 4180): in double quotes, its own quotes
// doubled, when it holds a comma, a double quote, CR or LF; as it is
// otherwise. A text that a spreadsheet would take for a formula (it begins
// with =, +, -, @, a tab or a CR and is no number) goes in after a ', as
// OWASP has it for CSV files.
QString CsvField(const QString& text);

// Records the display into a CSV file, UTF-8, one record each time what it
// shows changes:
//   time,row1,row2,cursor,pv,pv_unit,out_ma,out_percent
//   2026-12-15T11:30:00.123,PV      52.04 kPa ,  12.33 mA    52.0 % ,,52.04,kPa,12.33,52.0
// time is local, to the millisecond; cursor is the cursor's column on row 2
// (0..19), empty when no cursor shows; then the values of a measurement
// screen as it shows them (display_values.h), each empty where the screen
// shows none. Every further value (an other one, by its name and unit) has
// a column of its own after those, added to the header when it first
// shows ("SV degC", "T2 C"): records before it have no field for it, which
// a reader of CSV takes for empty. Records end in CR LF as the RFC has
// them; a new or empty file starts with the header record.
//
// A file that held something when the recording began goes on with the
// columns its header has, so that no record has more fields than its
// header: one begun by an older recorder, whose header ends at cursor,
// without the values; one whose header ends at out_percent without
// further values.
class DisplayRecorder {
public:
    // Appends to path. False, with the reason in *problem, when it cannot be
    // opened; a file already open is closed.
    bool Open(const QString& path, QString* problem);
    void Close();
    bool Recording() const { return file_.isOpen(); }
    QString Path() const { return file_.fileName(); }

    // Appends a record when the reading differs from the last one recorded
    // into this file (the first is always recorded), with values as the
    // values of the screen: none when it is no measurement. False, with the
    // reason in *problem, when the write failed; the file is closed then.
    bool Record(const DisplayReading& reading, const std::vector<DisplayValue>& values,
                const QDateTime& at, QString* problem);
    // The values as the panel's own lists read them (DisplayValues).
    bool Record(const DisplayReading& reading, const QDateTime& at, QString* problem);

    // One record, with its CR LF: the values' fields when withValues, then
    // one for each further column named.
    static QByteArray RecordLine(const DisplayReading& reading,
                                 const std::vector<DisplayValue>& values, const QDateTime& at,
                                 bool withValues = true, const QStringList& furtherColumns = {});
    static QByteArray RecordLine(const DisplayReading& reading, const QDateTime& at,
                                 bool withValues = true);

    // The further column a value is recorded in: "SV degC"; empty for the
    // process value and the output, which have theirs.
    static QString FurtherColumn(const DisplayValue& value);
    // A file takes at most these: a value named by a clock or a counter on
    // the screen would add one every minute or every record, each rewriting
    // the file and lengthening every record after it. The rows are recorded
    // whole in any case.
    static constexpr qsizetype kMostFurtherColumns = 16;

private:
    bool WriteLine(const QByteArray& line, QString* problem);
    // Adds the columns of values not yet in the header, in a file begun by
    // this recording.
    bool AddColumns(const std::vector<DisplayValue>& values, QString* problem);

    QFile file_;
    bool withValues_ = true;
    bool growing_ = false;  // begun by this recording: it takes new columns
    QStringList further_;   // the further columns of the file's header
    std::optional<DisplayReading> last_;
};

}  // namespace vantiro
