#pragma once

#include <string>

#include "platform/serial_ports.h"

namespace vantiro {
// What COM1 to COM8 open, a line each, for --list-ports: the number, the
// device and what it is, and the name opened when another name leads to it
// ("COM2 /dev/ttyUSB0 - FT232R USB UART (opened as
// /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0)"), or the
// address of a port on the network ("COM3 rfc2217://10.0.0.5:4001 - Network
// port (set in ...)"). Only the machine's views are read, no port is opened:
// it needs no display and leaves a running copy and its ports alone. The
// system's consoles, which are never counted, follow, a line each.
std::string PortList(const std::string& appDir, const DeviceRoots& roots = {});

// The same line for port n alone.
std::string PortLine(int port, const std::string& appDir, const DeviceRoots& roots = {});

}  // namespace vantiro
