#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "fake_device_server.h"
#include "fake_transport.h"
#include "port_contract.h"
#include "scratch_dir.h"
#include "serial/com_port_transport.h"
#include "serial/network_transport.h"

namespace vantiro {
// A port on the network whose device server, on 127.0.0.1, the test plays.
template <bool rfc2217>
class ServerLineRig : public PortRig {
public:
    void Open() override {
        const size_t purges = Purges();
        PortRig::Open();
        // The opening is done once the server has the line format and the
        // purge that follows it (a plain socket: once connected).
        EXPECT_TRUE(WaitFor([&] { return rfc2217 ? Purges() > purges : server.HasClient(); }));
        Settle();
    }
    std::string LineSends(size_t count) override {
        const std::string bytes = CountingBytes(count);
        server.SendData(bytes);
        Settle();
        return bytes;
    }
    // On the connection kept from an opening before.
    void LineSendsWhileClosed(size_t count) override {
        if (!server.HasClient()) {
            Open();
            Port().SetActive(false);
        }
        LineSends(count);
    }
    std::string Heard(size_t count) override {
        if (count == 0)
            Settle();
        else
            WaitFor([&] { return server.data.size() >= heard_ + count; });
        const std::string heard = server.data.substr(heard_);
        heard_ = server.data.size();
        return heard;
    }
    void LoseDevice() override { server.DropClient(); }
    bool Await(const std::function<bool()>& done) override { return WaitFor(done); }
    // Everything the server sent is taken in; nothing is waited for beyond it.
    void Settle() override { server.AwaitDelivered(); }

    NetworkAddress Address() const {
        return {rfc2217 ? NetworkAddress::Protocol::rfc2217 : NetworkAddress::Protocol::socket,
                "127.0.0.1", server.Port()};
    }

    FakeDeviceServer server{rfc2217};

private:
    size_t Purges() const {
        size_t purges = 0;
        for (const FakeDeviceServer::Command& command : server.commands)
            purges += command.code == telnet::kPurgeData;
        return purges;
    }

    size_t heard_ = 0;
};

class NetworkRfc2217Rig : public ServerLineRig<true> {
public:
    static constexpr const char* kName = "NetworkRfc2217";

    NetworkRfc2217Rig() {
        network.SetAddress(Address());
        network.SetPortNo(3);
    }
    Transport& Port() override { return network; }

    NetworkTransport network;
};

class NetworkSocketRig : public ServerLineRig<false> {
public:
    static constexpr const char* kName = "NetworkSocket";

    NetworkSocketRig() {
        network.SetAddress(Address());
        network.SetPortNo(3);
    }
    Transport& Port() override { return network; }

    NetworkTransport network;
};

// The COM-port router whose entry for the port names the server.
class RouterOnNetworkRig : public ServerLineRig<true> {
public:
    static constexpr const char* kName = "ComPortRouterOnNetwork";

    RouterOnNetworkRig() {
        std::ofstream(scratch.path() / "COM3") << "rfc2217://127.0.0.1:" << server.Port() << "\n";
        router.SetPortNo(3);
    }
    Transport& Port() override { return router; }

    ScratchDir scratch;
    ComPortTransport router{scratch.path().string(), std::make_unique<FakeTransport>(),
                            std::make_unique<NetworkTransport>()};
};

}  // namespace vantiro
