#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <string>
#include <utility>
#include <vector>

#include "procedure/audit_trail.h"
#include "procedure/run_report.h"
#include "session/panel_session.h"

namespace vantiro {
// Where a run's two reports go. A folder (one that exists, or a path ending
// in a separator) gets files named by the procedure, the port, the tag the
// run noted or its params asked for, if any, and the start's local time:
// "set-range_COM3_PT-101_20261218-070000.json" and ".html". Any other path
// is the reports' own name, its extension replaced by .json and .html.
struct ReportPaths {
    QString json;
    QString html;
};
ReportPaths ReportPathsFor(const QString& requested, const RunContext& context,
                           const RunResult& result);

// What filing a run did, and what it could not do: each problem names the
// file and the reason, and none of them changes the run's result.
struct Filed {
    ReportPaths reports;      // empty when none were asked for or written
    QByteArray reportSha256;  // the JSON report's, hex
    QStringList problems;
};

// Writes the reports (when reportPath is not empty) and appends the run's
// record to trail (when given): who ran which procedure where, when and
// with what result, and the hash of its report. A run that failed or was
// stopped is filed as any other.
Filed FileRun(const RunContext& context, const RunResult& result, const QString& reportPath,
              AuditTrail* trail);

// What a run on session, begun at started and ending now, is filed with:
// the program's version, the user and the host, the port and what it
// reaches, the procedure and its hash, the params and what the display
// shows now.
RunContext RunContextOf(const PanelSession& session, const QDateTime& started,
                        const QString& procedureFile, const QByteArray& procedureText,
                        const std::vector<std::pair<std::string, std::string>>& params);

// The user and the machine, as the reports and the trail name them.
QString UserName();
QString HostName();

}  // namespace vantiro
