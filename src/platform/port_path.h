#pragma once

#include <string>
#include <vector>

#include "platform/port_assignments.h"
#include "platform/serial_ports.h"

namespace vantiro {
// What port n (COMn) opens on this platform.
//
// On Linux an entry named "COMn" in appDir (a symlink to /dev/ttyUSB0, say,
// or a device node) wins. Otherwise COMn is the port that assignments keep
// for n, present or away, or the n-th of the ports present counted around
// those kept (SerialPortsPresent); a number past them gives /dev/ttyS(n-1),
// which fails to open as a port of that number should (with no device
// behind it when it is the system's console). On Windows, \\.\COMn:
// the system keeps its numbers itself.
SerialPort PortFor(int portNo, const std::string& appDir, const std::vector<SerialPort>& present,
                   const PortAssignments& assignments = ThisRunsAssignments());

// The name of port n's entry in a folder, which points it at a port on the
// network (or, on Linux, at a device): "COMn" on Linux, the name of the links
// made there by hand; "COMn-network.txt" on Windows, where a file name whose
// part before the first dot is COM1 to COM9 ("COM3", "COM3.txt") is that
// serial device, whatever the folder.
std::string PortEntryName(int portNo);

// The name to open for port n, looked up in AppDir() and on this machine...
std::string PortDevicePath(int portNo);
// ... in appDir and on this machine ...
std::string PortDevicePath(int portNo, const std::string& appDir);
// ... or in appDir and the views of a machine under roots.
std::string PortDevicePath(int portNo, const std::string& appDir, const DeviceRoots& roots);

// The device a port's name leads to, through all its links, so that every
// name of one device shares one lock; for a link to an adapter that is
// unplugged now, the name the link gives, which is what the user knows it
// by; the name itself when it is no link.
std::string DeviceBehind(const std::string& path);

// One line for people: the device, what it is and, when another name leads to
// it, the name opened. "/dev/ttyUSB0 - FT232R USB UART (opened as
// /dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0)"; for an
// adapter kept for its number while it is away, its name, what it is and
// "(not present)".
std::string PortSummary(const SerialPort& port);

}  // namespace vantiro
