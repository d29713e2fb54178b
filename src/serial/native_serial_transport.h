#pragma once

// The serial-port component of the platform the program is built for, under
// one name for the program's start.
#ifdef _WIN32
#include "serial/notifying_windows_serial_transport.h"
namespace vantiro {
using NativeSerialTransport = NotifyingWindowsSerialTransport;
}
#else
#include "serial/serial_transport.h"
namespace vantiro {
using NativeSerialTransport = SerialTransport;
}
#endif
