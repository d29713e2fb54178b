#include "app/headless_run.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "app/demo_run.h"
#include "panel/termination_signals.h"
#include "platform/app_dir.h"
#include "procedure/procedure_run.h"
#include "serial/com_port_transport.h"
#include "serial/native_serial_transport.h"
#include "serial/network_transport.h"
#include "session/panel_session.h"

namespace vantiro {
namespace {

constexpr int kPassed = 0;
constexpr int kFailed = 1;
constexpr int kCouldNotRun = 2;

void Print(const QString& line) {
    std::fputs((line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

int CouldNotRun(const std::string& why) {
    std::fprintf(stderr, "vantiro: could not run: %s\n", why.c_str());
    return kCouldNotRun;
}

// "COM3", "com3" or "3": 1..8.
std::optional<uint32_t> PortNumber(std::string text) {
    if (text.size() > 3 && (text.starts_with("COM") || text.starts_with("com")))
        text = text.substr(3);
    if (text.size() != 1 || text[0] < '1' || text[0] > '8') return std::nullopt;
    return static_cast<uint32_t>(text[0] - '0');
}

QString Seconds(StepClock::Time time) {
    return QString::number(std::chrono::duration<double>(time).count(), 'f', 1);
}

}  // namespace

int RunHeadless(const CommandLine& commandLine, char* program) {
    std::optional<uint32_t> port;
    if (commandLine.ports.size() > 1) return CouldNotRun("--run takes one --port");
    if (!commandLine.ports.empty()) {
        port = PortNumber(commandLine.ports.front());
        if (!port)
            return CouldNotRun("--port takes COM1 to COM8, not " + commandLine.ports.front());
    }
    ProcedureParams params;
    for (const std::string& set : commandLine.sets) {
        const size_t equals = set.find('=');
        if (equals == std::string::npos || equals == 0)
            return CouldNotRun("--set takes NAME=VALUE, not " + set);
        params.emplace_back(set.substr(0, equals), set.substr(equals + 1));
    }
    // Qt sees the program's name only, as the window's start does.
    int qtArgc = 1;
    char* qtArgv[] = {program, nullptr};
    QCoreApplication app(qtArgc, qtArgv);
    const QString path = QFile::decodeName(commandLine.run->c_str());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CouldNotRun(path.toLocal8Bit().toStdString() + ": " +
                           file.errorString().toLocal8Bit().toStdString());
    const QByteArray text = file.readAll();
    const std::string name = QFileInfo(path).fileName().toStdString();

    std::optional<DemoRun> demo;
    if (commandLine.demo) demo.emplace(*commandLine.demo);
    const TransportFactory ports = [](const std::string& portDir) {
        return std::make_unique<ComPortTransport>(portDir,
                                                  std::make_unique<NativeSerialTransport>(portDir),
                                                  std::make_unique<NetworkTransport>());
    };
    PanelSession session(demo ? demo->SettingsDir() : AppDir(), demo ? demo->Ports() : ports);
    if (demo) session.MarkAsDemo(DemoRun::Note());
    if (commandLine.traceFile)
        session.StartTrace(QFile::decodeName(commandLine.traceFile->c_str()));

    ProcedureRun run(session);
    int status = kCouldNotRun;
    QObject::connect(&run, &ProcedureRun::stepStarted, [&run](const StepRecord& step) {
        Print(QStringLiteral("[%1 s] step %2, line %3: %4")
                  .arg(Seconds(run.Elapsed()), 6)
                  .arg(step.number)
                  .arg(step.line)
                  .arg(step.call));
    });
    QObject::connect(&run, &ProcedureRun::printed,
                     [](const QString& text) { Print(QStringLiteral("  ") + text); });
    QObject::connect(&run, &ProcedureRun::finished, [&](const RunResult& result) {
        Print(ResultLine(result));
        for (const auto& [noted, value] : result.notes)
            Print(QStringLiteral("noted %1 = %2").arg(noted, value));
        if (result.outcome == RunOutcome::couldNotRun)
            std::fprintf(stderr, "vantiro: could not run %s: %s\n", name.c_str(),
                         result.message.toLocal8Bit().constData());
        status = result.outcome == RunOutcome::passed        ? kPassed
                 : result.outcome == RunOutcome::couldNotRun ? kCouldNotRun
                                                             : kFailed;
        QCoreApplication::exit(status);
    });
#ifndef _WIN32
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, &run,
                     &ProcedureRun::Stop);
#endif
    session.Start(port);
    Print(QStringLiteral("running %1 on COM%2%3")
              .arg(QString::fromStdString(name))
              .arg(session.Link().ActiveSettings().port)
              .arg(demo ? QStringLiteral(" (demo: simulated instrument)") : QString()));
    run.Start(text.toStdString(), name, params);
    QCoreApplication::exec();
    return status;
}

}  // namespace vantiro
