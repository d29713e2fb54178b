#pragma once

#include <QSerialPort>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "link/transport.h"

namespace vantiro {
// What SerialTransport does with the device itself, beside QSerialPort: one
// implementation per platform.
namespace serial_native {

// What QSerialPort::handle() gives: a descriptor on POSIX, a HANDLE on Windows.
using DeviceHandle = decltype(std::declval<const QSerialPort&>().handle());

// True for a pseudo-terminal: it has no line, so the format it keeps is
// never wrong on the wire.
bool IsPseudoTerminal(DeviceHandle device);

// Applies the data bits and parity to the open device: 0, or the system's
// error number when the device refuses them. A driver that silently keeps
// another format refuses too, unless mayKeepOtherFormat says the device is
// allowed to (a pseudo-terminal, by default).
int ApplyCharacterFormat(DeviceHandle device, int byteSize, TParity parity,
                         bool (*mayKeepOtherFormat)(DeviceHandle) = IsPseudoTerminal);

// Forgets what arrived before the port was set up.
void DiscardInput(DeviceHandle device);

// Hands everything waiting in the system's receive buffer to take, oldest
// first. False when the device has gone (unplugged, hung up).
bool TakeWaiting(DeviceHandle device, const std::function<void(const uint8_t*, size_t)>& take);

// Writes what the device accepts now: the count, 0 when it can take nothing
// at the moment, -1 when it has gone.
long PutSome(DeviceHandle device, const uint8_t* data, size_t length);

}  // namespace serial_native

}  // namespace vantiro
