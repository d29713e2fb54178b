#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <utility>

#include "platform/port_entry.h"
#include "platform/port_path.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;

bool EntryExists(const std::string& entry) {
    struct stat info;
    return lstat(entry.c_str(), &info) == 0;
}

SerialPort Entry(const std::string& entry, const std::vector<SerialPort>& present) {
    const std::string device = DeviceBehind(entry);
    const auto same = std::find_if(present.begin(), present.end(),
                                   [&](const SerialPort& p) { return p.device == device; });
    return {entry, device, same != present.end() ? same->description : "Set up by hand"};
}

// Port n's old name, which fails to open as a port of that number should;
// nothing is behind it when it is the system's console, which is never
// opened unless an entry asks for it.
SerialPort Fallback(int portNo) {
    const std::string name = "ttyS" + std::to_string(portNo - 1);
    const std::string node = "/dev/" + name;
    if (IsConsole(name)) return {node, "", "System console, never opened"};
    return {node, node, "Not present"};
}

}  // namespace

std::string PortEntryName(int portNo) {
    return "COM" + std::to_string(portNo);
}

SerialPort PortFor(int portNo, const std::string& appDir, const std::vector<SerialPort>& present,
                   const PortAssignments& assignments) {
    const std::string entry = PortEntryPath(portNo, appDir);
    if (EntryExists(entry)) return Entry(entry, present);
    if (auto port = assignments.PortNumbered(portNo, present)) return *std::move(port);
    return Fallback(portNo);
}

std::string DeviceBehind(const std::string& path) {
    std::error_code error;
    const fs::path resolved = fs::canonical(path, error);
    if (!error) return resolved.string();
    const fs::path target = fs::read_symlink(path, error);
    if (error) return path;
    return (fs::path(path).parent_path() / target).lexically_normal().string();
}

std::string PortDevicePath(int portNo, const std::string& appDir, const DeviceRoots& roots) {
    // An entry needs no look at the machine: the ports are counted only
    // when it is missing.
    std::string entry = PortEntryPath(portNo, appDir);
    if (EntryExists(entry)) return entry;
    return PortFor(portNo, appDir, SerialPortsPresent(roots)).path;
}

}  // namespace vantiro
