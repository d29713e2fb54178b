#pragma once

#include <string>

namespace vantiro {
// The device that port n (COMn) opens on this platform. On Linux an entry
// named "COMn" beside the executable (a symlink to /dev/ttyUSB0, say, or a
// device node) wins; otherwise /dev/ttyS(n-1). On Windows, \\.\COMn.
std::string PortDevicePath(int portNo);
std::string PortDevicePath(int portNo, const std::string& executableDir);

}  // namespace vantiro
