#include "platform/port_path.h"

#include "platform/app_dir.h"

namespace vantiro {
std::string PortDevicePath(int portNo) {
    return PortDevicePath(portNo, AppDir());
}

std::string PortDevicePath(int portNo, const std::string& appDir) {
    return PortDevicePath(portNo, appDir, DeviceRoots{});
}

std::string PortSummary(const SerialPort& port) {
    std::string line = port.device;
    if (!port.description.empty()) line += " - " + port.description;
    if (port.path != port.device) line += " (opened as " + port.path + ")";
    return line;
}

}  // namespace vantiro
