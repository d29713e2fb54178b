/*
 * Builds one failed run by hand and checks the two reports made of it, JSON for programs and HTML
 * for people, and the comparison of two such reports. FailedRun fills a context and a result whose
 * values are chosen so that each check has something to find: equal texts, equal numbers written
 * differently, a real difference and markup in a note. The comparison works on the JSON, so those
 * tests go through ReportJson first, while SameValue is tested directly on pairs of texts.
 */
#include "procedure/run_report.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QTimeZone>

namespace vantiro {
namespace {

using std::chrono::milliseconds;

// A run that set a tag and a range, read them back and failed on the range.
struct FailedRun {
    RunContext context;
    RunResult result;

    FailedRun() {
        context.version = QStringLiteral("9.9");
        context.host = QStringLiteral("bench-pc");
        context.user = QStringLiteral("ada");
        context.started = QDateTime(QDate(2026, 12, 18), QTime(7, 0, 0), QTimeZone::utc());
        context.ended = context.started.addSecs(12);
        context.port = QStringLiteral("COM3");
        context.behind = QStringLiteral("rfc2217://127.0.0.1:4001");
        context.procedureFile = QStringLiteral("set <range>.lua");
        context.procedureSha256 = QByteArray(64, 'a');
        // Against the notes below, tag agrees as text, damping agrees as a number (2 and 2.0) and
        // hi does not (500 and 400.0). The order differs from that of the notes, which shows whose
        // order the checks follow.
        context.params = {{QStringLiteral("tag"), QStringLiteral("PT-101")},
                          {QStringLiteral("hi"), QStringLiteral("500")},
                          {QStringLiteral("damping"), QStringLiteral("2")}};
        context.finalScreen = {QStringLiteral("22 RANGE HI"), QStringLiteral("  400.0 kPa"), 4};

        result.outcome = RunOutcome::failed;
        result.line = 7;
        result.message = QStringLiteral("expected row2 \"500\"");
        // Times on the run's own clock, apart from the dates in the context. The steps are
        // reported relative to this start.
        result.started = milliseconds(1000);
        result.ended = milliseconds(13000);
        // The last note carries markup in both its name and its value, for the test of the HTML
        // report.
        result.notes = {{QStringLiteral("tag"), QStringLiteral("PT-101")},
                        {QStringLiteral("damping"), QStringLiteral("2.0")},
                        {QStringLiteral("hi"), QStringLiteral("400.0")},
                        {QStringLiteral("<b>x</b>"), QStringLiteral("<script>alert(1)</script>")}};
        StepRecord press;
        press.number = 1;
        press.line = 3;
        press.call = QStringLiteral("press MENU");
        press.keys = QStringLiteral("MENU");
        press.started = milliseconds(1500);
        press.ended = milliseconds(2000);
        press.done = press.passed = true;
        // No cursor here, while the final screen has one at 4, so both forms reach the JSON.
        press.shown = {QStringLiteral("11 UNIT"), QStringLiteral("kPa"), std::nullopt};
        // Starts as a copy, so the second step keeps the times, the done flag and the screen of
        // the first. That is why its screen is expected to show "11 UNIT" as well.
        StepRecord wait = press;
        wait.number = 2;
        wait.line = 7;
        wait.call = QStringLiteral("wait_for row2 = \"500\"");
        wait.keys.clear();
        wait.passed = false;
        result.steps = {press, wait};
    }
};

TEST(RunReportTest, TheMachinesReportHoldsEveryFactOfTheRun) {
    const FailedRun run;
    const QJsonObject report = ReportJson(run.context, run.result);
    EXPECT_EQ(report["formatVersion"].toInt(), 1);
    EXPECT_EQ(report["program"]["version"].toString(), "9.9");
    EXPECT_EQ(report["user"].toString(), "ada");
    EXPECT_EQ(report["started"]["utc"].toString(), "2026-12-18T07:00:00.000Z");
    EXPECT_EQ(report["ended"]["utc"].toString(), "2026-12-18T07:00:12.000Z");
    EXPECT_EQ(report["port"]["name"].toString(), "COM3");
    EXPECT_EQ(report["port"]["behind"].toString(), "rfc2217://127.0.0.1:4001");
    EXPECT_EQ(report["procedure"]["sha256"].toString(), QString(64, QLatin1Char('a')));
    EXPECT_EQ(report["params"][0]["name"].toString(), "tag");
    EXPECT_EQ(report["result"]["outcome"].toString(), "failed");
    EXPECT_EQ(report["result"]["line"].toInt(), 7);

    const QJsonArray steps = report["steps"].toArray();
    ASSERT_EQ(steps.size(), 2);
    // The step began at 1500 ms and the run at 1000 ms, which makes 0.5 s; its end at 2000 ms
    // makes 1.0 s.
    EXPECT_DOUBLE_EQ(steps[0]["startedSeconds"].toDouble(), 0.5);
    EXPECT_DOUBLE_EQ(steps[0]["endedSeconds"].toDouble(), 1.0);
    EXPECT_EQ(steps[0]["keys"].toString(), "MENU");
    EXPECT_EQ(steps[1]["screen"]["row1"].toString(), "11 UNIT");
    // Qt tells a JSON null from a key that is absent, and isNull holds for the first only. The key
    // has to be written even when there is no cursor.
    EXPECT_TRUE(steps[1]["screen"]["cursor"].isNull());
    EXPECT_FALSE(steps[1]["passed"].toBool());
    EXPECT_EQ(report["screen"]["cursor"].toInt(), 4);

    // Read back against what the params asked: numbers as numbers.
    QStringList checks;
    for (const QJsonValue& check : report["checks"].toArray())
        checks << check["name"].toString() + (check["same"].toBool() ? " same" : " different");
    // One check for each param, in the order of the params. The note with markup answers no param,
    // so it gets none.
    EXPECT_EQ(checks, QStringList({"tag same", "hi different", "damping same"}));
    // The notes have to come back in the order they were made. A QJsonObject sorts its keys, so
    // names used as keys would lose that order.
    EXPECT_EQ(NotedValues(report), run.result.notes);
}

TEST(RunReportTest, ThePersonsReportEscapesWhatTheProcedureAndTheInstrumentWrote) {
    const FailedRun run;
    const QString html = ReportHtml(run.context, run.result);
    EXPECT_FALSE(html.contains("<script>"));
    EXPECT_FALSE(html.contains("<b>x</b>"));
    // The two checks above would also hold if the note were dropped altogether. This one makes
    // sure it is there, in escaped form.
    EXPECT_TRUE(html.contains("&lt;script&gt;alert(1)&lt;/script&gt;"));
    EXPECT_TRUE(html.contains("set &lt;range&gt;.lua"));
    EXPECT_TRUE(html.contains("failed at line 7"));
    EXPECT_TRUE(html.contains("22 RANGE HI"));  // the last screen, drawn
    EXPECT_TRUE(html.contains("different"));
}

TEST(RunReportTest, TwoReportsCompareNameByName) {
    FailedRun a, b;
    // Replaces the notes of the second run: another order, one value written differently, one
    // changed, one new, and damping left out.
    b.result.notes = {{QStringLiteral("hi"), QStringLiteral("400")},
                      {QStringLiteral("tag"), QStringLiteral("PT-102")},
                      {QStringLiteral("unit"), QStringLiteral("kPa")}};
    const auto rows =
        CompareReports(ReportJson(a.context, a.result), ReportJson(b.context, b.result));
    QStringList shown;
    // A dash marks a side that lacks the value, so that it differs from a value that is empty.
    for (const ValueComparison& row : rows)
        shown << QStringLiteral("%1 %2|%3 %4")
                     .arg(row.name, row.leftHas ? row.left : "-", row.rightHas ? row.right : "-",
                          row.same ? "same" : "different");
    // The rows follow the left report's order, then come the names that only the right one has. A
    // value missing on one side counts as different, and 400.0 against 400 as the same.
    EXPECT_EQ(
        shown,
        QStringList({"tag PT-101|PT-102 different", "damping 2.0|- different", "hi 400.0|400 same",
                     "<b>x</b> <script>alert(1)</script>|- different", "unit -|kPa different"}));
}

TEST(RunReportTest, ValuesCompareAsNumbersWhenBothAreNumbers) {
    struct Case {
        const char* left;
        const char* right;
        bool same;
    };
    // Spaces at the ends do not count, but case does. An empty text is not a number, so it differs
    // from "0", while "1e3" is read as 1000.
    const Case cases[] = {{"2", "2.0", true},   {"-1.50", "-1.5", true}, {" PT-1 ", "PT-1", true},
                          {"2", "2.1", false},  {"kPa", "KPA", false},   {"", "0", false},
                          {"1e3", "1000", true}};
    for (const Case& c : cases)
        EXPECT_EQ(SameValue(c.left, c.right), c.same) << c.left << " / " << c.right;
}

}  // namespace
}  // namespace vantiro
