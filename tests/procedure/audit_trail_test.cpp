/*
 * Exercises a log that holds one JSON record per line, each record carrying in "prev" the hash of
 * the line before it. The fixture appends real records to a file in a temporary directory; the
 * tests then change the bytes by hand, either in the file or in a copy in memory, and check what
 * the verifier reports. Several tests append again after the damage, since an append must find the
 * last whole record to chain from.
 */
#include "procedure/audit_trail.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <functional>

namespace vantiro {
namespace {

QJsonObject RunRecord(const QString& result, const QString& extra = {}) {
    return {{QStringLiteral("result"), result}, {QStringLiteral("extra"), extra}};
}

// EXPECT rather than ASSERT, because a fatal assertion may only stand in a function that returns
// void.
QByteArray ReadAll(const QString& path) {
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    return file.readAll();
}

// Replaces the whole content, so a caller that wants to add bytes passes the old ones along with
// the new. The directory must exist already.
void WriteAll(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

class AuditTrailTest : public ::testing::Test {
protected:
    // Numbering starts at 1 on each call: AppendRuns(2) followed by AppendRuns(1) leaves run 1,
    // run 2, run 1. A failed assertion here returns only from this helper, so the calling test
    // goes on.
    void AppendRuns(int count) {
        for (int i = 1; i <= count; ++i) {
            QString error;
            ASSERT_TRUE(trail.Append(RunRecord(QStringLiteral("run %1").arg(i)), &error))
                << qPrintable(error);
        }
    }
    QList<QByteArray> Lines() {
        QList<QByteArray> lines = ReadAll(path).split('\n');
        // The piece dropped is empty when the file ends in an end of line, or the torn tail when
        // it does not. What is left is whole lines only.
        lines.removeLast();  // after the last end of line
        return lines;
    }

    // The order of these three matters: path is built from dir and trail from path. They are
    // destroyed in reverse, so trail is gone before the directory is removed. Nothing here creates
    // "sub"; the first append has to.
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("sub/audit.jsonl"));
    AuditTrail trail{path};
};

TEST_F(AuditTrailTest, EachRecordHoldsTheHashOfTheOneBeforeAndTheChainVerifies) {
    AppendRuns(3);
    const QList<QByteArray> lines = Lines();
    ASSERT_EQ(lines.size(), 3);
    // The first record has no line before it, so its "prev" is 64 zero digits instead of a hash.
    EXPECT_EQ(QJsonDocument::fromJson(lines[0])["prev"].toString(), QString(64, QLatin1Char('0')));
    EXPECT_EQ(QJsonDocument::fromJson(lines[1])["prev"].toString().toLatin1(),
              RecordHash(lines[0]));
    EXPECT_EQ(QJsonDocument::fromJson(lines[2])["prev"].toString().toLatin1(),
              RecordHash(lines[1]));
    EXPECT_EQ(QJsonDocument::fromJson(lines[2])["result"].toString(), QStringLiteral("run 3"));

    const AuditCheck check = VerifyAuditFile(path);
    EXPECT_TRUE(check.intact) << qPrintable(check.finding);
    EXPECT_EQ(check.records, 3);
    EXPECT_EQ(check.firstBroken, 0);
}

TEST_F(AuditTrailTest, EveryKindOfTamperingIsFoundAtTheFirstRecordItBreaks) {
    AppendRuns(4);
    const QList<QByteArray> lines = Lines();
    // Record numbers count from 1 while list indexes count from 0. An edited record still parses,
    // so the break shows at the next one, whose "prev" no longer fits: editing l[1], record 2, is
    // found at record 3. A line that is missing, moved, added or not a record is found at the
    // place where the chain first fails to fit.
    struct Case {
        const char* name;
        std::function<QList<QByteArray>(QList<QByteArray>)> change;
        int firstBroken;
    };
    const Case cases[] = {
        {"a value edited",
         [](auto l) {
             l[1].replace("run 2", "run X");
             return l;
         },
         3},
        {"the last value edited but one",
         [](auto l) {
             l[2].replace("run 3", "run Y");
             return l;
         },
         4},
        {"a record removed",
         [](auto l) {
             l.removeAt(1);
             return l;
         },
         2},
        {"the first record removed",
         [](auto l) {
             l.removeFirst();
             return l;
         },
         1},
        {"two records swapped",
         [](auto l) {
             // Old record 3 now stands second and holds the hash of old record 2, but follows
             // record 1, so the break is at 2.
             l.swapItemsAt(1, 2);
             return l;
         },
         2},
        {"a record inserted",
         [](auto l) {
             // The copy of record 1 stands third. Its "prev" is the zeros of a first record, not
             // the hash of record 2.
             l.insert(2, l[0]);
             return l;
         },
         3},
        {"a line that is no record",
         [](auto l) {
             l.insert(1, "not json");
             return l;
         },
         2},
        {"a blank line",
         [](auto l) {
             l.insert(3, "");
             return l;
         },
         4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // join puts no end of line after the last record; without the one added here that record
        // would count as torn.
        const AuditCheck check = VerifyAuditTrail(c.change(lines).join('\n') + '\n');
        EXPECT_FALSE(check.intact);
        EXPECT_EQ(check.firstBroken, c.firstBroken) << qPrintable(check.finding);
        EXPECT_TRUE(check.finding.startsWith(QStringLiteral("record %1 ").arg(c.firstBroken)))
            << qPrintable(check.finding);
    }
}

TEST_F(AuditTrailTest, ATornLastRecordIsToldThenCutOffAndKeptByTheNextAppend) {
    AppendRuns(2);
    const QByteArray torn = R"({"result":"run 3","pr)";
    WriteAll(path, ReadAll(path) + torn);
    // Taken before the next append, which cuts the torn tail off. Lines() already leaves that tail
    // out, so index 1 is the second whole record.
    const QByteArray lastWhole = Lines().at(1);

    AuditCheck check = VerifyAuditFile(path);
    // A torn tail does not break the chain: the two whole records still verify, and the tail is
    // told apart through tornBytes and the finding.
    EXPECT_TRUE(check.intact) << qPrintable(check.finding);
    EXPECT_EQ(check.records, 2);
    EXPECT_EQ(check.tornBytes, torn.size());
    EXPECT_TRUE(check.finding.contains(QStringLiteral("torn"))) << qPrintable(check.finding);

    AppendRuns(1);
    const QList<QByteArray> lines = Lines();
    ASSERT_EQ(lines.size(), 3);
    const QJsonDocument appended = QJsonDocument::fromJson(lines[2]);
    EXPECT_EQ(appended["prev"].toString().toLatin1(), RecordHash(lastWhole));
    // The cut bytes travel inside the new record as base64, so a tail of half-written JSON, quotes
    // and all, comes back exactly.
    EXPECT_EQ(QByteArray::fromBase64(appended["torn"].toString().toLatin1()), torn);
    check = VerifyAuditFile(path);
    EXPECT_TRUE(check.intact) << qPrintable(check.finding);
    EXPECT_EQ(check.records, 3);
    EXPECT_EQ(check.tornBytes, 0);
    EXPECT_TRUE(check.finding.contains(QStringLiteral("record 3 keeps")))
        << qPrintable(check.finding);
}

TEST_F(AuditTrailTest, AFirstAppendTornByACrashIsKeptByTheFirstWholeRecord) {
    // WriteAll creates no directory, and no append has run yet to make this one.
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
    WriteAll(path, "{\"res");
    AppendRuns(1);
    const QList<QByteArray> lines = Lines();
    ASSERT_EQ(lines.size(), 1);
    // The torn bytes are no record, so the first whole one starts the chain with zeros as if the
    // file had been empty.
    EXPECT_EQ(QJsonDocument::fromJson(lines[0])["prev"].toString(), QString(64, QLatin1Char('0')));
    EXPECT_TRUE(VerifyAuditFile(path).intact);
}

// Megabytes without an end of line are no crash's tear: the append is
// refused and the file left as it is, for a person to look at.
TEST_F(AuditTrailTest, AnEndThatIsNoRecordIsLeftAsItIsAndNamed) {
    AppendRuns(1);
    const QByteArray junk(3 << 20, 'x');
    WriteAll(path, ReadAll(path) + junk);
    const qint64 size = QFileInfo(path).size();
    QString error;
    EXPECT_FALSE(trail.Append(RunRecord(QStringLiteral("run 2")), &error));
    EXPECT_TRUE(error.contains(QStringLiteral("are no record"))) << qPrintable(error);
    EXPECT_EQ(QFileInfo(path).size(), size);
}

TEST_F(AuditTrailTest, RecordsLongerThanTheBlockReadFromTheEndChainAsShortOnes) {
    QString error;
    ASSERT_TRUE(
        trail.Append(RunRecord(QStringLiteral("long"), QString(20000, QLatin1Char('x'))), &error));
    // To chain this record the append must hash the whole line before it, over 20000 characters
    // long; the short record after it must do the same with over 9000.
    ASSERT_TRUE(
        trail.Append(RunRecord(QStringLiteral("long"), QString(9000, QLatin1Char('y'))), &error));
    AppendRuns(1);
    const AuditCheck check = VerifyAuditFile(path);
    EXPECT_TRUE(check.intact) << qPrintable(check.finding);
    EXPECT_EQ(check.records, 3);
}

#ifndef Q_OS_WIN
// Left out on Windows, where QFile::link makes a shortcut file rather than a symbolic link. The
// append must fail, name the path it was given, and leave the link's target as it was.
TEST_F(AuditTrailTest, ALinkPlantedAtThePathIsNeverFollowed) {
    ASSERT_TRUE(QDir().mkpath(dir.filePath(QStringLiteral("sub"))));
    const QString target = dir.filePath(QStringLiteral("elsewhere"));
    WriteAll(target, "precious\n");
    ASSERT_TRUE(QFile::link(target, path));
    QString error;
    EXPECT_FALSE(trail.Append(RunRecord(QStringLiteral("run")), &error));
    EXPECT_TRUE(error.contains(path)) << qPrintable(error);
    EXPECT_EQ(ReadAll(target), "precious\n");
}
#endif

TEST(AuditFileTest, AFileThatCannotBeReadIsNamed) {
    // A file that cannot be opened must not pass for an empty, intact trail.
    const AuditCheck check = VerifyAuditFile(QStringLiteral("/nonexistent/audit.jsonl"));
    EXPECT_FALSE(check.intact);
    EXPECT_TRUE(check.finding.contains(QStringLiteral("/nonexistent/audit.jsonl")));
}

}  // namespace
}  // namespace vantiro
