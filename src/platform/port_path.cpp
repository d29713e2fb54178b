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
    // Nothing is behind the name of an adapter kept for its number while it is away.
    const bool away = port.device.empty();
    std::string line = away ? port.path : port.device;
    if (!port.description.empty()) line += " - " + port.description;
    if (away) {
        line += " (not present)";
    } else if (port.path != port.device) {
        line += " (opened as " + port.path + ")";
    }
    return line;
}

}  // namespace vantiro
