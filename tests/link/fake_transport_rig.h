#pragma once

#include <string>

#include "fake_transport.h"
#include "port_contract.h"

namespace vantiro {
// The tests' own port in memory, held to the contract the ports it stands
// in for keep: whatever it wrongly lets pass would pass the link's tests.
class FakeTransportRig : public PortRig {
public:
    static constexpr const char* kName = "FakeTransport";

    FakeTransportRig() { fake.purgeDrops = true; }

    Transport& Port() override { return fake; }
    std::string LineSends(size_t count) override {
        const std::string bytes = CountingBytes(count);
        fake.Receive(bytes);
        return bytes;
    }
    void LineSendsWhileClosed(size_t count) override { fake.Receive(CountingBytes(count)); }
    std::string Heard(size_t) override {
        std::string heard;
        for (; seen_ < fake.writes.size(); ++seen_) heard += fake.writes[seen_];
        return heard;
    }
    void LoseDevice() override { fake.Unplug(); }

    FakeTransport fake;

private:
    size_t seen_ = 0;
};

}  // namespace vantiro
