#include "link/device_link.h"

namespace vantiro {
DeviceLink::DeviceLink(CommDevice& device, LcdDisplay& display, LineSettings& activeSettings,
                       int32_t& portOpen)
    : device_(device), display_(display), activeSettings_(activeSettings), portOpen_(portOpen) {}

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
