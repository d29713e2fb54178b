/*
 * Carries out a run without a window. The params file and the procedure file are read and
 * PlanUnits settles which units take part before the first UnitRun is built, so a bad option or an
 * unreadable file ends the call early with status 2. After that each planned unit gets a UnitRun,
 * and all of them work side by side in one Qt event loop. The loop ends once the last unit has
 * finished, and the results are then turned into messages and an exit status.
 */
#include "app/headless_run.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/run_plan.h"
#include "app/unit_run.h"
#include "panel/termination_signals.h"
#include "procedure/audit_trail.h"
#include "serial/com_port_transport.h"
#include "serial/native_serial_transport.h"
#include "serial/network_transport.h"

namespace vantiro {
namespace {

constexpr int kPassed = 0;
constexpr int kFailed = 1;
constexpr int kCouldNotRun = 2;

// Hands back the status so that a caller can report the reason and leave in one statement.
int CouldNotRun(const std::string& why) {
    std::fprintf(stderr, "vantiro: could not run: %s\n", why.c_str());
    return kCouldNotRun;
}

// Pads each port name to six columns, the width of "unit" and its two spaces in the heading, so
// that the results line up. The notes use the two-argument form of arg, which fills both places in
// one pass: a "%1" inside a name or value stays as it is.
void PrintTable(const std::vector<std::unique_ptr<UnitRun>>& units) {
    std::string text = "\nunit  result\n";
    for (const auto& unit : units) {
        QString line = unit->PortName().leftJustified(6) + ResultLine(unit->Result());
        for (const auto& [name, value] : unit->Result().notes)
            line += QStringLiteral("; %1 = %2").arg(name, value);
        text += line.toLocal8Bit().toStdString() + "\n";
    }
    std::fputs(text.c_str(), stdout);
}

}  // namespace

// Needs commandLine.run to hold a value; main calls this only when it does.
int RunHeadless(const CommandLine& commandLine, char* program) {
    // Qt sees the program's name only, as the window's start does.
    int qtArgc = 1;
    // QCoreApplication keeps referring to qtArgc and qtArgv, so both are declared before it and
    // outlive it.
    char* qtArgv[] = {program, nullptr};
    QCoreApplication app(qtArgc, qtArgv);

    // Stays unset when no params file was given, which PlanUnits tells apart from a file that is
    // empty.
    std::optional<QByteArray> paramsFile;
    std::string paramsName;
    if (commandLine.paramsFile) {
        const QString paramsPath = QFile::decodeName(commandLine.paramsFile->c_str());
        QFile file(paramsPath);
        if (!file.open(QIODevice::ReadOnly))
            return CouldNotRun(QStringLiteral("%1: %2")
                                   .arg(paramsPath, file.errorString())
                                   .toLocal8Bit()
                                   .toStdString());
        paramsFile = file.readAll();
        paramsName = paramsPath.toLocal8Bit().toStdString();
    }
    std::string planError;
    const auto planned =
        PlanUnits(commandLine.ports, commandLine.sets, paramsFile, paramsName, &planError);
    if (!planned) return CouldNotRun(planError);

    const QString path = QFile::decodeName(commandLine.run->c_str());
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return CouldNotRun(path.toLocal8Bit().toStdString() + ": " +
                           file.errorString().toLocal8Bit().toStdString());
    const QByteArray text = file.readAll();

    const bool batch = planned->size() > 1;
    // An empty path is left alone below, since a slash added to it would name the root folder.
    QString reportPath =
        commandLine.reportPath ? QFile::decodeName(commandLine.reportPath->c_str()) : QString();
    // A batch's reports are a unit's each, named in the folder given.
    if (batch && !reportPath.isEmpty() && !reportPath.endsWith(QLatin1Char('/')))
        reportPath += QLatin1Char('/');
    // The units share this one trail by pointer, so it is declared before them and destroyed after
    // them.
    AuditTrail trail(AuditTrail::DefaultPath());

    const TransportFactory transports = [](const std::string& portDir) {
        return std::make_unique<ComPortTransport>(portDir,
                                                  std::make_unique<NativeSerialTransport>(portDir),
                                                  std::make_unique<NetworkTransport>());
    };
    std::vector<std::unique_ptr<UnitRun>> units;
    for (const PlannedUnit& plan : *planned) {
        UnitSetup setup;
        setup.port = plan.port;
        setup.params = plan.params;
        setup.procedureFile = path;
        setup.procedureText = text;
        setup.reportPath = reportPath;
        setup.linePrefix = batch ? QStringLiteral("COM%1  ").arg(plan.port) : QString();
        setup.demoChoices = commandLine.demo;
        // One trace file cannot take several lines' bytes apart.
        if (!batch) setup.traceFile = commandLine.traceFile;
        units.push_back(std::make_unique<UnitRun>(std::move(setup), transports, &trail));
    }
    if (batch && commandLine.traceFile)
        std::fputs("vantiro: --trace is left out of a run on several ports\n", stderr);

    const auto allFinished = [&] {
        return std::all_of(units.begin(), units.end(),
                           [](const auto& unit) { return unit->Finished(); });
    };
    // Whichever unit ends last finds all the others finished and closes the loop. The 0 given to
    // exit is not the program's status, which is worked out from the results below.
    for (const auto& unit : units)
        QObject::connect(unit.get(), &UnitRun::finished, [&] {
            if (allFinished()) QCoreApplication::exit(0);
        });
#ifndef _WIN32
    // A termination request does not leave the loop itself: it asks every unit to stop, and the
    // loop still ends through their finished signals, so the results are reported as usual.
    TerminationSignals terminationSignals;
    QObject::connect(&terminationSignals, &TerminationSignals::terminationRequested, [&] {
        for (const auto& unit : units) unit->Stop();
    });
#endif
    for (const auto& unit : units) unit->Start();
    QCoreApplication::exec();

    if (batch) PrintTable(units);
    // 0 only when every unit passed; 2 when none could run at all.
    bool allPassed = true, noneRan = true;
    for (const auto& unit : units) {
        const RunOutcome outcome = unit->Result().outcome;
        allPassed = allPassed && outcome == RunOutcome::passed;
        noneRan = noneRan && outcome == RunOutcome::couldNotRun;
        if (outcome == RunOutcome::couldNotRun)
            std::fprintf(
                stderr, "vantiro: %scould not run %s: %s\n",
                batch ? (unit->PortName() + QStringLiteral(": ")).toLocal8Bit().constData() : "",
                QFileInfo(path).fileName().toLocal8Bit().constData(),
                unit->Result().message.toLocal8Bit().constData());
    }
    // One unit passed and one that could not run give 1: not all passed, yet not all were kept
    // from running. PlanUnits returns at least one unit, so an empty list never counts as passed.
    return allPassed ? kPassed : noneRan ? kCouldNotRun : kFailed;
}

}  // namespace vantiro
