#include "link/device_link.h"

namespace vantiro {
DeviceLink::DeviceLink(CommDevice& device, LcdDisplay& display)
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

}  // namespace vantiro
