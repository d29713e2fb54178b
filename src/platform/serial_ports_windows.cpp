#include "platform/serial_ports.h"

namespace vantiro {
// COMn is the system's own port n there; nothing is counted.
std::vector<SerialPort> SerialPortsPresent(const DeviceRoots&) {
    return {};
}

std::vector<SerialPort> ConsolesLeftOut(const DeviceRoots&) {
    return {};
}

bool IsConsole(const std::string&, const DeviceRoots&) {
    return false;
}

}  // namespace vantiro
