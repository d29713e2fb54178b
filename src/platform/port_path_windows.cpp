#include "platform/port_path.h"

namespace vantiro {
std::string PortEntryName(int portNo) {
    return "COM" + std::to_string(portNo) + "-network.txt";
}

// Described as the system lists it among the ports present, if it does.
SerialPort PortFor(int portNo, const std::string&, const std::vector<SerialPort>& present,
                   const PortAssignments&) {
    const std::string name = "\\\\.\\COM" + std::to_string(portNo);
    for (const SerialPort& port : present)
        if (port.path == name) return port;
    return {name, name, std::string()};
}

std::string PortDevicePath(int portNo, const std::string& appDir, const DeviceRoots&) {
    return PortFor(portNo, appDir, {}).path;
}

std::string DeviceBehind(const std::string& path) {
    return path;
}

}  // namespace vantiro
