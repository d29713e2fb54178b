/*
 * Turns the link's events into single text lines and passes each on to an open file or standard
 * error and to the logging category. The observer callbacks put an event into words and hand it to
 * Note, or to Write for raw bytes; Write stamps it with the clock and formats it through Line.
 * Open and Close may come in any order and more than once, since the callbacks work with no file
 * open too. A failed write ends the file's part of the trace, while the category goes on.
 */
#include "session/line_trace.h"

#include <QDateTime>
#include <cstdio>

#include "link/printable_bytes.h"

// Debug messages are off by default, as the category starts at warning level; a logging rule has
// to enable them.
Q_LOGGING_CATEGORY(lcLink, "vantiro.link", QtWarningMsg)

namespace vantiro {
namespace {

QString ParityName(uint32_t parity) {
    switch (parity) {
        case 1: return QStringLiteral("odd parity");
        case 2: return QStringLiteral("even parity");
        default: return QStringLiteral("no parity");
    }
}

QString PortName(uint32_t port) {
    return QStringLiteral("COM%1").arg(port);
}

QString RateAndParity(uint32_t baud, uint32_t parity) {
    return QStringLiteral("%1 baud, %2").arg(baud).arg(ParityName(parity));
}

QString Format(const LineSettings& s) {
    return QStringLiteral("%1, %2 data bits, %3 stop bits")
        .arg(RateAndParity(s.baud, s.parity))
        .arg(s.byteSize)
        .arg(s.stopBits);
}

QString Escaped(std::string_view bytes) {
    return QString::fromLatin1(PrintableBytes(bytes));
}

}  // namespace

LineTrace::LineTrace(Clock clock) : clock_(std::move(clock)) {
    started_.start();
    // The lambda holds this, which stays valid because the QFile member keeps the object from
    // being copied or moved.
    if (!clock_) clock_ = [this] { return started_.elapsed(); };
}

bool LineTrace::Open(const QString& path, QString* problem) {
    Close();
    const bool opened = path == QLatin1String("-")
                            ? file_.open(stderr, QIODevice::WriteOnly)
                            : (file_.setFileName(path), file_.open(QIODevice::Append));
    // The first line tells traces appended to one file apart.
    const QString first = QStringLiteral("trace of Vantiro " VANTIRO_VERSION " started %1")
                              .arg(QDateTime::currentDateTime().toString(Qt::ISODate));
    // Set before the outcome is known, so Path() names the file after a failed open too, and gives
    // "-" for standard error.
    path_ = path;
    // Writing the first line is part of opening: a file that opens but takes no bytes is reported
    // here.
    if (opened && WriteToFile(Line(clock_(), u"--", first))) return true;
    // Read before Close(), which clears the error text.
    if (problem) *problem = file_.errorString();
    Close();
    return false;
}

void LineTrace::Close() {
    // For standard error this only flushes: QFile leaves a handle it was given open.
    if (file_.isOpen()) file_.close();
}

QString LineTrace::Line(qint64 ms, QStringView direction, QStringView text) {
    // The time is padded on the left to 8 places, so 1234 gets four spaces. The text goes in last,
    // so that a "%1" within it is not taken for a placeholder.
    return QStringLiteral("%1 %2 %3").arg(ms, 8).arg(direction).arg(text);
}

void LineTrace::Write(QStringView direction, const QString& text) {
    const QString line = Line(clock_(), direction, text);
    // Standard error already carries the file's lines.
    if (lcLink().isDebugEnabled() && !(Writing() && file_.handle() == fileno(stderr)))
        qCDebug(lcLink).noquote() << line;
    if (!Writing() || WriteToFile(line)) return;
    // The file is closed before the handler runs, so a Note from the handler cannot fail on it
    // again.
    const QString problem = file_.errorString();
    Close();
    if (onWriteFailed) onWriteFailed(problem);
}

// Each line is flushed, so that a trace ends with what happened last even
// when the program does not end well.
bool LineTrace::WriteToFile(const QString& line) {
    const QByteArray bytes = line.toUtf8() + '\n';
    // QFile buffers what it is given, so a full disk may show only at the flush.
    return file_.write(bytes) == bytes.size() && file_.flush();
}

void LineTrace::BytesSent(std::string_view bytes) {
    Write(u"tx", Escaped(bytes));
}

void LineTrace::BytesReceived(std::string_view bytes) {
    Write(u"rx", Escaped(bytes));
}

// The port's description, in brackets after its name, when it has one.
static QString Described(uint32_t port, const std::string& description) {
    return description.empty()
               ? PortName(port)
               : QStringLiteral("%1 (%2)").arg(PortName(port), QString::fromLocal8Bit(description));
}

void LineTrace::PortOpened(const LineSettings& settings, const std::string& description) {
    // Both texts go in by one arg call: a "%2" in a port's description stays as it is.
    Note(QStringLiteral("%1 opened: %2")
             .arg(Described(settings.port, description), Format(settings)));
}

void LineTrace::PortNotOpened(const LineSettings& settings, const std::string& reason) {
    Note(QStringLiteral("%1 not opened at %2: %3")
             .arg(PortName(settings.port), Format(settings), QString::fromLocal8Bit(reason)));
}

void LineTrace::PortClosed(uint32_t port) {
    Note(QStringLiteral("%1 closed").arg(PortName(port)));
}

void LineTrace::PortLost(uint32_t port, const std::string& description) {
    Note(QStringLiteral("%1 went away").arg(Described(port, description)));
}

void LineTrace::SearchStepTaken(int index, const SearchStep& step) {
    Note(
        QStringLiteral("search step %1: %2").arg(index).arg(RateAndParity(step.baud, step.parity)));
}

void LineTrace::InstrumentFound(const LineSettings& settings) {
    Note(QStringLiteral("found: \"UP\" at %1").arg(RateAndParity(settings.baud, settings.parity)));
}

void LineTrace::GreetingDue() {
    Note(QStringLiteral("greeting"));
}

void LineTrace::LanguageDue(Language language) {
    Note(language == Language::chinese ? QStringLiteral("language: Chinese")
                                       : QStringLiteral("language: English"));
}

void LineTrace::ReplyTimedOut(int32_t retryCount) {
    Note(QStringLiteral("time-out %1 of 3").arg(retryCount));
}

void LineTrace::RepeatDue() {
    Note(QStringLiteral("repeat"));
}

void LineTrace::FellBackToSearch() {
    Note(QStringLiteral("fall-back to the search"));
}

}  // namespace vantiro
