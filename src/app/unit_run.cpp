/*
 * Runs one procedure on a session of its own and reports it on the console. The constructor builds
 * the session and the run and connects the run's signals; Start then opens the session and
 * launches the procedure. Steps and printed texts reach stdout as their signals come, and the
 * run's finished signal leads to OnFinished, which prints the result, files the run and emits
 * finished.
 */
#include "app/unit_run.h"

#include <QFile>
#include <QFileInfo>
#include <cstdio>

#include "platform/app_dir.h"

namespace vantiro {
namespace {

// One decimal, so 2500 ms gives "2.5".
QString Seconds(StepClock::Time time) {
    return QString::number(std::chrono::duration<double>(time).count(), 'f', 1);
}

}  // namespace

UnitRun::UnitRun(UnitSetup setup, const TransportFactory& ports, AuditTrail* trail, QObject* parent)
    : QObject(parent), setup_(std::move(setup)), trail_(trail) {
    if (setup_.demoChoices) demo_ = std::make_unique<DemoRun>(*setup_.demoChoices);
    // demo_ must be set by now: it decides both the settings folder and the ports.
    session_ = std::make_unique<PanelSession>(demo_ ? demo_->SettingsDir() : AppDir(),
                                              demo_ ? demo_->Ports() : ports);
    if (demo_) session_->MarkAsDemo(DemoRun::Note());
    if (setup_.traceFile) session_->StartTrace(QFile::decodeName(setup_.traceFile->c_str()));
    run_ = std::make_unique<ProcedureRun>(*session_);
    connect(run_.get(), &ProcedureRun::stepStarted, this, [this](const StepRecord& step) {
        // The call goes in last, so a "%1" within its text is not taken for a place to fill.
        Print(QStringLiteral("[%1 s] step %2, line %3: %4")
                  .arg(Seconds(run_->Elapsed()), 6)
                  .arg(step.number)
                  .arg(step.line)
                  .arg(step.call));
    });
    connect(run_.get(), &ProcedureRun::printed, this,
            [this](const QString& text) { Print(QStringLiteral("  ") + text); });
    connect(run_.get(), &ProcedureRun::finished, this, &UnitRun::OnFinished);
}

UnitRun::~UnitRun() = default;

QString UnitRun::PortName() const {
    return QStringLiteral("COM%1").arg(session_->Link().ActiveSettings().port);
}

// Flushed line by line, so a reader on a pipe sees each step as it starts.
void UnitRun::Print(const QString& line) const {
    std::fputs((setup_.linePrefix + line + QLatin1Char('\n')).toLocal8Bit().constData(), stdout);
    std::fflush(stdout);
}

void UnitRun::Start() {
    started_ = QDateTime::currentDateTime();
    // Port 0 is passed on as no port. The session starts before PortName is read below, so the
    // line names the port then active.
    session_->Start(setup_.port ? std::optional(setup_.port) : std::nullopt);
    Print(QStringLiteral("running %1 on %2%3")
              .arg(setup_.procedureFile, PortName(),
                   demo_ ? QStringLiteral(" (demo: simulated instrument)") : QString()));
    run_->Start(setup_.procedureText.toStdString(),
                QFileInfo(setup_.procedureFile).fileName().toStdString(), setup_.params);
}

void UnitRun::Stop() {
    run_->Stop();
}

void UnitRun::OnFinished(const RunResult& result) {
    Print(ResultLine(result));
    for (const auto& [noted, value] : result.notes)
        Print(QStringLiteral("noted %1 = %2").arg(noted, value));

    const RunContext context = RunContextOf(*session_, started_, setup_.procedureFile,
                                            setup_.procedureText, setup_.params);
    filed_ = FileRun(context, result, setup_.reportPath, trail_);
    if (!filed_.reports.json.isEmpty())
        Print(QStringLiteral("report %1 and %2").arg(filed_.reports.json, filed_.reports.html));
    for (const QString& problem : filed_.problems)
        std::fputs((QStringLiteral("vantiro: ") + setup_.linePrefix + problem + QLatin1Char('\n'))
                       .toLocal8Bit()
                       .constData(),
                   stderr);
    // Set after filed_ and before the signal, so whoever hears it finds Finished() true and
    // Filing() filled.
    finished_ = true;
    emit finished();
}

}  // namespace vantiro
