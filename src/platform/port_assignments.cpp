/*
 * Numbers serial ports and freezes the numbering once a port that is present has been opened.
 * PortNumbered answers from held_ first and counts the remaining ports around it; Opened asks it
 * for each free number and stores the answers, so what was numbered before the opening stays as it
 * was.
 */
#include "platform/port_assignments.h"

#include <algorithm>
#include <iterator>
#include <string>

namespace vantiro {
namespace {

// The lambda keeps a reference to path, so that string must outlive the predicate.
auto Named(const std::string& path) {
    return [&path](const SerialPort& port) { return port.path == path; };
}

}  // namespace

void PortAssignments::Opened(const SerialPort& port, const std::vector<SerialPort>& present) {
    if (std::none_of(present.begin(), present.end(), Named(port.path))) return;
    // Every port present is numbered at or below the highest number held
    // plus their count.
    const int last = (held_.empty() ? 0 : held_.rbegin()->first) + static_cast<int>(present.size());
    // held_ stays unchanged until the merge, so every number is worked out from the same state.
    std::map<int, SerialPort> counted;
    for (int portNo = 1; portNo <= last; ++portNo)
        if (!held_.count(portNo))
            if (auto numbered = PortNumbered(portNo, present)) counted.emplace(portNo, *numbered);
    held_.merge(counted);
}

std::optional<SerialPort> PortAssignments::PortNumbered(
    int portNo, const std::vector<SerialPort>& present) const {
    if (const auto held = held_.find(portNo); held != held_.end()) {
        const auto now = std::find_if(present.begin(), present.end(), Named(held->second.path));
        if (now != present.end()) return *now;
        return SerialPort{held->second.path, "", held->second.description};
    }
    if (portNo < 1) return std::nullopt;
    const auto heldElsewhere = [this](const SerialPort& port) {
        return std::any_of(held_.begin(), held_.end(),
                           [&](const auto& numbered) { return numbered.second.path == port.path; });
    };
    // The place among the free numbers, from 0: with only 2 held, port 3 gives 2 - 1 = 1, the
    // second present port that no number holds.
    auto rank = static_cast<size_t>(portNo - 1) -
                static_cast<size_t>(std::distance(held_.lower_bound(1), held_.lower_bound(portNo)));
    for (const SerialPort& port : present) {
        if (heldElsewhere(port)) continue;
        if (rank-- == 0) return port;
    }
    return std::nullopt;
}

PortAssignments& ThisRunsAssignments() {
    static PortAssignments assignments;
    return assignments;
}

}  // namespace vantiro
