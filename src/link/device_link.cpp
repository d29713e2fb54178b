#include "link/device_link.h"

namespace vantiro {
DeviceLink::DeviceLink(CommDevice& device, LcdDisplay& display)
    : device_(device), display_(display) {}

void DeviceLink::QueueCommand(const std::string& command) {
    state.commandPending = 1;
    state.pendingCommand = command;
}

void DeviceLink::SendToDevice(const std::string& message) {
    device_.Write(reinterpret_cast<const uint8_t*>(message.data()),
                  static_cast<int>(message.size()));
    state.replyState = kAwaiting;
}

}  // namespace vantiro
