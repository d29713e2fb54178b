#pragma once

#include <string>

namespace vantiro {
// The line the running copy leaves in the one-copy guard, saying which copy
// it is: "process 1234, the demo, on display :0".
std::string RunningCopyRecord(long long pid, bool demo, const std::string& display);

// What a refused copy says on standard error, ending in a newline: which copy
// runs, from the record it left ("" when there is none), and what to do.
std::string SecondCopyLine(const std::string& record);

}  // namespace vantiro
