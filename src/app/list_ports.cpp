#include "app/list_ports.h"

#include <vector>

#include "platform/port_path.h"

namespace vantiro {
std::string PortList(const std::string& appDir, const DeviceRoots& roots) {
    const std::vector<SerialPort> present = SerialPortsPresent(roots);
    std::string lines;
    for (int port = 1; port <= 8; ++port)
        lines +=
            "COM" + std::to_string(port) + " " + PortSummary(PortFor(port, appDir, present)) + "\n";
    return lines;
}

}  // namespace vantiro
