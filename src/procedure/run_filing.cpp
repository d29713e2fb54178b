/*
 * Gathers what a run is filed with, works out the reports' file names, and writes the reports and
 * the audit record. RunContextOf takes its snapshot first; FileRun passes it to ReportPathsFor for
 * the names, writes the JSON and the HTML, and appends the trail's record last, because that
 * record carries the hash of the JSON just written. Nothing is kept between calls, and a failed
 * write is told as text in Filed::problems instead of ending the work.
 */
#include "procedure/run_filing.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QSaveFile>
#include <QSysInfo>

#ifndef Q_OS_WIN
#include <pwd.h>
#include <unistd.h>
#endif

namespace vantiro {
namespace {

// A name's part made safe for any file system: letters, digits, - and _;
// anything else, a separator above all, becomes "-".
QString FileNamePart(const QString& text) {
    // Letters are Unicode's, so an accented one stays, but a dot does not: "PT 101/A.2" becomes
    // "PT-101-A-2".
    QString part;
    for (const QChar c : text)
        part += c.isLetterOrNumber() || c == QLatin1Char('-') || c == QLatin1Char('_')
                    ? c
                    : QLatin1Char('-');
    // Names that are alike in their first 40 characters give the same part.
    return part.left(40);
}

bool WriteWhole(const QString& path, const QByteArray& bytes, QStringList& problems) {
    // QSaveFile writes to a temporary file and puts it in path's place on commit. After a failed
    // open, a short write or a failed commit, a report already at path stays as it was.
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit())
        return true;
    problems << QStringLiteral("cannot write the report %1: %2").arg(path, file.errorString());
    return false;
}

}  // namespace

QString UserName() {
#ifdef Q_OS_WIN
    return qEnvironmentVariable("USERNAME");
#else
    // The account the program runs as, not what the environment claims.
    if (const passwd* account = getpwuid(geteuid()))
        return QString::fromLocal8Bit(account->pw_name);
    // Reached when the user database has no entry for the account.
    return qEnvironmentVariable("USER");
#endif
}

QString HostName() {
    return QSysInfo::machineHostName();
}

RunContext RunContextOf(const PanelSession& session, const QDateTime& started,
                        const QString& procedureFile, const QByteArray& procedureText,
                        const std::vector<std::pair<std::string, std::string>>& params) {
    RunContext context;
    context.version = QStringLiteral(VANTIRO_VERSION);
    context.host = HostName();
    context.user = UserName();
    context.started = started;
    // The end is the moment of this call, and the final screen is read now too, so call this as
    // the run ends, before the display moves on.
    context.ended = QDateTime::currentDateTime();
    context.port = QStringLiteral("COM%1").arg(session.Link().ActiveSettings().port);
    context.behind = QString::fromStdString(session.PortDescription());
    context.demo = session.IsDemo();
    context.procedureFile = procedureFile;
    // The hash is of the bytes passed in, so they must be the very text that ran.
    context.procedureSha256 =
        QCryptographicHash::hash(procedureText, QCryptographicHash::Sha256).toHex();
    for (const auto& [name, value] : params)
        context.params.emplace_back(QString::fromStdString(name), QString::fromStdString(value));
    context.finalScreen = session.Reading();
    return context;
}

ReportPaths ReportPathsFor(const QString& requested, const RunContext& context,
                           const RunResult& result) {
    const QFileInfo info(requested);
    // A folder that does not exist yet is known by its closing separator alone; without one, "out"
    // is taken as the reports' own name.
    if (info.isDir() || requested.endsWith(QLatin1Char('/')) ||
        requested.endsWith(QDir::separator())) {
        // completeBaseName drops just the last extension: "set.range.lua" gives "set.range", which
        // then becomes "set-range".
        QString name = FileNamePart(QFileInfo(context.procedureFile).completeBaseName()) +
                       QLatin1Char('_') + FileNamePart(context.port);
        // The tag the run noted, or else the one its params asked for: a
        // run that failed before reading the tag back is filed by it too.
        const auto tagOf = [](const auto& pairs) {
            // The first pair that fits wins. A blank value is passed over, so a noted but empty
            // tag still lets the params' tag be used.
            for (const auto& [key, value] : pairs)
                if (key.compare(QLatin1String("tag"), Qt::CaseInsensitive) == 0 &&
                    !value.trimmed().isEmpty())
                    return value.trimmed();
            return QString();
        };
        QString tag = tagOf(result.notes);
        if (tag.isEmpty()) tag = tagOf(context.params);
        if (!tag.isEmpty()) name += QLatin1Char('_') + FileNamePart(tag);
        name += QLatin1Char('_') +
                context.started.toLocalTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
        const QDir dir(requested);
        return {dir.filePath(name + QStringLiteral(".json")),
                dir.filePath(name + QStringLiteral(".html"))};
    }
    // The extra 1 is the dot: "out/run.html" has 12 characters and a suffix of 4, so the left 7
    // remain, "out/run". Without a suffix the path is used whole.
    const QString base = info.suffix().isEmpty()
                             ? requested
                             : requested.left(requested.size() - info.suffix().size() - 1);
    return {base + QStringLiteral(".json"), base + QStringLiteral(".html")};
}

Filed FileRun(const RunContext& context, const RunResult& result, const QString& reportPath,
              AuditTrail* trail) {
    Filed filed;
    if (!reportPath.isEmpty()) {
        const ReportPaths paths = ReportPathsFor(reportPath, context, result);
        // A failure here does not return: both writes are still tried, and each adds its own
        // problem.
        if (!QDir().mkpath(QFileInfo(paths.json).absolutePath()))
            filed.problems << QStringLiteral("cannot make the reports' folder %1")
                                  .arg(QFileInfo(paths.json).absolutePath());
        // Serialised once, so that the hash below is of the same bytes that go to the file.
        const QByteArray json = QJsonDocument(ReportJson(context, result)).toJson();
        if (WriteWhole(paths.json, json, filed.problems)) {
            filed.reports.json = paths.json;
            filed.reportSha256 = QCryptographicHash::hash(json, QCryptographicHash::Sha256).toHex();
        }
        if (WriteWhole(paths.html, ReportHtml(context, result).toUtf8(), filed.problems))
            filed.reports.html = paths.html;
    }
    if (trail) {
        // When no JSON report was written, "report" and "reportSha256" are empty strings, and the
        // run is recorded all the same.
        QJsonObject record{
            {QStringLiteral("user"), context.user},
            {QStringLiteral("host"), context.host},
            {QStringLiteral("started"), context.started.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("ended"), context.ended.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("program"), context.version},
            {QStringLiteral("procedure"), context.procedureFile},
            {QStringLiteral("procedureSha256"), QString::fromLatin1(context.procedureSha256)},
            {QStringLiteral("port"), context.port},
            {QStringLiteral("behind"), context.behind},
            {QStringLiteral("demo"), context.demo},
            {QStringLiteral("result"), ResultLine(result)},
            {QStringLiteral("report"), filed.reports.json},
            {QStringLiteral("reportSha256"), QString::fromLatin1(filed.reportSha256)},
        };
        QString error;
        if (!trail->Append(record, &error)) filed.problems << error;
    }
    return filed;
}

}  // namespace vantiro
