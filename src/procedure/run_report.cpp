/*
 * Turns a run's context and result into a JSON report and an HTML page, and compares the values a
 * run noted with its params or with those of another report. ReportJson and ReportHtml are built
 * from the same records, and both take their read-back table from CompareWithParams.
 * CompareReports works on reports already parsed: NotedValues reads back the "notes" that
 * ReportJson wrote, so the key names in the two must change together. Both comparisons leave it to
 * SameValue to decide what counts as equal. Nothing here touches a file or keeps state between
 * calls.
 */
#include "procedure/run_report.h"

#include <QJsonArray>
#include <QLocale>
#include <algorithm>
#include <chrono>

namespace vantiro {
namespace {

QString OutcomeWord(RunOutcome outcome) {
    switch (outcome) {
        case RunOutcome::running: return QStringLiteral("running");
        case RunOutcome::passed: return QStringLiteral("passed");
        case RunOutcome::failed: return QStringLiteral("failed");
        case RunOutcome::stopped: return QStringLiteral("stopped");
        case RunOutcome::couldNotRun: return QStringLiteral("could not run");
    }
    // Reached by a value that no case covers; it gives a null string.
    return {};
}

// Converts from whatever unit the clock counts in, keeping the fraction: 1500 ms gives 1.5.
double Seconds(StepClock::Time t) {
    return std::chrono::duration<double>(t).count();
}

// The local text carries no offset from UTC, so the "utc" entry, which ends in Z, is the one that
// fixes the instant.
QJsonObject Times(const QDateTime& at) {
    return {{QStringLiteral("local"), at.toLocalTime().toString(Qt::ISODateWithMs)},
            {QStringLiteral("utc"), at.toUTC().toString(Qt::ISODateWithMs)}};
}

// The test is for a cursor being there, not for its value: a cursor in cell 0 is written as 0, and
// no cursor as null.
QJsonObject ScreenJson(const DisplayReading& shown) {
    return {{QStringLiteral("row1"), shown.row1},
            {QStringLiteral("row2"), shown.row2},
            {QStringLiteral("cursor"), shown.cursor ? QJsonValue(*shown.cursor) : QJsonValue()}};
}

// An array of name and value objects, not one object keyed by name: QJsonObject sorts its keys and
// holds each once, which would lose the pairs' order and any repeated name.
QJsonArray PairsJson(const std::vector<std::pair<QString, QString>>& pairs) {
    QJsonArray array;
    for (const auto& [name, value] : pairs)
        array.append(QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("value"), value}});
    return array;
}

// Left is what was asked and right what was read. A row without a right side gives null for
// "read", which keeps it apart from a value read as empty text.
QJsonArray ComparisonJson(const std::vector<ValueComparison>& rows) {
    QJsonArray array;
    for (const ValueComparison& row : rows)
        array.append(QJsonObject{
            {QStringLiteral("name"), row.name},
            {QStringLiteral("expected"), row.left},
            {QStringLiteral("read"), row.rightHas ? QJsonValue(row.right) : QJsonValue()},
            {QStringLiteral("same"), row.same}});
    return array;
}

// Texts from the run or its context must pass through here before they enter the page. Double
// quotes are escaped too, so the result also fits in a double-quoted attribute.
QString Escaped(const QString& text) {
    return text.toHtmlEscaped();
}

// The display as it looked at the end: two rows of twenty cells on the
// display's own green, the cursor's cell marked.
QString ScreenSvg(const DisplayReading& shown) {
    // The picture is 2 * 8 + 20 * 12 = 256 wide and 2 * 8 + 2 * 22 = 60 high.
    constexpr int kCell = 12, kRow = 22, kMargin = 8;
    // The display's text goes in with the last arg: a "%1" shown on the display would otherwise be
    // filled by a later one.
    QString svg = QStringLiteral(
                      "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%2\" "
                      "role=\"img\" aria-label=\"%3\">"
                      "<rect width=\"100%\" height=\"100%\" rx=\"6\" fill=\"#9fbf3b\"/>")
                      .arg(2 * kMargin + 20 * kCell)
                      .arg(2 * kMargin + 2 * kRow)
                      .arg(Escaped(shown.Text()));
    // The mark's y is fixed at 8 + 22 + 2 = 32, in the lower row, so the cursor counts that row's
    // cells from 0: cell 5 is drawn at x = 8 + 5 * 12 = 68. It is added before the rows so that
    // the character lies on top of it.
    if (shown.cursor)
        svg += QStringLiteral(
                   "<rect x=\"%1\" y=\"%2\" width=\"%3\" height=\"%4\" fill=\"#2b3a12\" "
                   "opacity=\"0.35\"/>")
                   .arg(kMargin + *shown.cursor * kCell)
                   .arg(kMargin + kRow + 2)
                   .arg(kCell)
                   .arg(kRow - 4);
    const QString rows[] = {shown.row1, shown.row2};
    // The text's baselines are at 8 + 17 = 25 and 8 + 22 + 17 = 47. textLength fits each row to
    // 240 whatever the viewer's monospace font is, so twenty characters line up with the cells and
    // the cursor's mark, and xml:space keeps runs of blanks from collapsing.
    for (int r = 0; r < 2; ++r)
        svg += QStringLiteral(
                   "<text x=\"%1\" y=\"%2\" font-family=\"monospace\" font-size=\"18\" "
                   "textLength=\"%3\" xml:space=\"preserve\" fill=\"#1a2408\">%4</text>")
                   .arg(kMargin)
                   .arg(kMargin + r * kRow + 17)
                   .arg(20 * kCell)
                   .arg(Escaped(rows[r]));
    return svg + QStringLiteral("</svg>");
}

// The whole text must be a number with a decimal point, whatever the system's locale: " 4.0 "
// gives 4, while "4,0" and "4.0 bar" give nothing.
std::optional<double> Number(const QString& text) {
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

// Compares as numbers when both sides are numbers, so "4.0" equals "4.000". There is no tolerance:
// "4.0" and "4.001" differ. If either side is not a number, the trimmed texts must match exactly,
// case included.
bool SameValue(const QString& left, const QString& right) {
    const auto a = Number(left), b = Number(right);
    if (a && b) return *a == *b;
    return left.trimmed() == right.trimmed();
}

// Gives one row for each param that has a note of the same name, in the params' order. Names must
// match in case, and where a name was noted twice the first note is taken.
std::vector<ValueComparison> CompareWithParams(
    const RunResult& result, const std::vector<std::pair<QString, QString>>& params) {
    std::vector<ValueComparison> rows;
    for (const auto& [name, expected] : params) {
        const auto noted = std::find_if(result.notes.begin(), result.notes.end(),
                                        [&](const auto& note) { return note.first == name; });
        // A param that was not noted gets no row, so the absence of a "different" row does not
        // show that every param was read back.
        if (noted == result.notes.end()) continue;
        rows.push_back(
            {name, expected, noted->second, true, true, SameValue(expected, noted->second)});
    }
    return rows;
}

// Tolerates a report of another shape: without a "notes" array the list is empty, and an entry
// that lacks a text for its name or value gives an empty string there.
std::vector<std::pair<QString, QString>> NotedValues(const QJsonObject& report) {
    std::vector<std::pair<QString, QString>> values;
    for (const QJsonValue& note : report.value(QStringLiteral("notes")).toArray())
        values.emplace_back(note[QStringLiteral("name")].toString(),
                            note[QStringLiteral("value")].toString());
    return values;
}

// Rows come in the left report's order, followed by the names found on the right alone. With a=1,
// b=2 on the left and b=2.0, c=3 on the right, the rows are a (left alone), b (same) and c (right
// alone).
std::vector<ValueComparison> CompareReports(const QJsonObject& left, const QJsonObject& right) {
    const auto a = NotedValues(left), b = NotedValues(right);
    const auto find = [](const auto& values, const QString& name) {
        return std::find_if(values.begin(), values.end(),
                            [&](const auto& value) { return value.first == name; });
    };
    std::vector<ValueComparison> rows;
    for (const auto& [name, value] : a) {
        const auto other = find(b, name);
        const bool has = other != b.end();
        // has guards both uses of other, which is the end iterator when the name is missing on the
        // right. A row with one side missing is never the same, even if the value it has is empty.
        rows.push_back({name, value, has ? other->second : QString(), true, has,
                        has && SameValue(value, other->second)});
    }
    // Names present on both sides already have their row from the loop above.
    for (const auto& [name, value] : b)
        if (find(a, name) == a.end()) rows.push_back({name, {}, value, false, true, false});
    return rows;
}

QJsonObject ReportJson(const RunContext& context, const RunResult& result) {
    QJsonArray steps;
    // Step times count from the run's start, not from the day's clock. A step that was not done
    // has null for its end and for "passed", so a reader can tell it from a failed one, which has
    // false.
    for (const StepRecord& step : result.steps)
        steps.append(QJsonObject{
            {QStringLiteral("number"), step.number},
            {QStringLiteral("line"), step.line},
            {QStringLiteral("call"), step.call},
            {QStringLiteral("keys"), step.keys},
            {QStringLiteral("startedSeconds"), Seconds(step.started - result.started)},
            {QStringLiteral("endedSeconds"),
             step.done ? QJsonValue(Seconds(step.ended - result.started)) : QJsonValue()},
            {QStringLiteral("passed"), step.done ? QJsonValue(step.passed) : QJsonValue()},
            {QStringLiteral("screen"), ScreenJson(step.shown)},
        });
    // QJsonObject sorts its keys, so the order written here is not the order in the file. A line
    // of 0 or less, which is no line of the procedure, becomes null.
    return {
        {QStringLiteral("format"), QStringLiteral("vantiro run report")},
        {QStringLiteral("formatVersion"), 1},
        {QStringLiteral("program"), QJsonObject{{QStringLiteral("name"), QStringLiteral("vantiro")},
                                                {QStringLiteral("version"), context.version}}},
        {QStringLiteral("host"), context.host},
        {QStringLiteral("user"), context.user},
        {QStringLiteral("started"), Times(context.started)},
        {QStringLiteral("ended"), Times(context.ended)},
        {QStringLiteral("port"), QJsonObject{{QStringLiteral("name"), context.port},
                                             {QStringLiteral("behind"), context.behind},
                                             {QStringLiteral("demo"), context.demo}}},
        {QStringLiteral("procedure"),
         QJsonObject{{QStringLiteral("file"), context.procedureFile},
                     {QStringLiteral("sha256"), QString::fromLatin1(context.procedureSha256)}}},
        {QStringLiteral("params"), PairsJson(context.params)},
        {QStringLiteral("result"),
         QJsonObject{
             {QStringLiteral("outcome"), OutcomeWord(result.outcome)},
             {QStringLiteral("line"), result.line > 0 ? QJsonValue(result.line) : QJsonValue()},
             {QStringLiteral("message"), result.message},
             {QStringLiteral("summary"), ResultLine(result)}}},
        {QStringLiteral("notes"), PairsJson(result.notes)},
        {QStringLiteral("checks"), ComparisonJson(CompareWithParams(result, context.params))},
        {QStringLiteral("steps"), steps},
        {QStringLiteral("screen"), ScreenJson(context.finalScreen)},
    };
}

QString ReportHtml(const RunContext& context, const RunResult& result) {
    // The C locale keeps the seconds' decimal point the same on every machine.
    const QLocale c = QLocale::c();
    // Escapes both cells itself, so callers pass plain text; text escaped beforehand would show
    // its entities on the page.
    const auto row = [](const QString& name, const QString& value) {
        return QStringLiteral("<tr><th>%1</th><td>%2</td></tr>\n")
            .arg(Escaped(name), Escaped(value));
    };
    const auto when = [](const QDateTime& at) {
        return at.toLocalTime().toString(Qt::ISODate) + QStringLiteral(" (UTC ") +
               at.toUTC().toString(Qt::ISODate) + QLatin1Char(')');
    };
    const bool passed = result.outcome == RunOutcome::passed;
    // The three texts go into one arg call, which fills the marks in a single pass, so a procedure
    // file named with "%2" keeps its name. A "%" followed by a digit in the style rules would be
    // taken for a mark.
    QString html =
        QStringLiteral(
            "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\">\n<title>%1 on %2: %3</title>\n"
            "<style>body{font-family:sans-serif;margin:2em}table{border-collapse:collapse;margin:"
            "1em 0}"
            "th,td{border:1px solid #bbb;padding:.2em .5em;text-align:left;vertical-align:top}"
            "td.rows{font-family:monospace;white-space:pre}.passed{color:#176a1b}.failed{color:#"
            "b00020}"
            "@media print{body{margin:0}}</style></head><body>\n")
            .arg(Escaped(context.procedureFile), Escaped(context.port),
                 Escaped(OutcomeWord(result.outcome)));
    // Any outcome other than passed takes the "failed" colour, a stopped run included; the words
    // of ResultLine tell them apart.
    html += QStringLiteral("<h1>%1 on %2</h1>\n<p class=\"%3\"><strong>%4</strong></p>\n")
                .arg(Escaped(context.procedureFile), Escaped(context.port),
                     passed ? QStringLiteral("passed") : QStringLiteral("failed"),
                     Escaped(ResultLine(result)));
    html += QStringLiteral("<table>\n");
    html += row(QStringLiteral("Port"),
                context.port +
                    (context.behind.isEmpty() ? QString() : QStringLiteral(": ") + context.behind));
    if (context.demo) html += row(QStringLiteral("Instrument"), QStringLiteral("simulated (demo)"));
    html += row(QStringLiteral("Procedure"), context.procedureFile);
    html += row(QStringLiteral("SHA-256"), QString::fromLatin1(context.procedureSha256));
    html += row(QStringLiteral("Started"), when(context.started));
    html += row(QStringLiteral("Ended"), when(context.ended));
    html += row(QStringLiteral("User"), context.user + QStringLiteral(" on ") + context.host);
    html += row(QStringLiteral("Program"), QStringLiteral("Vantiro ") + context.version);
    html += QStringLiteral("</table>\n");

    // An empty list leaves out its heading as well. The title is put in unescaped, so it must be
    // fixed text and not something from the run.
    const auto pairTable = [&](const QString& title, const auto& pairs) {
        if (pairs.empty()) return;
        html += QStringLiteral("<h2>%1</h2>\n<table>\n").arg(title);
        for (const auto& [name, value] : pairs) html += row(name, value);
        html += QStringLiteral("</table>\n");
    };
    pairTable(QStringLiteral("Params"), context.params);
    pairTable(QStringLiteral("Noted values"), result.notes);
    // The section is left out when no param was noted, so that an empty table does not look like a
    // check that was made.
    if (const auto checks = CompareWithParams(result, context.params); !checks.empty()) {
        html += QStringLiteral(
            "<h2>Read back</h2>\n<table>\n<tr><th>Name</th><th>Asked</th>"
            "<th>Read</th><th></th></tr>\n");
        for (const ValueComparison& check : checks)
            html += QStringLiteral(
                        "<tr><td>%1</td><td>%2</td><td>%3</td><td class=\"%4\">%5</td></tr>\n")
                        .arg(Escaped(check.name), Escaped(check.left), Escaped(check.right),
                             check.same ? QStringLiteral("passed") : QStringLiteral("failed"),
                             check.same ? QStringLiteral("same") : QStringLiteral("different"));
        html += QStringLiteral("</table>\n");
    }

    html += QStringLiteral(
        "<h2>Steps</h2>\n<table>\n<tr><th>#</th><th>Line</th><th>s</th>"
        "<th>Step</th><th>Keys</th><th>Screen</th><th></th></tr>\n");
    // The first two args fill %1 and %2 with numbers; the last call fills the other six at once,
    // so a "%" in a step's call, keys or screen stays as it is. done is asked before passed, so a
    // step that was cut off reads "unfinished" and not "failed".
    for (const StepRecord& step : result.steps)
        html += QStringLiteral(
                    "<tr><td>%1</td><td>%2</td><td>%3</td><td>%4</td><td>%5</td>"
                    "<td class=\"rows\">%6</td><td class=\"%7\">%8</td></tr>\n")
                    .arg(step.number)
                    .arg(step.line)
                    .arg(c.toString(Seconds(step.started - result.started), 'f', 2),
                         Escaped(step.call), Escaped(step.keys), Escaped(step.shown.Text()),
                         step.passed ? QStringLiteral("passed") : QStringLiteral("failed"),
                         !step.done    ? QStringLiteral("unfinished")
                         : step.passed ? QStringLiteral("ok")
                                       : QStringLiteral("failed"));
    // The drawing goes in as markup, unescaped; ScreenSvg has already escaped the display's text
    // inside it.
    html += QStringLiteral("</table>\n<h2>The display at the end</h2>\n<p>%1</p>\n")
                .arg(ScreenSvg(context.finalScreen));
    // The picture is embedded as base64, so the page stays a single file that can be moved or sent
    // alone. RunContextOf does not set panelPng, so a caller that wants the picture sets it in the
    // context before filing; the JSON report does not carry it.
    if (!context.panelPng.isEmpty())
        html += QStringLiteral(
                    "<p><img alt=\"The panel at the end\" src=\"data:image/png;base64,%1\"></p>\n")
                    .arg(QString::fromLatin1(context.panelPng.toBase64()));
    return html + QStringLiteral("</body></html>\n");
}

}  // namespace vantiro
