#pragma once

#include <QTemporaryDir>
#include <chrono>
#include <memory>
#include <string>

#include "demo/simulated_port.h"
#include "procedure/procedure_run.h"
#include "session/panel_session.h"
#include "sim/options.h"
#include "virtual_loop.h"

namespace vantiro {
// The procedure's waits on the test's clock.
class LoopStepClock : public StepClock {
public:
    explicit LoopStepClock(VirtualLoop& loop) : loop_(loop) {}
    Time Now() const override { return loop_.Now(); }
    void CallAt(Time at, std::function<void()> call) override {
        loop_.At(std::max(at, loop_.Now()), std::move(call));
    }

private:
    VirtualLoop& loop_;
};

// A session on the demo's simulated instrument, both on a clock the test
// moves, and a procedure run on it.
struct ProcedureBench {
    explicit ProcedureBench(sim::Options instrument = {},
                            ProcedureRun::Limits limits = ProcedureRun::Limits{})
        : session(
              dir.path().toStdString(),
              [this, instrument](const std::string&) {
                  auto port = std::make_unique<SimulatedPort>(
                      instrument,
                      [this] {
                          return std::chrono::duration<double, std::milli>(loop.Now()).count();
                      },
                      7);
                  simulated = port.get();
                  return port;
              },
              loop, PanelSession::Waking::whenDue),
          clock(loop),
          run(session, clock, limits) {
        session.Start();
    }

    // Runs the procedure to its end, at most for `limit` of the clock.
    const RunResult& Run(const std::string& text, const ProcedureParams& params = {},
                         std::chrono::seconds limit = std::chrono::seconds(600)) {
        run.Start(text, "test.lua", params);
        return Finish(limit);
    }
    const RunResult& Finish(std::chrono::seconds limit = std::chrono::seconds(600)) {
        const auto end = loop.Now() + limit;
        while (run.Running() && loop.Now() < end)
            loop.RunUntil(loop.Now() + std::chrono::milliseconds(100));
        return run.Result();
    }

    VirtualLoop loop;
    QTemporaryDir dir;
    SimulatedPort* simulated = nullptr;
    PanelSession session;
    LoopStepClock clock;
    ProcedureRun run;
};

}  // namespace vantiro
