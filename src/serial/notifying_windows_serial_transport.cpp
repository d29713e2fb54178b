#include "serial/notifying_windows_serial_transport.h"

#include <windows.h>

#include <utility>

namespace vantiro {

NotifyingWindowsSerialTransport::NotifyingWindowsSerialTransport(std::string portDir)
    : WindowsSerialTransport(std::move(portDir)) {
    QObject::connect(&notifier_, &QWinEventNotifier::activated, &notifier_,
                     [this] { ArrivalSignalled(); });
}

// Called before the port closes the handle it gave: the notifier lets go of it
// first, as a wait on a closed handle is undefined.
void NotifyingWindowsSerialTransport::ArrivalEventChanged() {
    const HANDLE handle = static_cast<HANDLE>(ArrivalEvent());
    if (handle == notifier_.handle() && notifier_.isEnabled() == (handle != nullptr)) return;
    notifier_.setEnabled(false);
    if (!handle) return;
    notifier_.setHandle(handle);
    notifier_.setEnabled(true);
}

}  // namespace vantiro
