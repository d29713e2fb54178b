// Prints what following the link costs per tick: a link nobody follows, and
// one followed by an observer that does nothing with what it hears, both
// polling an instrument that answers at once. The first is what every
// untraced panel pays; the difference is the price of the calls alone.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "link/device_link.h"

namespace {

using namespace vantiro;

// An instrument on the far end of an in-memory socket (no line format): "UP" to the search
// probe, a display frame to everything else.
class AnsweringDevice : public Transport {
public:
    void SetActive(bool active) override { active_ = active; }
    bool Active() const override { return active_; }
    void SetPortNo(int portNo) override { portNo_ = portNo; }
    int PortNo() const override { return portNo_; }
    void Purge() override {}

    int Read(uint8_t* buffer, int max) override {
        const int n = std::min(max, static_cast<int>(pending_.size()));
        pending_.copy(reinterpret_cast<char*>(buffer), static_cast<size_t>(n));
        pending_.erase(0, static_cast<size_t>(n));
        return n;
    }
    int Write(const uint8_t* data, int length) override {
        const std::string message(reinterpret_cast<const char*>(data), static_cast<size_t>(length));
        pending_ += message == "\r\r\rDL\r" ? std::string("UP") + std::string(18, '-') + "\r\n"
                                            : "\x1A"
                                              "0220\r\x01PV      52.04 kPa   \r\n "
                                              "  12.33 mA   52.0 % --\x1A\r\n";
        return length;
    }

private:
    bool active_ = false;
    int portNo_ = 1;
    std::string pending_;
};

class NullDisplay : public LcdDisplay {
public:
    void SetRowText(DisplayRow, const std::string&) override {}
};

// Hears everything and keeps a count, so the calls are not optimised away.
class CountingObserver : public LinkObserver {
public:
    void BytesSent(std::string_view bytes) override { count += bytes.size(); }
    void BytesReceived(std::string_view bytes) override { count += bytes.size(); }
    size_t count = 0;
};

// Nanoseconds per 100 ms of link time: two or three scanner ticks and one
// supervisor tick.
double NsPerTick(LinkObserver* observer, int ticks) {
    AnsweringDevice device;
    NullDisplay display;
    DeviceLink link(device, display);
    link.SetObserver(observer);
    link.SetActiveSettings({1, 19200, 0, 8, 2});
    link.OpenPort();
    const auto start = std::chrono::steady_clock::now();
    long now = 0;
    for (int tick = 0; tick < ticks; ++tick) {
        for (int step = 0; step < 5; ++step) {
            now += 20;
            if (now % 40 == 0) link.Timer0Timer();
            if (now % 100 == 0) link.Timer1Timer();
        }
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    return std::chrono::duration<double, std::nano>(elapsed).count() / ticks;
}

}  // namespace

int main() {
    constexpr int kTicks = 2'000'000;  // 55 hours of link time
    CountingObserver observer;
    for (int round = 1; round <= 3; ++round) {
        const double alone = NsPerTick(nullptr, kTicks);
        const double followed = NsPerTick(&observer, kTicks);
        std::printf("round %d: %.1f ns a tick unobserved, %.1f ns observed (%+.1f ns)\n", round,
                    alone, followed, followed - alone);
    }
    std::printf("(%zu bytes heard)\n", observer.count);
    return 0;
}
