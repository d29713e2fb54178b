/*
 * Checks where the reports of a finished run are put and what the audit trail keeps of them.
 * Context and Passed build a run with fixed names and times, so the expected file names can be
 * written out in full. One test asks ReportPathsFor for the paths alone; the other two let FileRun
 * write into a temporary folder and then check the trail on disk, once with a report that can be
 * written and once with one that cannot.
 */
#include "procedure/run_filing.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTimeZone>

namespace vantiro {
namespace {

RunContext Context() {
    RunContext context;
    context.procedureFile = QStringLiteral("examples/set range.lua");
    context.port = QStringLiteral("COM3");
    context.user = QStringLiteral("ada");
    // Given in local time, as the file names show it: 7:05:09 becomes 070509 whatever time zone
    // the test runs in.
    context.started = QDateTime(QDate(2026, 12, 18), QTime(7, 5, 9), Qt::LocalTime);
    context.ended = context.started.addSecs(3);
    // Has the length of a SHA-256 in hex, 32 bytes as 64 digits, but is the hash of nothing. It
    // only has to turn up unchanged in the trail.
    context.procedureSha256 = QByteArray(64, 'b');
    return context;
}

RunResult Passed(QString tag = {}) {
    RunResult result;
    result.outcome = RunOutcome::passed;
    // Asks for null, not for empty: the default argument leaves the run without a note, while an
    // empty tag that was given would still be noted.
    if (!tag.isNull()) result.notes = {{QStringLiteral("tag"), tag}};
    return result;
}

TEST(RunFilingTest, ReportsAreNamedByTheRunInAFolderAndAsAskedOtherwise) {
    QTemporaryDir dir;
    struct Case {
        const char* name;
        QString requested;
        QString tag;
        QString json;
        QString html;
    };
    const QString folder = dir.path();
    // A path counts as a folder when it exists as one or ends in a slash, and only then is the
    // name made from the run. "examples/set range.lua" gives set-range, and the tag PT/101 gives
    // PT-101, since a slash would start another folder. Without a tag its part is left out. Any
    // other path is taken as a file's name, and the two reports differ in the extension alone.
    const Case cases[] = {
        {"a folder that exists",
         folder,
         {},
         folder + "/set-range_COM3_20261218-070509.json",
         folder + "/set-range_COM3_20261218-070509.html"},
        {"a folder to be made", folder + "/new/", QStringLiteral("PT/101"),
         folder + "/new/set-range_COM3_PT-101_20261218-070509.json",
         folder + "/new/set-range_COM3_PT-101_20261218-070509.html"},
        {"a file's name",
         folder + "/unit7.json",
         {},
         folder + "/unit7.json",
         folder + "/unit7.html"},
        {"a name without extension",
         folder + "/unit7",
         {},
         folder + "/unit7.json",
         folder + "/unit7.html"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ReportPaths paths = ReportPathsFor(c.requested, Context(), Passed(c.tag));
        EXPECT_EQ(paths.json, c.json);
        EXPECT_EQ(paths.html, c.html);
    }
}

TEST(RunFilingTest, TheTrailHoldsTheHashOfTheReportWritten) {
    QTemporaryDir dir;
    AuditTrail trail(dir.filePath(QStringLiteral("audit.jsonl")));
    // The folder "reports" does not exist yet, so FileRun has to make it before it can write.
    const Filed filed = FileRun(Context(), Passed(QStringLiteral("PT-101")),
                                dir.filePath(QStringLiteral("reports/")), &trail);
    EXPECT_TRUE(filed.problems.isEmpty()) << qPrintable(filed.problems.join('\n'));
    QFile json(filed.reports.json);
    ASSERT_TRUE(json.open(QIODevice::ReadOnly));
    const QByteArray bytes = json.readAll();
    // The hash is worked out anew from the bytes on disk, so a report changed after it was hashed,
    // if only in its line ends, would show here.
    EXPECT_EQ(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex(),
              filed.reportSha256);
    EXPECT_TRUE(QFile::exists(filed.reports.html));

    QFile log(trail.Path());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // The trail holds one JSON object to a line, so the first line is the whole record of this
    // run.
    const QJsonDocument record = QJsonDocument::fromJson(log.readLine());
    EXPECT_EQ(record["reportSha256"].toString().toLatin1(), filed.reportSha256);
    EXPECT_EQ(record["result"].toString(), "passed");
    EXPECT_EQ(record["user"].toString(), "ada");
    EXPECT_EQ(record["procedureSha256"].toString(), QString(64, QLatin1Char('b')));
}

TEST(RunFilingTest, AReportThatCannotBeWrittenIsNamedAndTheRunIsStillRecorded) {
    QTemporaryDir dir;
    // A plain file stands where the report's path needs a folder, so "file/report.json" cannot be
    // created whatever rights the user has.
    QFile blocker(dir.filePath(QStringLiteral("file")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    AuditTrail trail(dir.filePath(QStringLiteral("audit.jsonl")));
    RunResult failed = Passed();
    failed.outcome = RunOutcome::failed;
    const QString unwritable = dir.filePath(QStringLiteral("file/report.json"));
    const Filed filed = FileRun(Context(), failed, unwritable, &trail);
    ASSERT_FALSE(filed.problems.isEmpty());
    EXPECT_TRUE(filed.problems.join('\n').contains(unwritable))
        << qPrintable(filed.problems.join('\n'));
    // An empty path tells the caller that there is no report to open.
    EXPECT_TRUE(filed.reports.json.isEmpty());
    const AuditCheck check = VerifyAuditFile(trail.Path());
    EXPECT_TRUE(check.intact);
    // The run has to leave its record even though the report failed, and the trail must still
    // verify with it.
    EXPECT_EQ(check.records, 1);
}

}  // namespace
}  // namespace vantiro
