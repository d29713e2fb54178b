#include "procedure/audit_trail.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLockFile>
#include <QStandardPaths>
#include <cerrno>
#include <cstring>
#include <span>

#include "platform/append_file.h"

namespace vantiro {
namespace {

const QByteArray kFirstPrev(64, '0');

// Appends wait this long for another program's append to end; far longer
// than any append takes.
constexpr int kLockWaitMs = 10'000;

// A record is a kilobyte or two; an end of the file this long without its
// line ends is no record torn by a crash.
constexpr qint64 kLongestEnd = 1 << 20;

QString Reason(const QFile& file) {
    return file.errorString();
}

// The hash of the last whole line, and where the whole lines end: a torn
// tail begins there. Only the end of the file is read, backwards, a block at
// a time, so appending costs the same however long the trail has grown.
struct Tail {
    QByteArray lastHash = kFirstPrev;
    qint64 wholeEnd = 0;
    QByteArray torn;
};

// The last newline before at; -1 for none. (lastIndexOf takes -1 for "from
// the end", so at 0 must not ask it.)
qsizetype NewlineBefore(const QByteArray& bytes, qsizetype at) {
    return at > 0 ? bytes.lastIndexOf('\n', at - 1) : -1;
}

// False with why when the file cannot be read, or when its end is no
// record and no crash's tear: more than kLongestEnd bytes without the two
// ends of line that close the last record (no record comes near that).
// Such an end is left as it is for a person to look at, not cut off.
bool ReadTail(QFile& file, Tail& tail, QString* why) {
    const qint64 size = file.size();
    QByteArray end;
    qint64 from = size;
    qsizetype lastNewline = -1;
    // Grows the block read from the end until it holds the last newline and
    // the one before it (or the file's start).
    for (qint64 block = 4096;; block *= 2) {
        if (block > 2 * kLongestEnd) {
            *why = QStringLiteral("its last %1 bytes are no record: check it with --verify-audit")
                       .arg(size - from);
            return false;
        }
        from = std::max<qint64>(0, size - block);
        if (!file.seek(from) || (end = file.read(size - from)).size() != size - from) {
            *why = file.errorString();
            return false;
        }
        lastNewline = end.lastIndexOf('\n');
        if (from == 0 || (lastNewline >= 0 && NewlineBefore(end, lastNewline) >= 0)) break;
    }
    if (lastNewline < 0) {
        tail.wholeEnd = 0;
        tail.torn = end;
        return true;
    }
    tail.wholeEnd = from + lastNewline + 1;
    tail.torn = end.mid(lastNewline + 1);
    const qsizetype lineStart = NewlineBefore(end, lastNewline) + 1;
    tail.lastHash = RecordHash(end.mid(lineStart, lastNewline - lineStart));
    return true;
}

}  // namespace

QByteArray RecordHash(const QByteArray& line) {
    return QCryptographicHash::hash(line, QCryptographicHash::Sha256).toHex();
}

QString AuditTrail::DefaultPath() {
#ifdef Q_OS_WIN
    const QString base = qEnvironmentVariable("APPDATA");
    if (!base.isEmpty()) return QDir(base).filePath(QStringLiteral("Vantiro/audit.jsonl"));
#endif
    return QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation))
        .filePath(QStringLiteral("vantiro/audit.jsonl"));
}

bool AuditTrail::Append(QJsonObject record, QString* error) {
    const auto fail = [&](const QString& reason) {
        if (error) *error = QStringLiteral("cannot append to %1: %2").arg(path_, reason);
        return false;
    };
    const QFileInfo info(path_);
    if (!QDir().mkpath(info.absolutePath())) return fail(QStringLiteral("cannot make its folder"));
    QLockFile lock(path_ + QStringLiteral(".lock"));
    if (!lock.tryLock(kLockWaitMs))
        return fail(QStringLiteral("another program holds %1.lock").arg(info.fileName()));

    Tail tail;
    if (info.exists()) {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) return fail(Reason(file));
        if (QString why; !ReadTail(file, tail, &why)) return fail(why);
    }
    record.insert(QStringLiteral("prev"), QString::fromLatin1(tail.lastHash));
    if (!tail.torn.isEmpty())
        record.insert(QStringLiteral("torn"), QString::fromLatin1(tail.torn.toBase64()));
    const QByteArray line = QJsonDocument(record).toJson(QJsonDocument::Compact) + '\n';
    const auto bytes = std::as_bytes(std::span(line.constData(), size_t(line.size())));
    if (!AppendToFile(QFile::encodeName(path_).toStdString(), uint64_t(tail.wholeEnd),
                      {reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()}))
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    return true;
}

AuditCheck VerifyAuditTrail(const QByteArray& contents) {
    AuditCheck check;
    QByteArray prev = kFirstPrev;
    qsizetype at = 0;
    int tornKept = 0;
    for (int line = 1; at < contents.size(); ++line) {
        const qsizetype end = contents.indexOf('\n', at);
        if (end < 0) {
            check.tornBytes = contents.size() - at;
            break;
        }
        const QByteArray text = contents.mid(at, end - at);
        at = end + 1;
        QJsonParseError parseError{};
        const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
        const QJsonObject record = document.object();
        const auto broken = [&](const QString& why) {
            check.firstBroken = line;
            check.finding = QStringLiteral("record %1 %2").arg(line).arg(why);
            return check;
        };
        if (parseError.error != QJsonParseError::NoError || !document.isObject())
            return broken(QStringLiteral("is not a record: the file was changed there"));
        if (record.value(QStringLiteral("prev")).toString().toLatin1() != prev)
            return broken(line == 1 ? QStringLiteral("is not the trail's first: records before "
                                                     "it were removed")
                                    : QStringLiteral("does not follow record %1: a record was "
                                                     "changed, removed or moved there")
                                          .arg(line - 1));
        if (record.contains(QStringLiteral("torn"))) tornKept = line;
        prev = RecordHash(text);
        ++check.records;
    }
    check.intact = true;
    check.finding = QStringLiteral("%1 records, the chain unbroken").arg(check.records);
    if (tornKept)
        check.finding +=
            QStringLiteral("; record %1 keeps a record torn by a crash before it").arg(tornKept);
    if (check.tornBytes)
        check.finding += QStringLiteral(
                             "; the last %1 bytes are a record torn by a crash while it was "
                             "written, which the next run cuts off and keeps")
                             .arg(check.tornBytes);
    return check;
}

AuditCheck VerifyAuditFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        AuditCheck check;
        check.finding = QStringLiteral("cannot read %1: %2").arg(path, file.errorString());
        return check;
    }
    return VerifyAuditTrail(file.readAll());
}

}  // namespace vantiro
