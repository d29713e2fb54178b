/*
 * Turns a listing of ports into SerialPort records ordered by COM number: ComNumber reads each
 * name, those it gives 0 for are dropped, and the rest are sorted as numbers, so COM10 follows
 * COM9.
 */
#include <algorithm>
#include <cctype>

#include "platform/serial_ports.h"

namespace vantiro {
namespace {

// n for "COMn" (in any case, as the registry may give it), 0 for anything else.
int ComNumber(const std::string& name) {
    // Three letters and one to three digits, so the number never exceeds 999.
    if (name.size() < 4 || name.size() > 6) return 0;
    for (size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return 0;
    int number = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return 0;
        number = number * 10 + (name[i] - '0');
    }
    return number;
}

}  // namespace

std::vector<SerialPort> ComPortsOf(const std::vector<ListedPort>& listed) {
    std::vector<std::pair<int, SerialPort>> numbered;
    for (const ListedPort& port : listed) {
        const int number = ComNumber(port.portName);
        if (number <= 0) continue;
        // Windows opens COM10 and above only with the device prefix, so every port gets it.
        const std::string path = "\\\\.\\COM" + std::to_string(number);
        numbered.push_back({number, {path, path, port.friendlyName}});
    }
    // Stable, so entries with the same number keep the listing's order.
    std::stable_sort(numbered.begin(), numbered.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<SerialPort> ports;
    for (auto& [number, port] : numbered) ports.push_back(std::move(port));
    return ports;
}

}  // namespace vantiro
