#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <utility>
#include <vector>

#include "procedure/run_result.h"
#include "session/display_reading.h"

namespace vantiro {
// What a run's report tells besides the run itself: who ran what, where and
// when, and on what.
struct RunContext {
    QString version;  // the program's
    QString host;
    QString user;
    QDateTime started;  // the system's time; shown local and UTC
    QDateTime ended;
    QString port;    // "COM3"
    QString behind;  // what the port reaches: device and adapter, or the address
    bool demo = false;
    QString procedureFile;       // its name as given
    QByteArray procedureSha256;  // hex
    std::vector<std::pair<QString, QString>> params;
    DisplayReading finalScreen;
    QByteArray panelPng;  // the panel's picture at the end, where a window shows it
};

// One noted value beside what the params asked for it, or beside another
// report's value.
struct ValueComparison {
    QString name;
    QString left;
    QString right;
    bool leftHas = false;
    bool rightHas = false;
    bool same = false;
};

// The report a program reads: every fact of RunContext and RunResult, the
// steps with their times from the run's start, the keys and the screens,
// and the comparison of noted values with params of the same name.
QJsonObject ReportJson(const RunContext& context, const RunResult& result);

// The report a person reads and prints: one self-contained HTML page, the
// display's last screen drawn in it (and the panel's picture, if given).
// HTML rather than PDF: any browser shows and prints it, it reads as text,
// and it needs nothing but Qt Core, so a run without a display writes it.
QString ReportHtml(const RunContext& context, const RunResult& result);

// Noted values against the params of the same name: the run's own check
// when the params say what a setting should be.
std::vector<ValueComparison> CompareWithParams(
    const RunResult& result, const std::vector<std::pair<QString, QString>>& params);

// Two reports' noted values, name by name, in the first's order and then
// the second's. Values that read as numbers compare as numbers ("2" and
// "2.0"), others as text with the spaces around them left out.
std::vector<ValueComparison> CompareReports(const QJsonObject& left, const QJsonObject& right);

// The noted values of a report, in order.
std::vector<std::pair<QString, QString>> NotedValues(const QJsonObject& report);

bool SameValue(const QString& left, const QString& right);

}  // namespace vantiro
