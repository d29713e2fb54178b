#include "link/port_binding.h"

#include <string>

namespace vantiro {
namespace {

TBaudRate BaudFor(uint32_t& baud) {
    switch (baud) {
        case 300: return br300;
        case 600: return br600;
        case 1200: return br1200;
        case 2400: return br2400;
        case 4800: return br4800;
        case 9600: return br9600;
        case 14400: return br14400;
        case 19200: return br19200;
        case 38400: return br38400;
        case 57600: return br57600;
        case 115200: return br115200;
        default: baud = 9600; return br9600;
    }
}

TParity ParityFor(uint32_t& parity) {
    switch (parity) {
        case 0: return ptNoParity;
        case 1: return ptOddParity;
        case 2: return ptEvenParity;
        default: parity = 0; return ptNoParity;
    }
}

int ByteSizeFor(uint32_t& byteSize) {
    if (byteSize >= 5 && byteSize <= 8) return static_cast<int>(byteSize);
    byteSize = 8;
    return 8;
}

}  // namespace

void PortBinding::OpenPort() {
    CloseDevice();
    heldClosed_ = false;
    device_.SetPortNo(static_cast<int>(activeSettings_.port));
    // The settings are brought into range whether or not the port has a
    // line to apply them to.
    const TBaudRate baud = BaudFor(activeSettings_.baud);
    const TParity parity = ParityFor(activeSettings_.parity);
    const int byteSize = ByteSizeFor(activeSettings_.byteSize);
    activeSettings_.stopBits = 2;
    if (LineControl* line = device_.Line()) {
        line->SetBaud(baud);
        line->SetParity(parity);
        line->SetByteSize(byteSize);
        line->SetStopBits(sbTwoStopBit);
        line->SetFlowControl(fcNone);
    }
    const std::string port = "COM" + std::to_string(device_.PortNo());
    try {
        device_.SetActive(true);
    } catch (const EComm32Error& error) {
        portOpen_ = false;
        mayReopen_ = error.kind() != PortRefusal::settingsRefused;
        whyNotOpen_ = {error.what(), error.kind(), error.subject()};
        // The display only names the port; the reason and its remedy go
        // where the user who started the program can read them.
        Report("cannot open " + port + ": " + error.what() +
               (mayReopen_ ? " (trying again every second)" : ""));
        if (observer_) observer_->PortNotOpened(activeSettings_, error.what());
        mirror_.ShowPortError(device_.PortNo());
        return;
    }
    device_.Purge();
    if (observer_) observer_->PortOpened(activeSettings_, device_.Description());
    portOpen_ = true;
    mayReopen_ = false;
    whyNotOpen_ = {};
    openToTell_ = !lastReport_.empty();
    TellOpened();
}

// Once bytes reach the line: a port on the network may still be making its
// connection, which can yet fail, and until then the last reason stands.
void PortBinding::TellOpened() {
    if (!openToTell_ || !portOpen_ || !device_.Connected()) return;
    openToTell_ = false;
    Report("COM" + std::to_string(device_.PortNo()) + " is open");
    lastReport_.clear();
}

void PortBinding::ClosePort() {
    CloseDevice();
    heldClosed_ = true;
}

void PortBinding::CloseDevice() {
    const bool wasOpen = device_.Active();
    device_.SetActive(false);
    if (observer_ && wasOpen) observer_->PortClosed(static_cast<uint32_t>(device_.PortNo()));
}

bool PortBinding::NoticeVanishedDevice() {
    TellOpened();
    if (!DeviceGone()) return false;
    portOpen_ = false;
    mayReopen_ = true;
    openToTell_ = false;
    const std::string description = device_.Description();
    // A connection that drops is no adapter pulled out.
    const bool network = device_.OverNetwork();
    whyNotOpen_ =
        network
            ? PortProblem{"the connection was lost", PortRefusal::unreachable, description}
            : PortProblem{"the device went away (unplugged?)", PortRefusal::absent, description};
    if (observer_) observer_->PortLost(static_cast<uint32_t>(device_.PortNo()), description);
    Report("COM" + std::to_string(device_.PortNo()) +
           (description.empty() ? "" : " (" + description + ")") +
           (network ? " lost its connection; connecting again every second"
                    : " went away (unplugged?); trying to open it again every second"));
    return true;
}

void PortBinding::Report(const std::string& line) {
    if (line == lastReport_) return;
    lastReport_ = line;
    if (observer_) observer_->PortReported(line);
}

}  // namespace vantiro
