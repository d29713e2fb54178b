#include <sys/stat.h>

#include "platform/executable_dir.h"
#include "platform/port_path.h"

namespace vantiro {
std::string PortDevicePath(int portNo, const std::string& executableDir) {
    const std::string beside = executableDir + "/COM" + std::to_string(portNo);
    struct stat info;
    if (lstat(beside.c_str(), &info) == 0) return beside;
    return "/dev/ttyS" + std::to_string(portNo - 1);
}

std::string PortDevicePath(int portNo) {
    return PortDevicePath(portNo, ExecutableDir());
}

}  // namespace vantiro
