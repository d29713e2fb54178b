/*
 * Runs the two commands that work on saved records and turns their findings into exit statuses.
 * The audit check passes on the verdict of VerifyAuditFile. The comparison loads both reports
 * through ReadReport, lets CompareReports pair their values, and goes over the rows twice: once to
 * measure the columns, once to print them.
 */
#include "app/records_commands.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <cstdio>
#include <optional>

#include "procedure/audit_trail.h"
#include "procedure/run_report.h"

namespace vantiro {
namespace {

void Print(FILE* stream, const QString& line) {
    std::fputs((line + '\n').toUtf8().constData(), stream);
}

// Gives nothing once the cause is on standard error. A JSON object counts as a run report when it
// has a "notes" key.
std::optional<QJsonObject> ReadReport(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        Print(stderr, QStringLiteral("vantiro: cannot read %1: %2").arg(path, file.errorString()));
        return std::nullopt;
    }
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().contains(QStringLiteral("notes"))) {
        Print(stderr, QStringLiteral("vantiro: %1 is no run report").arg(path));
        return std::nullopt;
    }
    return document.object();
}

}  // namespace

int VerifyAuditCommand(const std::string& file) {
    const QString path = file.empty() ? AuditTrail::DefaultPath() : QString::fromStdString(file);
    const AuditCheck check = VerifyAuditFile(path);
    // The finding goes to standard output for an intact chain and to standard error otherwise.
    Print(check.intact ? stdout : stderr, path + QStringLiteral(": ") + check.finding);
    return check.intact ? 0 : 1;
}

int CompareReportsCommand(const std::string& left, const std::string& right) {
    const QString leftPath = QString::fromStdString(left),
                  rightPath = QString::fromStdString(right);
    // Both files are read before either result is tested, so two bad reports are both named in one
    // call.
    const auto a = ReadReport(leftPath), b = ReadReport(rightPath);
    if (!a || !b) return 2;
    const auto rows = CompareReports(*a, *b);
    // The starting widths fit the heading "name" and the "-" that stands for a value a report
    // lacks. The negative widths passed to arg below align the text to the left.
    qsizetype nameWidth = 4, valueWidth = 1;
    for (const ValueComparison& row : rows) {
        nameWidth = std::max(nameWidth, row.name.size());
        valueWidth = std::max({valueWidth, row.left.size(), row.right.size()});
    }
    bool allSame = true;
    Print(stdout, QStringLiteral("%1  %2  %3")
                      .arg(QStringLiteral("name"), -nameWidth)
                      .arg(leftPath, -valueWidth)
                      .arg(rightPath));
    for (const ValueComparison& row : rows) {
        allSame = allSame && row.same;
        Print(stdout, QStringLiteral("%1  %2  %3  %4")
                          .arg(row.name, -nameWidth)
                          .arg(row.leftHas ? row.left : QStringLiteral("-"), -valueWidth)
                          .arg(row.rightHas ? row.right : QStringLiteral("-"), -valueWidth)
                          .arg(row.same ? QStringLiteral("same") : QStringLiteral("different")));
    }
    // With no rows nothing differs, so the status is 0.
    if (rows.empty()) Print(stdout, QStringLiteral("neither report notes a value"));
    return allSame ? 0 : 1;
}

}  // namespace vantiro
