#include "app/list_ports.h"

#include <vector>

#include "platform/port_entry.h"
#include "platform/port_path.h"

namespace vantiro {
namespace {

// A port on the network is named by its address and where that is set; a
// broken entry by what is wrong with it.
std::string Summary(int port, const std::string& appDir, const std::vector<SerialPort>& present) {
    const PortEntry entry = ReadPortEntry(port, appDir);
    if (entry.kind == PortEntry::Kind::network)
        return entry.address.Text() + " - Network port (set in " + entry.path + ")";
    if (entry.kind == PortEntry::Kind::malformed) return "cannot be opened: " + entry.problem;
    return PortSummary(PortFor(port, appDir, present));
}

}  // namespace

std::string PortList(const std::string& appDir, const DeviceRoots& roots) {
    const std::vector<SerialPort> present = SerialPortsPresent(roots);
    std::string lines;
    for (int port = 1; port <= 8; ++port)
        lines += "COM" + std::to_string(port) + " " + Summary(port, appDir, present) + "\n";
    return lines;
}

std::string PortLine(int port, const std::string& appDir, const DeviceRoots& roots) {
    return "COM" + std::to_string(port) + " " + Summary(port, appDir, SerialPortsPresent(roots)) +
           "\n";
}

}  // namespace vantiro
