#pragma once

#include <QWinEventNotifier>

#include <string>

#include "serial/windows_serial_transport.h"

namespace vantiro {
// The Windows serial port as the program runs it: its arrival handle watched
// by the GUI thread's event loop, so that notices come from there, at every
// turn of the loop while the handle stays signalled.
class NotifyingWindowsSerialTransport : public WindowsSerialTransport {
public:
    explicit NotifyingWindowsSerialTransport(std::string portDir = {});

protected:
    void ArrivalEventChanged() override;

private:
    QWinEventNotifier notifier_;
};

}  // namespace vantiro
