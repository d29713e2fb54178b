/*
 * Turns the port, set and params options into the list of units to run. PlanUnits checks the ports
 * first, then the set values, then the params file, and the first problem found ends the planning
 * with its reason. Only then are the units built, each one's params laid down in layers through
 * Put, where a later value replaces an earlier one of the same name.
 */
#include "app/run_plan.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "procedure/params_table.h"
#include "procedure/run_report.h"

namespace vantiro {
namespace {

constexpr uint32_t kLastPort = 8;

// "COM3", "com3" or "3": 1..8.
std::optional<uint32_t> PortNumber(std::string text) {
    // "COM3" becomes "3". "COM12" becomes "12", which the one-digit test below refuses.
    if (text.size() > 3 && (text.starts_with("COM") || text.starts_with("com")))
        text = text.substr(3);
    if (text.size() != 1 || text[0] < '1' || text[0] > char('0' + kLastPort)) return std::nullopt;
    return static_cast<uint32_t>(text[0] - '0');
}

// Sets name to value, in place when params hold it already.
void Put(ProcedureParams& params, const std::string& name, const std::string& value) {
    // Replacing in place keeps a name from appearing twice and leaves it where it first stood.
    const auto same = std::find_if(params.begin(), params.end(),
                                   [&](const auto& param) { return param.first == name; });
    if (same != params.end())
        same->second = value;
    else
        params.emplace_back(name, value);
}

std::string Utf8(const QString& text) {
    return text.toUtf8().toStdString();
}

bool LooksLikeJson(const QByteArray& bytes) {
    // The byte order mark is not white space, so trimmed would leave it in front of the brace.
    const QByteArray start = bytes.startsWith("\xEF\xBB\xBF") ? bytes.mid(3) : bytes;
    return start.trimmed().startsWith('{');
}

}  // namespace

std::optional<std::vector<PlannedUnit>> PlanUnits(const std::vector<std::string>& portsGiven,
                                                  const std::vector<std::string>& sets,
                                                  const std::optional<QByteArray>& paramsFile,
                                                  const std::string& paramsName,
                                                  std::string* error) {
    const auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    std::vector<uint32_t> ports;
    for (const std::string& given : portsGiven) {
        const auto port = PortNumber(given);
        if (!port) return fail("--port takes COM1 to COM8, not " + given);
        if (std::find(ports.begin(), ports.end(), *port) != ports.end())
            return fail("--port COM" + std::to_string(*port) + " is given twice");
        ports.push_back(*port);
    }
    ProcedureParams common, fromReport;
    for (const std::string& set : sets) {
        // Only the first equals sign splits: "A=b=c" sets A to "b=c", and "A=" sets it to an empty
        // value. When a name is given again, the last value stands.
        const size_t equals = set.find('=');
        if (equals == std::string::npos || equals == 0)
            return fail("--set takes NAME=VALUE, not " + set);
        Put(common, set.substr(0, equals), set.substr(equals + 1));
    }

    std::optional<ParamsTable> table;
    // The first character only picks the reader; a file that starts with a brace must still parse
    // and hold "notes".
    if (paramsFile && LooksLikeJson(*paramsFile)) {
        const QJsonDocument report = QJsonDocument::fromJson(*paramsFile);
        if (!report.isObject() || !report.object().contains(QStringLiteral("notes")))
            return fail(paramsName + " is neither a table of units (CSV) nor a run report");
        for (const auto& [name, value] : NotedValues(report.object()))
            Put(fromReport, Utf8(name), Utf8(value));
    } else if (paramsFile) {
        QString why;
        table = ReadParamsTable(*paramsFile, &why);
        if (!table) return fail(paramsName + ": " + Utf8(why));
        for (const UnitParams& unit : table->units) {
            const auto port = uint32_t(unit.port);
            if (port > kLastPort)
                return fail(paramsName + " line " + std::to_string(unit.line) + ": COM" +
                            std::to_string(port) + " is past COM8");
            // With --port given, a row may only name one of those ports; without it, the rows
            // themselves supply the ports in their order.
            if (!portsGiven.empty() && std::find(ports.begin(), ports.end(), port) == ports.end())
                return fail(paramsName + " line " + std::to_string(unit.line) + " names COM" +
                            std::to_string(port) + ", which no --port gives");
            if (portsGiven.empty()) ports.push_back(port);
        }
        if (ports.empty()) return fail(paramsName + " names no unit");
    }

    std::vector<PlannedUnit> units;
    // Port 0 stands for the stored port. It is used only when neither --port nor a table names
    // one, as a table without units was refused above.
    if (ports.empty()) ports.push_back(0);
    for (const uint32_t port : ports) {
        // If a report notes X as 1 and --set gives 2, the unit gets 2. If a table row gives 3 and
        // --set gives 2, it gets 3. A report and a table never meet, since one params file is read
        // as either.
        PlannedUnit unit{port, fromReport};
        for (const auto& [name, value] : common) Put(unit.params, name, value);
        if (table) {
            const auto row =
                std::find_if(table->units.begin(), table->units.end(),
                             [&](const UnitParams& u) { return uint32_t(u.port) == port; });
            // Can only happen for a port from --port, because ports taken from the table have
            // their row.
            if (row == table->units.end())
                return fail("COM" + std::to_string(port) + " has no row in " + paramsName);
            for (const auto& [name, value] : row->params) Put(unit.params, Utf8(name), Utf8(value));
        }
        units.push_back(std::move(unit));
    }
    return units;
}

}  // namespace vantiro
