#pragma once

#include <string>
#include <vector>

namespace vantiro {
// A serial port as the program opens it.
struct SerialPort {
    std::string path;         // the name opened: /dev/ttyS0, a /dev/serial/by-id name, an entry
    std::string device;       // the device node behind that name (path itself when no link),
                              // empty while an adapter kept for its number is away
    std::string description;  // what it is, for people: "FT232R USB UART"

    bool operator==(const SerialPort&) const = default;
};

// Where the kernel's views of the machine are found; a test points these
// into a tree of its own.
struct DeviceRoots {
    std::string sys = "/sys";
    std::string dev = "/dev";
    std::string proc = "/proc";
};

// The serial ports present, in a stable order: built-in UARTs that have
// hardware behind them by number, then USB and ACM adapters by their names
// under dev/serial/by-id (a name that says which adapter it is, whatever
// order they were plugged in). Empty where there is no such view. The
// system's consoles are left out: a server's, a virtual machine's or an
// industrial PC's console is often a serial port, and the line search's
// probes would go to whoever logs in there.
std::vector<SerialPort> SerialPortsPresent(const DeviceRoots& roots = {});

// A device Windows lists among its ports (Device Manager's "Ports (COM &
// LPT)"), by the names it gives: "COM3", "USB Serial Port (COM3)".
struct ListedPort {
    std::string portName;
    std::string friendlyName;
};

// Of the ports listed, the serial ones as port n opens them (\\.\COMn, the
// one form that reaches COM10 and above too), described by their friendly
// name, in the order of their numbers; printer ports and other names are
// left out. On Windows SerialPortsPresent gives these, from SetupAPI.
std::vector<SerialPort> ComPortsOf(const std::vector<ListedPort>& listed);

// The serial ports present that are consoles, which SerialPortsPresent
// leaves out, in the same order.
std::vector<SerialPort> ConsolesLeftOut(const DeviceRoots& roots = {});

// Whether the kernel lists the device node's name ("ttyS0") among its
// consoles (proc/consoles).
bool IsConsole(const std::string& nodeName, const DeviceRoots& roots = {});

}  // namespace vantiro
