#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "link/kept_line_format.h"
#include "link/port_queues.h"
#include "link/transport.h"

namespace vantiro {
// The serial-port component on Windows: port n is the system's \\.\COMn,
// opened for this program alone (a port another program has open refuses
// it). Reads never wait: they take what the driver has received, which its
// receive count says. Writes are overlapped, so the line's pace never holds
// the event loop; what the driver has not taken yet waits in the transmit
// queue, and goes at the next call that finds the last write done.
//
// A refusal is judged by the system's error code. An adapter pulled out
// under the open port makes the driver fail its calls; the port then closes,
// as it does on a hang-up elsewhere.
//
// Arrivals are told through an event handle (ArrivalEvent) that whoever runs
// the event loop waits on: while they are watched, a one-byte read waits on
// the line, and the driver signals its handle when the first byte comes or
// the adapter goes. That byte is the oldest received and goes first into the
// receive queue. The handle stays signalled until Read has taken what came,
// so the notice is told again at every turn of the loop until then. The
// program's Qt build watches it with a QWinEventNotifier (a subclass of its
// own, ArrivalEventChanged); a test can wait on it with the system's calls.
//
// The line always runs with two stop bits, without flow control, with DTR and
// RTS on. Bytes written while the port is closed go out at the opening.
class WindowsSerialTransport : public Transport, public ArrivalNotice {
public:
    // Port n of the system; portDir is where the program keeps its things,
    // kept for a likeness with the other platforms (a "COMn" entry there
    // names a port on the network, which the caller's router opens).
    explicit WindowsSerialTransport(std::string portDir = {});
    WindowsSerialTransport(const WindowsSerialTransport&) = delete;
    WindowsSerialTransport& operator=(const WindowsSerialTransport&) = delete;
    ~WindowsSerialTransport() override;

    void SetActive(bool active) override;
    bool Active() const override;

    void SetPortNo(int portNo) override;
    int PortNo() const override;
    int Read(uint8_t* buffer, int max) override;
    int Write(const uint8_t* data, int length) override;
    void Purge() override;
    LineControl* Line() override { return &line_; }
    ArrivalNotice* Arrivals() override { return this; }

    void SetArrivalHandler(std::function<void()> arrived) override {
        arrived_ = std::move(arrived);
    }
    void WatchArrivals(bool watch) override;

    // The event handle (a HANDLE) to wait on while arrivals are watched and
    // the port is open; null otherwise.
    void* ArrivalEvent() const;
    // For the event loop, when ArrivalEvent is signalled: tells the handler.
    void ArrivalSignalled();

protected:
    // Called whenever ArrivalEvent may have changed: at an opening, a close,
    // a device gone and a change of watching.
    virtual void ArrivalEventChanged() {}

private:
    void Open();
    void Close();
    // closing: the waiting read is stopped and its byte, if any, taken too.
    void TakeArrivedBytes(bool closing);
    void SendQueued();
    // Collects the write in flight; wait says whether to wait for it (at a
    // close, after cancelling it). False when the device has gone.
    bool FinishWrite(bool wait);
    // Starts the read that waits for the line's first byte, when watched
    // and none is in flight.
    void AwaitArrival();
    // Collects the waiting read's byte into the receive queue; cancel says
    // whether to stop it first if it is still waiting. False when the device
    // has gone.
    bool CollectArrival(bool cancel);
    void DropDevice();

    std::string portDir_;
    int portNo_ = 2;
    KeptLineFormat line_{[this] { Close(); }};
    // The write in flight is the oldest inFlight_ bytes of the transmit
    // queue, which stay there until the driver has taken them.
    PortQueues queues_{HeldWrites::atOpening};
    size_t inFlight_ = 0;

    // The open device and its write's state; null while closed.
    struct Device;
    std::unique_ptr<Device> device_;
    bool watched_ = false;
    std::function<void()> arrived_;
};

}  // namespace vantiro
