#include "platform/port_path.h"

namespace vantiro {
std::string PortDevicePath(int portNo, const std::string&) {
    return "\\\\.\\COM" + std::to_string(portNo);
}

std::string PortDevicePath(int portNo) {
    return PortDevicePath(portNo, std::string());
}

}  // namespace vantiro
