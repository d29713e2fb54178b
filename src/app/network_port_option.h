#pragma once

#include <string>
#include <string_view>

#include "platform/serial_ports.h"

namespace vantiro {
// "--network-port COMn=ADDRESS": port n opens that port on the network from
// now on ("COM3=rfc2217://10.0.0.5:4001", "3=socket://[fe80::1]:7000");
// "COMn=" alone makes it a serial port again. The entry goes where the
// program looks for it (appDir). What port n opens then is appended to out,
// as --list-ports tells it; a value it does not take, or an entry it cannot
// change, is appended to errors instead. Returns the exit status: 0 when the
// entry is as asked, 1 when not.
int SetNetworkPort(std::string_view value, const std::string& appDir, std::string& out,
                   std::string& errors, const DeviceRoots& roots = {});

}  // namespace vantiro
