#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

namespace vantiro {
// The user's record of the procedures run: one JSON object a line, appended
// and never rewritten. Each record holds, as "prev", the SHA-256 of the line
// before it (64 zeros for the first), so a record edited, removed or moved
// breaks the chain at the record after it. That makes the file
// tamper-evident, not tamper-proof: whoever rewrites the chain from the
// changed record on, or cuts records off its end, is caught only by a copy
// kept elsewhere.
//
// A crash mid-append leaves a line without its end. The next append cuts
// that torn tail off, so that the chain goes on from the last whole record,
// and keeps its bytes inside the new record ("torn", base64): nothing is
// lost, and the verification says what happened.
class AuditTrail {
public:
    explicit AuditTrail(QString path) : path_(std::move(path)) {}

    // The user's own: $XDG_DATA_HOME/vantiro/audit.jsonl (~/.local/share/...)
    // on Linux, %APPDATA%\Vantiro\audit.jsonl on Windows.
    static QString DefaultPath();

    const QString& Path() const { return path_; }

    // Appends record with its "prev" (and "torn") set, making the file and
    // its folder when they are missing. Appends from several programs at once
    // take turns. False with error naming the file and the reason.
    bool Append(QJsonObject record, QString* error);

private:
    QString path_;
};

// What checking a trail found.
struct AuditCheck {
    bool intact = false;
    int records = 0;          // whole records read
    int firstBroken = 0;      // the line of the first record that breaks the chain, 0 for none
    qsizetype tornBytes = 0;  // a torn last line that no append has cut off yet
    QString finding;          // one line for people: what was found, where
};

// Checks every record's "prev" against the line before it.
AuditCheck VerifyAuditTrail(const QByteArray& contents);
AuditCheck VerifyAuditFile(const QString& path);

// The chain's link: the hex SHA-256 of a record's line, without its end.
QByteArray RecordHash(const QByteArray& line);

}  // namespace vantiro
