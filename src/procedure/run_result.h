#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "procedure/step_clock.h"
#include "session/display_reading.h"

namespace vantiro {
// How a procedure's run ended.
enum class RunOutcome {
    running,
    passed,       // it ran to its end
    failed,       // a step failed, fail() was called, or Lua raised an error
    stopped,      // stopped by the user
    couldNotRun,  // it does not load, or no instrument was reached
};

// One step of a run: a call of press, type, wait_for, expect, read, sleep or
// fail, at the procedure's line, with the keys it sent and what the display
// showed when it ended.
struct StepRecord {
    int number = 0;  // from 1
    int line = 0;
    QString call;  // as the procedure gave it: "press MENU ENT", "wait_for row1 = \"UNIT\""
    QString keys;  // the legends sent, space-separated
    StepClock::Time started{};
    StepClock::Time ended{};
    bool done = false;
    bool passed = false;
    DisplayReading shown;
};

struct RunResult {
    RunOutcome outcome = RunOutcome::running;
    int line = 0;     // where it failed or was stopped; 0 when unknown
    QString message;  // why it failed, was stopped or could not run
    std::vector<std::pair<QString, QString>> notes;  // note(name, value), in order, latest value
    std::vector<StepRecord> steps;
    StepClock::Time started{};
    StepClock::Time ended{};
};

// "passed", "failed at line 12: ...", "stopped at line 4 (step 3)", "could not run: ..."
QString ResultLine(const RunResult& result);

}  // namespace vantiro
