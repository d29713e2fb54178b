/*
 * Builds the text that tells what the COM ports open. PortList looks up the serial ports present
 * once and describes all eight numbers against that same list, then adds the consoles left out;
 * PortLine makes a lookup of its own for a single number.
 */
#include "app/list_ports.h"

#include <vector>

#include "platform/port_entry.h"
#include "platform/port_path.h"

namespace vantiro {
std::string PortList(const std::string& appDir, const DeviceRoots& roots) {
    const std::vector<SerialPort> present = SerialPortsPresent(roots);
    std::string lines;
    for (int port = 1; port <= 8; ++port)
        lines += "COM" + std::to_string(port) + " " + PortDescription(port, appDir, present) + "\n";
    for (const SerialPort& console : ConsolesLeftOut(roots))
        lines += "Left out: " + PortSummary(console) +
                 ", the system's console (/proc/consoles); a COMn entry linked to it opens it\n";
    return lines;
}

std::string PortLine(int port, const std::string& appDir, const DeviceRoots& roots) {
    return "COM" + std::to_string(port) + " " +
           PortDescription(port, appDir, SerialPortsPresent(roots)) + "\n";
}

}  // namespace vantiro
