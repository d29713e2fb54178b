#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "link/transport.h"

namespace vantiro {
// What SerialTransport does with the device: one implementation per
// platform. Every answer that can fail is the system's error number, 0 for
// success, so that a refusal is judged by its number and never by its words.
namespace serial_native {

// A descriptor on POSIX (a HANDLE would fit on Windows).
using DeviceHandle = std::intptr_t;
inline constexpr DeviceHandle kNoDevice = -1;

// True for a pseudo-terminal: it has no line, so the format it keeps is
// never wrong on the wire, and its other end keeps it open without holding it.
bool IsPseudoTerminal(const std::string& device);

// Opens the device for this program alone, non-blocking, as no process's
// controlling terminal. EBUSY when another program has it for itself: an
// exclusive opening, or a lock on its descriptor (as picocom takes one).
int OpenDevice(const std::string& device, DeviceHandle& handle);

// Gives the device back to other programs and closes it.
void CloseDevice(DeviceHandle device);

// Sets the line: raw bytes at rate bits/s with byteSize data bits and the
// parity, two stop bits, no flow control, the receiver on, DTR and RTS on
// where the device has them. A driver that silently keeps another character
// format refuses (EINVAL), unless mayKeepOtherFormat (a pseudo-terminal).
int ApplyLine(DeviceHandle device, int rate, int byteSize, TParity parity, bool mayKeepOtherFormat);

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
