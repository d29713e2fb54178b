#include "session/display_recorder.h"

#include <QSaveFile>
#include <algorithm>

namespace vantiro {
namespace {

const QByteArray kRowsHeader = QByteArrayLiteral("time,row1,row2,cursor");
const QByteArray kValuesHeader = kRowsHeader + ",pv,pv_unit,out_ma,out_percent";

// The first record of the file at path without its CR LF; nothing when the
// file holds nothing or cannot be read.
std::optional<QByteArray> FirstRecord(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0) return std::nullopt;
    QByteArray line = file.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
    return line;
}

// The fields of a record as written, quotes and all: commas within quotes
// are no separators.
QStringList WrittenFields(const QString& record) {
    QStringList fields{QString()};
    bool quoted = false;
    for (const QChar c : record) {
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (c == QLatin1Char(',') && !quoted) {
            fields << QString();
            continue;
        }
        fields.last() += c;
    }
    return fields;
}

const DisplayValue* Find(const std::vector<DisplayValue>& values, Quantity quantity) {
    for (const DisplayValue& value : values)
        if (value.quantity == quantity) return &value;
    return nullptr;
}

}  // namespace

namespace {

// What the instrument shows is whatever its menus hold, a tag the user typed
// among them: "=cmd|' /C calc'!A0" would run when a spreadsheet opens the
// file. A number, negative or not, is no formula there.
bool TakenForAFormula(const QString& text) {
    static const QString kFormulaStarts = QStringLiteral("=+-@\t\r");
    if (text.isEmpty() || !kFormulaStarts.contains(text.front())) return false;
    bool number = false;
    text.toDouble(&number);
    return !number;
}

}  // namespace

QString CsvField(const QString& text) {
    QString field = TakenForAFormula(text) ? QLatin1Char('\'') + text : text;
    const bool quoted = field.contains(QLatin1Char(',')) || field.contains(QLatin1Char('"')) ||
                        field.contains(QLatin1Char('\r')) || field.contains(QLatin1Char('\n'));
    if (!quoted) return field;
    field.replace(QLatin1String("\""), QLatin1String("\"\""));
    return QLatin1Char('"') + field + QLatin1Char('"');
}

bool DisplayRecorder::Open(const QString& path, QString* problem) {
    Close();
    const std::optional<QByteArray> header = FirstRecord(path);
    withValues_ = header != kRowsHeader;
    growing_ = !header;
    further_.clear();
    if (header && header->startsWith(kValuesHeader + ','))
        further_ = WrittenFields(QString::fromUtf8(header->mid(kValuesHeader.size() + 1)));
    file_.setFileName(path);
    if (!file_.open(QIODevice::Append)) {
        if (problem) *problem = file_.errorString();
        return false;
    }
    return file_.size() > 0 || WriteLine(kValuesHeader + "\r\n", problem);
}

void DisplayRecorder::Close() {
    if (file_.isOpen()) file_.close();
    last_.reset();
}

QString DisplayRecorder::FurtherColumn(const DisplayValue& value) {
    if (value.quantity != Quantity::other) return {};
    return value.name.isEmpty() ? value.unit : value.name + QLatin1Char(' ') + value.unit;
}

QByteArray DisplayRecorder::RecordLine(const DisplayReading& reading,
                                       const std::vector<DisplayValue>& values, const QDateTime& at,
                                       bool withValues, const QStringList& furtherColumns) {
    const QString cursor = reading.cursor ? QString::number(*reading.cursor) : QString();
    QStringList fields{at.toString(Qt::ISODateWithMs), CsvField(reading.row1),
                       CsvField(reading.row2), cursor};
    if (withValues) {
        const auto number = [&values](Quantity quantity) {
            const DisplayValue* value = Find(values, quantity);
            return value ? ShownNumber(*value) : QString();
        };
        const DisplayValue* pv = Find(values, Quantity::processValue);
        fields << number(Quantity::processValue) << (pv ? CsvField(pv->unit) : QString())
               << number(Quantity::outputCurrent) << number(Quantity::outputPercent);
        for (const QString& column : furtherColumns) {
            const auto named =
                std::find_if(values.begin(), values.end(), [&](const DisplayValue& v) {
                    return v.quantity == Quantity::other && CsvField(FurtherColumn(v)) == column;
                });
            fields << (named == values.end() ? QString() : ShownNumber(*named));
        }
    }
    return fields.join(QLatin1Char(',')).toUtf8() + "\r\n";
}

QByteArray DisplayRecorder::RecordLine(const DisplayReading& reading, const QDateTime& at,
                                       bool withValues) {
    return RecordLine(reading, DisplayValues(reading), at, withValues);
}

bool DisplayRecorder::Record(const DisplayReading& reading, const QDateTime& at, QString* problem) {
    return Record(reading, DisplayValues(reading), at, problem);
}

bool DisplayRecorder::Record(const DisplayReading& reading, const std::vector<DisplayValue>& values,
                             const QDateTime& at, QString* problem) {
    if (!Recording() || reading == last_) return true;
    if (growing_ && !AddColumns(values, problem)) return false;
    if (!WriteLine(RecordLine(reading, values, at, withValues_, further_), problem)) return false;
    last_ = reading;
    return true;
}

// The header is the file's first record, so a new column rewrites the file:
// whole, in place of the old one, so that a failure leaves the old one.
// Rare: once for each further value a recording meets.
bool DisplayRecorder::AddColumns(const std::vector<DisplayValue>& values, QString* problem) {
    QStringList added;
    for (const DisplayValue& value : values) {
        const QString column = CsvField(FurtherColumn(value));
        if (!column.isEmpty() && !further_.contains(column) && !added.contains(column) &&
            further_.size() + added.size() < kMostFurtherColumns)
            added << column;
    }
    if (added.isEmpty()) return true;
    const QString path = file_.fileName();
    file_.close();
    QByteArray text;
    QFile old(path);
    if (old.open(QIODevice::ReadOnly)) text = old.readAll();
    old.close();
    const qsizetype headerEnd = text.indexOf("\r\n");
    QSaveFile grown(path);
    grown.setDirectWriteFallback(true);
    bool grew = false;
    if (headerEnd >= 0) {
        text.insert(headerEnd, (QLatin1Char(',') + added.join(QLatin1Char(','))).toUtf8());
        grew =
            grown.open(QIODevice::WriteOnly) && grown.write(text) == text.size() && grown.commit();
    }
    if (!grew) {
        if (problem) *problem = headerEnd < 0 ? old.errorString() : grown.errorString();
        Close();
        return false;
    }
    further_ += added;
    file_.setFileName(path);
    if (!file_.open(QIODevice::Append)) {
        if (problem) *problem = file_.errorString();
        return false;
    }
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
