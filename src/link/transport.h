#pragma once

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>

namespace vantiro {
// The serial component's vocabulary, in the component's own order.
enum TBaudRate {
    br110,
    br300,
    br600,
    br1200,
    br2400,
    br4800,
    br9600,
    br14400,
    br19200,
    br38400,
    br56000,
    br57600,
    br115200,
    br128000,
    br256000
};
enum TParity { ptNoParity, ptOddParity, ptEvenParity, ptMarkParity, ptSpaceParity };
enum TStopBits { sbOneStopBit, sbOne_5_StopBits, sbTwoStopBit };
enum TFlowControl { fcNone, fcRtsCts, fcXonXoff, fcTranXonXoff, fcRtsCtsXonXoff };

// Bits per second that a TBaudRate value names.
constexpr int BaudRateValue(TBaudRate rate) {
    constexpr int kRates[] = {110,   300,   600,   1200,  2400,   4800,   9600,  14400,
                              19200, 38400, 56000, 57600, 115200, 128000, 256000};
    return kRates[rate];
}

// Why a port could not be opened. All but a refused line format can pass
// without the program doing anything: an adapter plugged in, another program
// closed, a permission granted, a server started, an entry mended.
enum class PortRefusal {
    absent,           // no such device (unplugged?)
    busy,             // held by another opener
    noPermission,     // the user may not open the device
    settingsRefused,  // the device does not take the line settings
    refused,          // a device server refused the connection
    hostNotFound,     // a device server's name does not resolve
    unreachable,      // a device server does not answer, or the connection went
    malformedEntry,   // the port's entry names no usable address
    other,
};

// Raised by SetActive(true) when the port is missing, held by another opener
// or refuses the line settings. what() carries the reason in words a user can
// act on: what stands in the way and what to do about it. subject() names
// what it is about as the user knows it (the device, host:port, the entry's
// file), so that the reason can be put in other words too.
class EComm32Error : public std::runtime_error {
public:
    explicit EComm32Error(const std::string& reason, PortRefusal kind = PortRefusal::other,
                          std::string subject = {})
        : std::runtime_error(reason), kind_(kind), subject_(std::move(subject)) {}
    PortRefusal kind() const { return kind_; }
    const std::string& subject() const { return subject_; }

private:
    PortRefusal kind_;
    std::string subject_;
};

// The line format of a port that has a line: a serial port, or a serial
// line that a device server on the network sets up for its client. Setting
// any of these while the port is open closes it; the value counts from the
// next opening.
class LineControl {
public:
    virtual ~LineControl() = default;

    virtual void SetBaud(TBaudRate baud) = 0;
    virtual void SetParity(TParity parity) = 0;
    virtual void SetByteSize(int byteSize) = 0;
    virtual void SetStopBits(TStopBits stopBits) = 0;
    virtual void SetFlowControl(TFlowControl flowControl) = 0;
};

// A port that can say when bytes have come, so that whoever runs the link's
// ticks may sleep instead of looking at every reading tick. A notice is a
// hint: one may come with nothing left to read, and a line that has hung up
// may bring one at every turn of the event loop for as long as it is
// watched, so a watcher that hears nothing come stops watching.
class ArrivalNotice {
public:
    virtual ~ArrivalNotice() = default;

    // Called on the GUI thread while the port is watched and received bytes
    // wait unread, or the device has gone away under the open port; again at
    // every turn of the event loop until Read has taken them (or found the
    // device gone), and never from inside a call to the port.
    virtual void SetArrivalHandler(std::function<void()> arrived) = 0;
    // Off by default, and off costs nothing.
    virtual void WatchArrivals(bool watch) = 0;
};

// The port the link drives: it moves bytes and nothing else. All calls come
// from the GUI thread; Read and Write never wait for the line.
//
// Setting PortNo while the port is open closes it; the value counts from the
// next opening. The receive and transmit queues (kQueueLimit bytes each, see
// link/port_queues.h) survive closing: Read after a close still returns
// bytes received before it, and bytes written while closed wait, in order,
// ahead of everything written later. They go out at the opening or at the
// first Write after it, as the port's HeldWrites says: the POSIX serial port
// and the demo's simulated port send them with that Write, the Windows
// serial port and the network port as soon as the opening is done.
class Transport {
public:
    virtual ~Transport() = default;

    virtual void SetActive(bool active) = 0;  // true may throw EComm32Error
    // Turns false by itself when the device goes away under the open port
    // (unplugged, hung up, a read or write error): the transport closes it.
    virtual bool Active() const = 0;

    virtual void SetPortNo(int portNo) = 0;
    virtual int PortNo() const = 0;

    // Copies up to max of the oldest unread bytes; 0 at once when there are none.
    virtual int Read(uint8_t* buffer, int max) = 0;
    // Queues the bytes behind those written before; returns how many fit.
    virtual int Write(const uint8_t* data, int length) = 0;
    // Forgets what the line brought before now and has not reached the
    // receive queue: after an opening, nothing that came before it is an
    // answer to anything sent on it.
    virtual void Purge() = 0;

    // The line format, where the port has a line to set; null where it has
    // none (a plain network socket), and then the line is as it is.
    virtual LineControl* Line() { return nullptr; }

    // Notices of arriving bytes, where the port can give them; null where it
    // cannot, and then whoever runs the ticks looks at every one of them.
    virtual ArrivalNotice* Arrivals() { return nullptr; }

    // Notes for people on the line as the port learns of it, each as it
    // comes: what a device server made of the line format asked of it (set
    // as asked, another value, no answer within its time). Called on the
    // GUI thread, from inside the port's own calls too, so the handler must
    // not call back into the port or the link. A port that learns nothing
    // of its line never calls it.
    using NoteHandler = std::function<void(const std::string& note)>;
    virtual void SetNoteHandler(NoteHandler) {}

    // A port on the network: an opening counts as open at once while the
    // connection is made in the background (it may yet fail), and what ends
    // it is a lost connection, not a device gone. A port on a device is
    // connected whenever it is open.
    virtual bool OverNetwork() const { return false; }
    virtual bool Connected() const { return Active(); }

    // What the port last opened, or tried to, is, for people: the device and
    // the adapter behind it ("/dev/ttyUSB0 - FT232R USB UART (opened as
    // /dev/serial/by-id/...)"), or the address it reaches. Empty when there
    // is nothing to add to "COMn".
    virtual std::string Description() const { return {}; }
};

}  // namespace vantiro
