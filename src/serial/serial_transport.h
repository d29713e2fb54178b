#pragma once

#include <QSocketNotifier>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "link/kept_line_format.h"
#include "link/port_queues.h"
#include "link/transport.h"
#include "platform/port_assignments.h"
#include "platform/serial_ports.h"
#include "serial/serial_native.h"
#include "serial/uucp_lock.h"

namespace vantiro {
// The serial-port component. It opens the device itself, and keeps others
// off it by every convention they may keep: the UUCP lock file, the
// descriptor lock, the exclusive mode. A refusal is judged by the system's
// error number.
//
// Received bytes are not taken as they arrive: they wait in the operating
// system's buffer until Read (or a close) takes them, so a stream from the
// instrument does not wake the event loop. Taking them late loses nothing the
// 255-byte receive queue would have kept: the queue only empties at a Read, so
// whatever arrived after it filled would have been dropped anyway, and the
// operating system keeps the oldest bytes, never the newest. Only while its
// arrivals are watched does the event loop wake for them, and for a device
// that hangs up.
//
// The line always runs with two stop bits, without flow control, with DTR and
// RTS on. A pseudo-terminal forces 8 data bits and no parity; that is
// accepted there, while a real port that does not take the asked format
// refuses the opening.
//
// Bytes written while the port is closed go out with the first Write after
// the opening.
class SerialTransport : public Transport, public ArrivalNotice {
public:
    // Port n is the device PortFor gives for the executable's directory, on
    // this machine, numbered with this run's assignments...
    SerialTransport();
    // ... or for portDir, where a "COMn" entry beside it wins ...
    explicit SerialTransport(std::string portDir);
    // ... or on the machine under roots, numbered with assignments, which
    // every opening of a port present updates.
    SerialTransport(std::string portDir, DeviceRoots roots, PortAssignments& assignments);
    SerialTransport(const SerialTransport&) = delete;
    SerialTransport& operator=(const SerialTransport&) = delete;
    ~SerialTransport() override;

    void SetActive(bool active) override;
    bool Active() const override;

    void SetPortNo(int portNo) override;
    int PortNo() const override;
    int Read(uint8_t* buffer, int max) override;
    int Write(const uint8_t* data, int length) override;
    void Purge() override;
    LineControl* Line() override { return &line_; }
    ArrivalNotice* Arrivals() override { return this; }
    std::string Description() const override;

    void SetArrivalHandler(std::function<void()> arrived) override {
        arrived_ = std::move(arrived);
    }
    void WatchArrivals(bool watch) override;

private:
    void Open();
    void Close();
    void TakeArrivedBytes();
    void SendQueued();
    void DropDevice();

    std::string portDir_;
    DeviceRoots roots_;
    PortAssignments& assignments_;
    SerialPort target_;  // what the last opening opened or tried to
    int portNo_ = 2;
    KeptLineFormat line_{[this] { Close(); }};
    PortQueues queues_{HeldWrites::atFirstWrite};

    serial_native::DeviceHandle handle_ = serial_native::kNoDevice;
    UucpLock lock_;
    // Enabled only while the device has refused part of unsent_.
    QSocketNotifier writable_{QSocketNotifier::Write};
    // Enabled only while the device is open and its arrivals are watched.
    QSocketNotifier readable_{QSocketNotifier::Read};
    bool watched_ = false;
    std::function<void()> arrived_;
};

}  // namespace vantiro
