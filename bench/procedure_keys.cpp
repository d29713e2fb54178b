// Keys per second of a 30-key procedure (MENU, 28 times DOWN, MENU, each
// pressed on its own, so each waits for the one before it to be sent):
//   - as the link's rules allow: the same procedure on a clock that jumps
//     from one due instant to the next, against the simulator's instrument
//     in memory at 2400 baud, so that only the link's ticks, its wait for a
//     quiet line and the line's byte times count;
//   - against the demo's instrument, in real time;
//   - through vantiro-sim on a pseudo-terminal at 2400 and 9600 baud.
// Usage: procedure_keys [PATH_TO_VANTIRO_SIM]
#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <optional>

#include "demo/simulated_port.h"
#include "procedure/event_loop_step_clock.h"
#include "procedure/procedure_run.h"
#include "serial/com_port_transport.h"
#include "serial/native_serial_transport.h"
#include "serial/network_transport.h"
#include "session/drive_clock.h"
#include "session/panel_session.h"

using namespace vantiro;
using Time = DriveClock::Time;

namespace {

const char kProcedure[] = R"lua(
wait_for{row1 = pattern"^PV"}
press("MENU")
for i = 1, 28 do press("DOWN") end
press("MENU")
wait_for{row1 = pattern"^PV"}
)lua";

// A clock that jumps to the next thing due: the drive's alarm or a step's call.
class JumpingClock : public DriveClock, public StepClock {
public:
    using Time = ::Time;
    Time Now() const override { return now_; }
    void SetAlarm(Time at) override { alarm_ = at; }
    void ClearAlarm() override { alarm_.reset(); }
    void CallAt(Time at, std::function<void()> call) override {
        calls_.emplace(std::make_pair(std::max(at, now_), serial_++), std::move(call));
    }
    bool Step() {
        const Time call = calls_.empty() ? Time::max() : calls_.begin()->first.first;
        const Time alarm = alarm_.value_or(Time::max());
        if (call == Time::max() && alarm == Time::max()) return false;
        if (call <= alarm) {
            now_ = std::max(now_, call);
            auto run = std::move(calls_.begin()->second);
            calls_.erase(calls_.begin());
            run();
        } else {
            now_ = std::max(now_, alarm);
            alarm_.reset();
            Ring();
        }
        return true;
    }

private:
    Time now_{};
    std::optional<Time> alarm_;
    std::multimap<std::pair<Time, long>, std::function<void()>> calls_;
    long serial_ = 0;
};

// Seconds from the first key's step to the last key's end.
double KeySeconds(const RunResult& result) {
    StepClock::Time first{}, last{};
    bool any = false;
    for (const StepRecord& step : result.steps) {
        if (step.keys.isEmpty()) continue;
        if (!any) first = step.started;
        any = true;
        last = step.ended;
    }
    return std::chrono::duration<double>(last - first).count();
}

void Print(const char* what, const RunResult& result) {
    if (result.outcome != RunOutcome::passed) {
        std::printf("%-44s %s\n", what, ResultLine(result).toLocal8Bit().constData());
        return;
    }
    const double seconds = KeySeconds(result);
    std::printf("%-44s %5.2f keys/s  (30 keys in %.2f s, %.0f ms a key)\n", what, 30 / seconds,
                seconds, seconds / 30 * 1000);
}

void AsTheRulesAllow() {
    QTemporaryDir dir;
    JumpingClock clock;
    sim::Options instrument;
    instrument.baud = 2400;
    PanelSession session(
        dir.path().toStdString(),
        [&clock, instrument](const std::string&) {
            return std::make_unique<SimulatedPort>(
                instrument,
                [&clock] { return std::chrono::duration<double, std::milli>(clock.Now()).count(); },
                1);
        },
        clock, PanelSession::Waking::whenDue);
    session.Start();
    ProcedureRun run(session, clock, ProcedureRun::Limits{});
    run.Start(kProcedure, "bench.lua", {});
    while (run.Running() && clock.Step()) QCoreApplication::sendPostedEvents();
    Print("the link's rules (2400 baud, no wall clock)", run.Result());
}

RunResult RealTime(PanelSession& session) {
    session.Start();
    ProcedureRun run(session);
    RunResult result;
    QObject::connect(&run, &ProcedureRun::finished, [&result](const RunResult& finished) {
        result = finished;
        QCoreApplication::quit();
    });
    run.Start(kProcedure, "bench.lua", {});
    QCoreApplication::exec();
    return result;
}

void AgainstTheDemo() {
    QTemporaryDir dir;
    sim::Options instrument;
    instrument.baud = 2400;
    PanelSession session(dir.path().toStdString(), [instrument](const std::string&) {
        return std::make_unique<SimulatedPort>(instrument);
    });
    Print("the demo's instrument (2400 baud)", RealTime(session));
}

void ThroughThePty(const QString& simulator, int baud) {
    QTemporaryDir dir;
    QProcess sim;
    sim.start(simulator, {"--baud", QString::number(baud), "--link", dir.filePath("COM1")});
    if (!sim.waitForReadyRead(10000)) {
        std::printf("vantiro-sim did not start\n");
        return;
    }
    PanelSession session(dir.path().toStdString(), [](const std::string& portDir) {
        return std::make_unique<ComPortTransport>(portDir,
                                                  std::make_unique<NativeSerialTransport>(portDir),
                                                  std::make_unique<NetworkTransport>());
    });
    const RunResult result = RealTime(session);
    const QByteArray what =
        QStringLiteral("vantiro-sim on a pseudo-terminal (%1 baud)").arg(baud).toLatin1();
    Print(what.constData(), result);
    sim.terminate();
    sim.waitForFinished(5000);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AsTheRulesAllow();
    AgainstTheDemo();
    const QString simulator = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                       : QCoreApplication::applicationDirPath() + "/../vantiro-sim";
    for (const int baud : {2400, 9600}) ThroughThePty(simulator, baud);
    return 0;
}
