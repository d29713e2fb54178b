#include "session/display_recorder.h"

#include "session/display_values.h"

namespace vantiro {
namespace {

const QByteArray kRowsHeader = QByteArrayLiteral("time,row1,row2,cursor");
const QByteArray kHeader = kRowsHeader + ",pv,pv_unit,out_ma,out_percent\r\n";

// Whether the file at path, when it holds anything, began as a recording
// without the values: its first record is the rows' header alone.
bool BegunWithoutValues(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    return file.readLine(kRowsHeader.size() + 3) == kRowsHeader + "\r\n";
}

const DisplayValue* Find(const std::vector<DisplayValue>& values, Quantity quantity) {
    for (const DisplayValue& value : values)
        if (value.quantity == quantity) return &value;
    return nullptr;
}

}  // namespace

QString CsvField(const QString& text) {
    const bool quoted = text.contains(QLatin1Char(',')) || text.contains(QLatin1Char('"')) ||
                        text.contains(QLatin1Char('\r')) || text.contains(QLatin1Char('\n'));
    if (!quoted) return text;
    QString field = text;
    field.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

bool DisplayRecorder::Open(const QString& path, QString* problem) {
    Close();
    withValues_ = !BegunWithoutValues(path);
    file_.setFileName(path);
    if (!file_.open(QIODevice::Append)) {
        if (problem) *problem = file_.errorString();
        return false;
    }
    return file_.size() > 0 || WriteLine(kHeader, problem);
}

void DisplayRecorder::Close() {
    if (file_.isOpen()) file_.close();
    last_.reset();
}

QByteArray DisplayRecorder::RecordLine(const DisplayReading& reading, const QDateTime& at,
                                       bool withValues) {
    const QString cursor = reading.cursor ? QString::number(*reading.cursor) : QString();
    QStringList fields{at.toString(Qt::ISODateWithMs), CsvField(reading.row1),
                       CsvField(reading.row2), cursor};
    if (withValues) {
        const std::vector<DisplayValue> values = DisplayValues(reading);
        const auto number = [&values](Quantity quantity) {
            const DisplayValue* value = Find(values, quantity);
            return value ? ShownNumber(*value) : QString();
        };
        const DisplayValue* pv = Find(values, Quantity::processValue);
        fields << number(Quantity::processValue) << (pv ? CsvField(pv->unit) : QString())
               << number(Quantity::outputCurrent) << number(Quantity::outputPercent);
    }
    return fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

bool DisplayRecorder::Record(const DisplayReading& reading, const QDateTime& at, QString* problem) {
    if (!Recording() || reading == last_) return true;
    if (!WriteLine(RecordLine(reading, at, withValues_), problem)) return false;
    last_ = reading;
    return true;
}

// Each record is flushed, so that the file holds what was shown up to the
// last change, also for a reader who opens it meanwhile.
bool DisplayRecorder::WriteLine(const QByteArray& line, QString* problem) {
    if (file_.write(line) == line.size() && file_.flush()) return true;
    if (problem) *problem = file_.errorString();
    Close();
    return false;
}

}  // namespace vantiro
