#include "app/second_copy.h"

#include <cctype>

namespace vantiro {
namespace {

// The process number at the record's start, "" when it has none.
std::string ProcessOf(const std::string& record) {
    constexpr char kPrefix[] = "process ";
    if (record.rfind(kPrefix, 0) != 0) return {};
    std::string digits;
    for (size_t i = sizeof kPrefix - 1;
         i < record.size() && std::isdigit(static_cast<unsigned char>(record[i])); ++i)
        digits += record[i];
    return digits;
}

}  // namespace

std::string RunningCopyRecord(long long pid, bool demo, const std::string& display) {
    std::string record = "process " + std::to_string(pid);
    if (demo) record += ", the demo";
    if (!display.empty()) record += (demo ? ", on " : " on ") + display;
    return record;
}

// The guard is the user's across all their logins: the copy may run in
// another one, where this user sees no window of it.
std::string SecondCopyLine(const std::string& record) {
    if (record.empty())
        return "vantiro: another copy runs for this user, and only one may: close it, then start "
               "again\n";
    std::string line = "vantiro: another copy runs for this user (" + record +
                       "), and only one may: close its window";
    if (const std::string pid = ProcessOf(record); !pid.empty())
        line += " (or end it: kill " + pid + ")";
    return line + ", then start again\n";
}

}  // namespace vantiro
