#pragma once

#include <cstdint>
#include <string>

#include "link/display_mirror.h"
#include "link/line_settings.h"
#include "link/link_observer.h"
#include "link/transport.h"

namespace vantiro {
// Binds the serial component to the line settings in use (activeSettings):
// the window gives those of the configuration file, the setup dialog's port
// choice goes through SetPort, and the line search changes baud and parity as
// it goes. A port that cannot be opened is shown, not thrown; why it cannot
// is told to the observer for the user, once for each new reason, since the
// opening may be tried again every second for as long as the reason lasts.
// Why the port is not open: in the port's words, and in parts for other words.
struct PortProblem {
    std::string text;  // in words a user can act on; empty while open
    PortRefusal kind = PortRefusal::other;
    std::string subject;  // what it is about, as EComm32Error::subject()
    friend bool operator==(const PortProblem&, const PortProblem&) = default;
};

class PortBinding {
public:
    PortBinding(Transport& device, DisplayMirror& mirror) : device_(device), mirror_(mirror) {}

    // Applies activeSettings and opens the port; the outcome is left in PortOpen().
    void OpenPort();
    // Leaves PortOpen() as it is: while the setup dialog holds the port closed
    // the link goes on as if it were open.
    void ClosePort();
    bool PortOpen() const { return portOpen_; }

    // True, once, when the device has gone away under the open port and the
    // component has closed it: from then on the port counts as not open, as
    // after a refused opening. A port held closed by ClosePort has not gone.
    // Called at every supervisor tick, it also tells that a port on the
    // network, open since its last refusal, has made its connection.
    bool NoticeVanishedDevice();
    // Whether the next NoticeVanishedDevice will notice: the device has gone
    // and nothing has noticed yet.
    bool DeviceGone() const { return portOpen_ && !heldClosed_ && !device_.Active(); }
    // Whether what keeps the port closed can pass without the program doing
    // anything (the device is back, the other program ends, a permission is
    // granted), so that opening it again is worth trying. A device that
    // refuses the line settings will refuse them again.
    bool MayReopen() const { return mayReopen_; }
    // Why the port is not open, in words a user can act on; empty while it
    // is open or before it was first opened.
    const std::string& WhyNotOpen() const { return whyNotOpen_.text; }
    const PortProblem& Problem() const { return whyNotOpen_; }

    const LineSettings& ActiveSettings() const { return activeSettings_; }
    void SetActiveSettings(const LineSettings& settings) { activeSettings_ = settings; }
    // The port the next OpenPort opens; the line format stays.
    void SetPort(uint32_t port) { activeSettings_.port = port; }
    // Who hears of every opening, closing and loss of the port; none when null.
    void SetObserver(LinkObserver* observer) { observer_ = observer; }
    // A line-search step: the baud and parity the next OpenPort applies.
    void SetSearchLine(uint32_t baud, uint32_t parity) {
        activeSettings_.baud = baud;
        activeSettings_.parity = parity;
    }

private:
    void CloseDevice();
    void TellOpened();
    // Tells the line unless it repeats the last one.
    void Report(const std::string& line);

    Transport& device_;
    DisplayMirror& mirror_;
    LinkObserver* observer_ = nullptr;
    LineSettings activeSettings_;
    bool portOpen_ = false;
    bool heldClosed_ = false;  // by ClosePort, until the next OpenPort
    bool mayReopen_ = false;
    std::string lastReport_;   // empty while the port opens
    bool openToTell_ = false;  // open after a report, not yet connected
    PortProblem whyNotOpen_;
};

}  // namespace vantiro
