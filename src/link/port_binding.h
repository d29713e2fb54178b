#pragma once

#include <cstdint>

#include "link/comm_device.h"
#include "link/display_mirror.h"
#include "link/line_settings.h"

namespace vantiro {
// Binds the serial component to the line settings in use (activeSettings):
// the window gives those of the configuration file, the setup dialog's port
// choice goes through SetPort, and the line search changes baud and parity as
// it goes. A port that cannot be opened is shown, not thrown.
class PortBinding {
public:
    PortBinding(CommDevice& device, DisplayMirror& mirror) : device_(device), mirror_(mirror) {}

    // Applies activeSettings and opens the port; the outcome is left in PortOpen().
    void OpenPort();
    // Leaves PortOpen() as it is: while the setup dialog holds the port closed
    // the link goes on as if it were open.
    void ClosePort();
    bool PortOpen() const { return portOpen_; }

    const LineSettings& ActiveSettings() const { return activeSettings_; }
    void SetActiveSettings(const LineSettings& settings) { activeSettings_ = settings; }
    // The port the next OpenPort opens; the line format stays.
    void SetPort(uint32_t port) { activeSettings_.port = port; }
    // A line-search step: the baud and parity the next OpenPort applies.
    void SetSearchLine(uint32_t baud, uint32_t parity) {
        activeSettings_.baud = baud;
        activeSettings_.parity = parity;
    }

private:
    CommDevice& device_;
    DisplayMirror& mirror_;
    LineSettings activeSettings_;
    bool portOpen_ = false;
};

}  // namespace vantiro
