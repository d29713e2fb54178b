#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <ostream>

// What a command-line tool said: its exit code (-1 when it could not be
// started or did not finish), standard output and standard error.
struct ToolResult {
    int exitCode = -1;
    QString out;
    QString err;
};

inline void PrintTo(const ToolResult& r, std::ostream* os) {
    *os << "exit " << r.exitCode << "\n" << r.out.toStdString() << r.err.toStdString();
}

// Runs a tool to its end. The environment is the test's own unless given.
inline ToolResult RunTool(const QString& program, const QStringList& arguments,
                          const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment(),
                          int timeoutMs = 300000) {
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(program, arguments);
    ToolResult result;
    if (!process.waitForStarted(30000)) {
        result.err = program +
                     QStringLiteral(
                         " cannot be started (scripts/install-deps.sh --test "
                         "installs the tools the tests use): ") +
                     process.errorString();
        return result;
    }
    const bool finished = process.waitForFinished(timeoutMs);
    result.out = QString::fromUtf8(process.readAllStandardOutput());
    result.err = QString::fromUtf8(process.readAllStandardError());
    if (finished && process.exitStatus() == QProcess::NormalExit)
        result.exitCode = process.exitCode();
    else
        process.kill();
    return result;
}

// The value of key in a group of a desktop file's text, by default the
// [Desktop Entry] group; a null string when it is absent.
inline QString DesktopEntryValue(const QString& text, const QString& key,
                                 const QString& group = QStringLiteral("Desktop Entry")) {
    bool inEntry = false;
    for (const QString& raw : text.split(QLatin1Char('\n'))) {
        const QString line = raw.trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1Char('[') + group + QLatin1Char(']');
        if (inEntry && line.startsWith(key + QLatin1Char('=')))
            return line.mid(key.size() + 1).trimmed();
    }
    return QString();
}
