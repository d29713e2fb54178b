#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_instrument.h"
#include "fake_transport.h"
#include "link/device_link.h"

namespace vantiro {
// A link wired to an in-memory port and display, with the start-up of the
// main window done: activeSettings from the configuration, port opened.
class LinkFixture : public ::testing::Test {
protected:
    FakeTransport device;
    FakeDisplay display;
    DeviceLink link{device, display};
    // The parts' state, read-only.
    const ReplyScanner& scanner = link.Scanner();
    const LinkSupervisor& supervisor = link.Supervisor();

    void Start(uint32_t baud = 9600) {
        link.SetActiveSettings({1, baud, 0, 8, 2});
        link.OpenPort();
    }

    // 100 ms of the two timers as they interleave: the scanner every 40 ms,
    // the supervisor every 100 ms, ending with a supervisor tick.
    void Tick() {
        for (int step = 0; step < 5; ++step) {
            now += 20;
            if (now % 40 == 0) link.Timer0Timer();
            if (now % 100 == 0) link.Timer1Timer();
        }
        ++ticks;
    }

    void Ticks(int n) {
        for (int i = 0; i < n; ++i) Tick();
    }

    // Changes one of the link's line values, as the window's start-up would.
    void SetLine(uint32_t LineSettings::*field, uint32_t value) {
        LineSettings settings = link.ActiveSettings();
        settings.*field = value;
        link.SetActiveSettings(settings);
    }

    // Ticks until the line carries a message for which pred holds; returns the
    // tick number at which it was written, or -1.
    template <typename Pred>
    int TickUntilSent(Pred pred, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            const size_t before = device.writes.size();
            Tick();
            for (size_t w = before; w < device.writes.size(); ++w)
                if (pred(device.writes[w])) return ticks;
        }
        return -1;
    }

    int TickUntilSent(const std::string& message, int limit = 2000) {
        return TickUntilSent([&](const std::string& m) { return m == message; }, limit);
    }

    int CountWrites(const std::string& message) const {
        int n = 0;
        for (const auto& w : device.writes) n += w == message;
        return n;
    }

    int ticks = 0;  // supervisor ticks so far
    long now = 0;   // ms
};

}  // namespace vantiro
