#include "link/device_link.h"

namespace vantiro {
DeviceLink::DeviceLink(Transport& device, LcdDisplay& display)
    : mirror_(display),
      scanner_(device),
      port_(device, mirror_),
      supervisor_(device, port_, scanner_, mirror_) {}

void DeviceLink::SetObserver(LinkObserver* observer) {
    scanner_.SetObserver(observer);
    port_.SetObserver(observer);
    supervisor_.SetObserver(observer);
}

// Only the scanner's "UP" reply ends the search.
void DeviceLink::Timer0Timer() {
    if (scanner_.Timer0Timer(supervisor_.linkPhase() == LinkPhase::searching))
        supervisor_.UpReplyFound();
}

bool DeviceLink::TypeKey(const std::string& command) {
    if (!supervisor_.commandPending() && typedKeys_.Empty()) {
        supervisor_.QueueCommand(command);
        return true;
    }
    return typedKeys_.Push(command);
}

// The slot empties only when the supervisor sends, so the next typed key
// moves up right after that tick and waits there as a click's command would.
void DeviceLink::Timer1Timer() {
    supervisor_.Timer1Timer();
    if (!supervisor_.commandPending() && !typedKeys_.Empty())
        supervisor_.QueueCommand(typedKeys_.Pop());
}

}  // namespace vantiro
