/*
 * Carries bytes between a link's queues and a serial device, which it locks, opens and sets up by
 * port number. Outgoing bytes go into queues_ first; SendQueued passes on what the device accepts
 * and has a notifier call it again for the rest. Read moves what the system holds into queues_ and
 * answers from there. Both directions can find the device gone and drop it, so Active() must be
 * asked again after either.
 */
#include "serial/serial_transport.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>

#include "platform/app_dir.h"
#include "platform/port_path.h"
#include "platform/serial_ports.h"
#include "serial/port_problem.h"
#include "serial/serial_native.h"

namespace vantiro {
namespace {

EComm32Error Refusal(int error, const std::string& device) {
    const PortRefusal kind = RefusalKind(error);
    return EComm32Error(ExplainRefusal(kind, device, std::strerror(error)), kind, device);
}

}  // namespace

SerialTransport::SerialTransport() : SerialTransport(AppDir()) {}

SerialTransport::SerialTransport(std::string portDir)
    : SerialTransport(std::move(portDir), DeviceRoots{}, ThisRunsAssignments()) {}

SerialTransport::SerialTransport(std::string portDir, DeviceRoots roots,
                                 PortAssignments& assignments)
    : portDir_(std::move(portDir)), roots_(std::move(roots)), assignments_(assignments) {
    // SendQueued uses handle_ unchecked, so an activation that finds the port closed must stop
    // here.
    QObject::connect(&writable_, &QSocketNotifier::activated, &writable_, [this] {
        if (Active()) SendQueued();
    });
    // The handler may replace itself.
    QObject::connect(&readable_, &QSocketNotifier::activated, &readable_, [this] {
        // The copy keeps the running callable alive when arrived_ is overwritten under it.
        if (const std::function<void()> arrived = arrived_) arrived();
    });
}

SerialTransport::~SerialTransport() {
    if (Active()) DropDevice();
}

void SerialTransport::SetActive(bool active) {
    if (!active) {
        Close();
    } else if (!Active()) {
        Open();
    }
}

bool SerialTransport::Active() const {
    return handle_ != serial_native::kNoDevice;
}

// handle_ is set only once the device is locked, open and configured, so a throw leaves the port
// closed. target_ is set first, so Description can name a port that was refused.
void SerialTransport::Open() {
    const std::vector<SerialPort> present = SerialPortsPresent(roots_);
    target_ = PortFor(portNo_, portDir_, present, assignments_);
    // A number past the ports present whose old name is the system's console.
    if (target_.device.empty() && IsConsole(target_.path.substr(target_.path.rfind('/') + 1))) {
        const std::string com = "COM" + std::to_string(portNo_);
        throw EComm32Error("no serial port is present to be " + com + ": " + target_.path +
                               " is the system's console, never opened by number (a " + com +
                               " entry linked to a device opens that device)",
                           PortRefusal::other, target_.path);
    }
    // The adapter this number opened before is away: no other port stands in for it.
    if (target_.device.empty()) {
        const std::string away = target_.description + " (" + target_.path + ")";
        throw EComm32Error(ExplainRefusal(PortRefusal::absent, away, ""), PortRefusal::absent,
                           away);
    }
    const std::string& device = target_.device;
    // Another program's lock is looked at before the device is touched.
    if (const std::optional<LockObstacle> obstacle = lock_.Take(device, ProbeRoots{}.lockDirs))
        throw EComm32Error(ExplainLock(device, *obstacle), PortRefusal::busy, device);
    // The lock may be held from here on: each failure below releases it before throwing, or this
    // live process would keep other programs off an unused device.
    serial_native::DeviceHandle handle = serial_native::kNoDevice;
    if (const int error = serial_native::OpenDevice(device, handle)) {
        lock_.Release();
        throw Refusal(error, device);
    }
    const PortLineFormat& format = line_.Format();
    if (const int refusal =
            serial_native::ApplyLine(handle, BaudRateValue(format.baud), format.byteSize,
                                     format.parity, serial_native::IsPseudoTerminal(device))) {
        serial_native::CloseDevice(handle);
        lock_.Release();
        throw EComm32Error(
            ExplainRefusal(PortRefusal::settingsRefused, device, std::strerror(refusal)),
            PortRefusal::settingsRefused, device);
    }
    handle_ = handle;
    // setSocket leaves a notifier disabled, so readable_ is enabled again after it, and writable_
    // waits until SendQueued needs it.
    writable_.setSocket(handle_);
    readable_.setSocket(handle_);
    readable_.setEnabled(watched_);
    assignments_.Opened(target_, present);
    // If the device goes away during this send, the port is closed again without an exception.
    if (queues_.SendsAtOpening()) SendQueued();
}

std::string SerialTransport::Description() const {
    return target_.path.empty() ? std::string() : PortSummary(target_);
}

void SerialTransport::Close() {
    if (!Active()) return;
    TakeArrivedBytes();
    // Taking the last bytes may already have dropped the device.
    if (Active()) DropDevice();
}

// Closes the device and gives up its lock. The queues stay: after the device
// went away under an open port, the link's time-outs notice the silence.
void SerialTransport::DropDevice() {
    // The notifiers stop before the close, since the system may give the descriptor's number to
    // another file.
    writable_.setEnabled(false);
    readable_.setEnabled(false);
    serial_native::CloseDevice(handle_);
    handle_ = serial_native::kNoDevice;
    lock_.Release();
}

void SerialTransport::TakeArrivedBytes() {
    const bool present = serial_native::TakeWaiting(
        handle_, [this](const uint8_t* data, size_t length) { queues_.Arrived(data, length); });
    if (!present) DropDevice();
}

// Needs an open port. With 10 bytes unsent and 6 accepted, 4 stay queued and writable_ is enabled
// to send them later.
void SerialTransport::SendQueued() {
    if (queues_.UnsentSize() > 0) {
        const long sent = serial_native::PutSome(handle_, queues_.Unsent(), queues_.UnsentSize());
        if (sent < 0) {
            DropDevice();
            return;
        }
        queues_.Sent(static_cast<size_t>(sent));
    }
    // Left enabled with nothing to send, the notifier would keep waking the event loop.
    writable_.setEnabled(queues_.UnsentSize() > 0);
}

void SerialTransport::SetPortNo(int portNo) {
    Close();
    portNo_ = portNo;
}

int SerialTransport::PortNo() const {
    return portNo_;
}

void SerialTransport::WatchArrivals(bool watch) {
    // Remembered while closed, for Open to apply.
    watched_ = watch;
    readable_.setEnabled(watch && Active());
}

// A closed port hears nothing: bytes from before the opening (or sent in
// the old format) are not the instrument's answer to anything.
void SerialTransport::Purge() {
    if (Active()) serial_native::DiscardInput(handle_);
}

int SerialTransport::Read(uint8_t* buffer, int max) {
    if (max <= 0) return 0;
    if (Active()) TakeArrivedBytes();
    // Bytes taken before a close can still be read after it.
    return queues_.Read(buffer, max);
}

int SerialTransport::Write(const uint8_t* data, int length) {
    // The result counts what the queue took, not what the device has sent.
    const int accepted = queues_.Write(data, length);
    if (Active()) SendQueued();
    return accepted;
}

}  // namespace vantiro
