/*
 * Puts a run's outcome into one line of text, naming the procedure's line only when it is above 0.
 */
#include "procedure/run_result.h"

namespace vantiro {

QString ResultLine(const RunResult& result) {
    const QString where =
        result.line > 0 ? QStringLiteral(" at line %1").arg(result.line) : QString();
    switch (result.outcome) {
        case RunOutcome::running: return QStringLiteral("running");
        case RunOutcome::passed: return QStringLiteral("passed");
        // Both texts go in by one arg call, so a "%1" inside the message stays as it is.
        case RunOutcome::failed: return QStringLiteral("failed%1: %2").arg(where, result.message);
        case RunOutcome::stopped: return QStringLiteral("stopped%1: %2").arg(where, result.message);
        case RunOutcome::couldNotRun:
            return QStringLiteral("could not run: %1").arg(result.message);
    }
    return {};
}

}  // namespace vantiro
