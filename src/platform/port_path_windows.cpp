#include "platform/port_path.h"

namespace vantiro {
std::string PortEntryName(int portNo) {
    return "COM" + std::to_string(portNo) + "-network.txt";
}

SerialPort PortFor(int portNo, const std::string&, const std::vector<SerialPort>&,
                   const PortAssignments&) {
    const std::string name = "\\\\.\\COM" + std::to_string(portNo);
    return {name, name, std::string()};
}

std::string PortDevicePath(int portNo, const std::string& appDir, const DeviceRoots&) {
    return PortFor(portNo, appDir, {}).path;
}

std::string DeviceBehind(const std::string& path) {
    return path;
}

}  // namespace vantiro
