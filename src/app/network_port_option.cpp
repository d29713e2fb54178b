/*
 * Splits a COMn=ADDRESS value and sets or clears that port's network entry. Every failure leaves
 * through Refuse, which adds the reason to errors and gives status 1, so out is written only after
 * the entry was changed.
 */
#include "app/network_port_option.h"

#include <optional>

#include "app/list_ports.h"
#include "platform/port_entry.h"

namespace vantiro {
namespace {

// "COM3" or "3", 1 to 8.
int PortNumber(std::string_view name) {
    // "COM3" is cut to "3" and gives 3. "COM12" leaves two characters and gives 0, the mark for no
    // valid port.
    if (name.size() > 3 && (name.substr(0, 3) == "COM" || name.substr(0, 3) == "com"))
        name.remove_prefix(3);
    return name.size() == 1 && name[0] >= '1' && name[0] <= '8' ? name[0] - '0' : 0;
}

int Refuse(std::string& errors, const std::string& why) {
    errors += "vantiro: --network-port: " + why + "\n";
    return 1;
}

}  // namespace

int SetNetworkPort(std::string_view value, const std::string& appDir, std::string& out,
                   std::string& errors, const DeviceRoots& roots) {
    const size_t equals = value.find('=');
    // Without an equals sign the whole value is taken as the name here, and the test below refuses
    // it.
    const int port = PortNumber(value.substr(0, equals));
    if (equals == std::string_view::npos || port == 0)
        return Refuse(errors, "\"" + std::string(value) +
                                  "\" is not COMn=ADDRESS, with n from 1 to 8 (COMn= alone "
                                  "makes port n a serial port again)");
    const std::string_view text = value.substr(equals + 1);
    std::string problem;
    // An empty problem after these branches means success.
    if (text.empty()) {
        problem = ClearNetworkEntry(port, appDir);
    } else if (const std::optional<NetworkAddress> address = ParseNetworkAddress(text, &problem)) {
        problem = SetNetworkEntry(port, appDir, *address);
    } else {
        problem = "\"" + std::string(text) + "\" is no network address: " + problem;
    }
    if (!problem.empty()) return Refuse(errors, problem);
    out += PortLine(port, appDir, roots);
    return 0;
}

}  // namespace vantiro
