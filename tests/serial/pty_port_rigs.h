#pragma once

#include <QCoreApplication>

#include <memory>
#include <string>

#include "fake_device_server.h"
#include "port_contract.h"
#include "pty_peer.h"
#include "serial/com_port_transport.h"
#include "serial/network_transport.h"
#include "serial/serial_transport.h"

namespace vantiro {
// A port whose COM3 is a pseudo-terminal; the test plays its far end.
class PtyLineRig : public PortRig {
public:
    std::string LineSends(size_t count) override {
        const std::string bytes = CountingBytes(count);
        peer.Send(bytes);
        EXPECT_TRUE(peer.AwaitWaiting(static_cast<int>(count)));
        return bytes;
    }
    // A pty nobody has set up is a terminal: it holds back all but whole
    // lines, and takes control characters for signals.
    void LineSendsWhileClosed(size_t count) override {
        peer.Send(std::string(count - 1, 'x') + "\n");
        EXPECT_TRUE(peer.AwaitWaiting(static_cast<int>(count)));
    }
    std::string Heard(size_t count) override {
        return count == 0 ? peer.Receive(1, 100) : peer.Receive(count);
    }
    void LoseDevice() override { peer.Hangup(); }
    bool Await(const std::function<bool()>& done) override { return WaitFor(done); }
    void Settle() override {
        WaitFor([] { return false; }, 100);
    }

    PtyPeer peer;
};

class SerialOnPtyRig : public PtyLineRig {
public:
    static constexpr const char* kName = "SerialOnPty";

    SerialOnPtyRig() { serial.SetPortNo(3); }
    Transport& Port() override { return serial; }

    SerialTransport serial{peer.PortDirPath()};
};

// The COM-port router with no network entry for the port: its serial port.
class RouterOnPtyRig : public PtyLineRig {
public:
    static constexpr const char* kName = "ComPortRouterOnPty";

    RouterOnPtyRig() { router.SetPortNo(3); }
    Transport& Port() override { return router; }

    ComPortTransport router{peer.PortDirPath(),
                            std::make_unique<SerialTransport>(peer.PortDirPath()),
                            std::make_unique<NetworkTransport>()};
};

}  // namespace vantiro
