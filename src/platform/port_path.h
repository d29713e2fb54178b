#pragma once

#include <string>
#include <vector>

#include "platform/serial_ports.h"

namespace vantiro {
// What port n (COMn) opens on this platform.
//
// On Linux an entry named "COMn" in appDir (a symlink to /dev/ttyUSB0, say,
// or a device node) wins. Otherwise COMn is the n-th of the ports present
// (SerialPortsPresent); a number past them gives /dev/ttyS(n-1), which
// fails to open as a port of that number should. On Windows, \\.\COMn.
SerialPort PortFor(int portNo, const std::string& appDir, const std::vector<SerialPort>& present);

// The name to open for port n, looked up in AppDir() and on this machine...
std::string PortDevicePath(int portNo);
// ... in appDir and on this machine ...
std::string PortDevicePath(int portNo, const std::string& appDir);
// ... or in appDir and the views of a machine under roots.
std::string PortDevicePath(int portNo, const std::string& appDir, const DeviceRoots& roots);

// One line for people: the device, what it is and, when another name leads to
// it, the name opened. "/dev/ttyUSB0 - FT232R USB UART (opened as
// /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0)".
std::string PortSummary(const SerialPort& port);

}  // namespace vantiro
