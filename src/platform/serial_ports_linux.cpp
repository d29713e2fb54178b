// The ports are read from sysfs and from the links udev keeps under
// /dev/serial/by-id, and the consoles from /proc/consoles, never by opening a
// device: opening one may reset an instrument or block on a modem line.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/serial_ports.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;

// The first line of a sysfs attribute; "" when there is none.
std::string ReadAttribute(const fs::path& file) {
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    while (!line.empty() && std::isspace(static_cast<unsigned char>(line.back()))) line.pop_back();
    return line;
}

// n for a name "ttySn", -1 for any other name.
int UartNumber(const std::string& name) {
    if (name.size() < 5 || name.compare(0, 4, "ttyS") != 0) return -1;
    if (!std::all_of(name.begin() + 4, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return -1;
    return std::atoi(name.c_str() + 4);
}

// Every PC lists ttyS0 to ttyS3 (or up to ttyS31) whether or not a UART is
// there; the 8250 driver keeps those phantoms with the legacy I/O addresses
// filled in, so an address proves nothing. What tells is the UART type that
// the driver found when it probed the port: 0 (PORT_UNKNOWN) for a phantom.
// A driver that exposes no type counts its ports as real.
bool UartHasHardware(const fs::path& ttyClassDir) {
    std::error_code error;
    if (!fs::exists(ttyClassDir / "device" / "driver", error)) return false;
    const fs::path type = ttyClassDir / "type";
    if (!fs::exists(type, error)) return true;
    const std::string value = ReadAttribute(type);
    return !value.empty() && std::strtol(value.c_str(), nullptr, 10) != 0;
}

std::vector<SerialPort> BuiltInUarts(const DeviceRoots& roots) {
    std::vector<std::pair<int, SerialPort>> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(fs::path(roots.sys) / "class" / "tty", error)) {
        const std::string name = entry.path().filename().string();
        const int number = UartNumber(name);
        if (number < 0 || !UartHasHardware(entry.path())) continue;
        const std::string node = (fs::path(roots.dev) / name).string();
        found.push_back({number, {node, node, "Built-in serial port"}});
    }
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SerialPort> ports;
    ports.reserve(found.size());
    for (auto& [number, port] : found) ports.push_back(std::move(port));
    return ports;
}

// The adapter's own name from the USB device above the tty: its product
// string, with the interface's name when a device has several (a dual
// adapter names each half). Stops at the USB device, so that a product-less
// adapter never borrows the name of the hub or host controller above it.
std::string UsbDescription(const DeviceRoots& roots, const std::string& nodeName) {
    std::error_code error;
    fs::path dir =
        fs::canonical(fs::path(roots.sys) / "class" / "tty" / nodeName / "device", error);
    if (error) return std::string();
    std::string interface;
    for (int up = 0; up < 4 && dir.has_relative_path(); ++up, dir = dir.parent_path()) {
        if (interface.empty()) interface = ReadAttribute(dir / "interface");
        if (!fs::exists(dir / "idVendor", error)) continue;
        std::string product = ReadAttribute(dir / "product");
        if (product.empty()) return interface;
        if (interface.empty() || interface == product) return product;
        return product + " - " + interface;
    }
    return interface;
}

// udev's name for an adapter is "usb-" + vendor_model_serial + "-if00" (and
// "-port0" for some drivers), spaces made underscores. When sysfs says
// nothing, that middle part is the best description there is.
std::string ByIdDescription(const std::string& byIdName) {
    std::string middle = byIdName;
    if (const size_t dash = middle.find('-'); dash != std::string::npos) middle.erase(0, dash + 1);
    if (const size_t suffix = middle.rfind("-if"); suffix != std::string::npos)
        middle.erase(suffix);
    std::replace(middle.begin(), middle.end(), '_', ' ');
    return middle.empty() ? byIdName : middle;
}

std::vector<SerialPort> Adapters(const DeviceRoots& roots,
                                 const std::vector<SerialPort>& alreadyListed) {
    std::vector<std::string> names;
    std::error_code error;
    const fs::path byId = fs::path(roots.dev) / "serial" / "by-id";
    for (const auto& entry : fs::directory_iterator(byId, error))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());

    std::vector<SerialPort> ports;
    for (const std::string& name : names) {
        const fs::path link = byId / name;
        // A link left behind by an adapter that is gone leads nowhere.
        const fs::path node = fs::canonical(link, error);
        if (error) continue;
        const auto same = [&](const SerialPort& p) { return p.device == node.string(); };
        if (std::any_of(alreadyListed.begin(), alreadyListed.end(), same) ||
            std::any_of(ports.begin(), ports.end(), same))
            continue;
        std::string description = UsbDescription(roots, node.filename().string());
        if (description.empty()) description = ByIdDescription(name);
        // The by-id name is opened, not the node: it leads to the same adapter
        // should the node's number change when it is plugged in again.
        ports.push_back({link.string(), node.string(), description});
    }
    return ports;
}

// Every port present, consoles among them.
std::vector<SerialPort> AllPorts(const DeviceRoots& roots) {
    std::vector<SerialPort> ports = BuiltInUarts(roots);
    std::vector<SerialPort> adapters = Adapters(roots, ports);
    ports.insert(ports.end(), adapters.begin(), adapters.end());
    return ports;
}

// Each line of proc/consoles begins with a console's device name:
// "ttyS0                -W- (EC p a)    4:64".
std::vector<std::string> ConsoleNames(const DeviceRoots& roots) {
    std::vector<std::string> names;
    std::ifstream in(fs::path(roots.proc) / "consoles");
    for (std::string line; std::getline(in, line);)
        if (const size_t end = line.find_first_of(" \t"); end != 0 && !line.empty())
            names.push_back(line.substr(0, end));
    return names;
}

bool IsConsolePort(const SerialPort& port, const std::vector<std::string>& consoles) {
    const std::string node = fs::path(port.device).filename().string();
    return std::find(consoles.begin(), consoles.end(), node) != consoles.end();
}

}  // namespace

std::vector<SerialPort> SerialPortsPresent(const DeviceRoots& roots) {
    std::vector<SerialPort> ports = AllPorts(roots);
    const std::vector<std::string> consoles = ConsoleNames(roots);
    std::erase_if(ports, [&](const SerialPort& port) { return IsConsolePort(port, consoles); });
    return ports;
}

std::vector<SerialPort> ConsolesLeftOut(const DeviceRoots& roots) {
    std::vector<SerialPort> ports = AllPorts(roots);
    const std::vector<std::string> consoles = ConsoleNames(roots);
    std::erase_if(ports, [&](const SerialPort& port) { return !IsConsolePort(port, consoles); });
    return ports;
}

bool IsConsole(const std::string& nodeName, const DeviceRoots& roots) {
    const std::vector<std::string> consoles = ConsoleNames(roots);
    return std::find(consoles.begin(), consoles.end(), nodeName) != consoles.end();
}

}  // namespace vantiro
