#pragma once

#include <QByteArray>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "procedure/procedure_run.h"

namespace vantiro {
// One unit a headless run goes to, and the params its run gets.
struct PlannedUnit {
    uint32_t port = 0;  // n of COMn; 0: the port the settings hold
    ProcedureParams params;
};

// The units from the command line: the --port ports (none: the stored
// port), each given the --set values, and from a params file either
//  - a CSV table of units: without --port its units are the run's, with it
//    every port needs its row and every row its port, so no unit runs with
//    another's values or is left out without a word; a row's values stand
//    over --set's of the same name; or
//  - a run report (JSON): the values it noted, for every unit, under
//    --set's: one unit's read-back set up on the next.
// Nothing, with error saying why, when they do not fit together.
std::optional<std::vector<PlannedUnit>> PlanUnits(const std::vector<std::string>& ports,
                                                  const std::vector<std::string>& sets,
                                                  const std::optional<QByteArray>& paramsFile,
                                                  const std::string& paramsName,
                                                  std::string* error);

}  // namespace vantiro
