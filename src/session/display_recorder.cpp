#include "session/display_recorder.h"

namespace vantiro {
namespace {

const QByteArray kHeader = QByteArrayLiteral("time,row1,row2,cursor\r\n");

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

QByteArray DisplayRecorder::RecordLine(const DisplayReading& reading, const QDateTime& at) {
    const QString cursor = reading.cursor ? QString::number(*reading.cursor) : QString();
    const QString line = QStringList{at.toString(Qt::ISODateWithMs), CsvField(reading.row1),
                                     CsvField(reading.row2), cursor}
                             .join(QLatin1Char(','));
    return line.toUtf8() + "\r\n";
}

bool DisplayRecorder::Record(const DisplayReading& reading, const QDateTime& at, QString* problem) {
    if (!Recording() || reading == last_) return true;
    if (!WriteLine(RecordLine(reading, at), problem)) return false;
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
