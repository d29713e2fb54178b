#pragma once

#include <string>

#include "demo/demo_choices.h"
#include "demo/simulated_port.h"
#include "port_contract.h"
#include "sim/frames.h"

namespace vantiro {
// The demo's port with the simulator's instrument at the far end, on a
// clock the rig moves. The instrument is told apart from noise only by
// what it answers: the far end's messages are probes, each heard is told
// by its "UP" reply, and what the far end sends are those replies.
class SimulatedPortRig : public PortRig {
public:
    static constexpr const char* kName = "SimulatedPort";

    Transport& Port() override { return port_; }

    std::string Message(size_t count) override {
        std::string probes;
        while (probes.size() + kProbe.size() <= count) probes += kProbe;
        return probes.empty() ? kProbe : probes;
    }
    std::string Recognisable(const std::string& sent) override {
        return Probes(sent.size() / kProbe.size());
    }

    std::string LineSends(size_t count) override {
        const size_t probes = (count + sim::UpReply().size() - 1) / sim::UpReply().size();
        Write(Probes(probes));
        // Every probe in, every reply back, at 11 bit times a byte.
        nowMs_ +=
            static_cast<double>(probes * (kProbe.size() + sim::UpReply().size())) * kByteMs + 500;
        return Replies(probes);
    }
    // A probe heard while the port was open, its reply arriving after the close.
    void LineSendsWhileClosed(size_t) override {
        port_.SetActive(true);
        Write(kProbe);
        nowMs_ += static_cast<double>(kProbe.size()) * kByteMs + 0.1;
        port_.SetActive(false);
        nowMs_ += 1000;
    }
    // Reads the replies as they come, a few bytes a step, so that none is
    // lost to a full queue.
    std::string Heard(size_t count) override {
        const size_t probes = count / kProbe.size();
        const size_t expected = probes * sim::UpReply().size();
        std::string replies;
        for (int step = 0;
             step < (count == 0 ? 100 : 3000) && (count == 0 || replies.size() < expected);
             ++step) {
            nowMs_ += 10;
            uint8_t buffer[kQueueLimit];
            const int got = port_.Read(buffer, static_cast<int>(sizeof buffer));
            replies.append(reinterpret_cast<const char*>(buffer), static_cast<size_t>(got));
        }
        const size_t up = replies.size() / sim::UpReply().size();
        return replies == Replies(up) ? Probes(up) : replies;
    }
    bool CanLoseDevice() const override { return false; }
    void LoseDevice() override {}

private:
    // 2400 baud, as the rig opens the port and the demo's instrument runs.
    static constexpr double kByteMs = 11000.0 / 2400;
    inline static const std::string kProbe = "\r\r\rDL\r";

    static std::string Probes(size_t count) {
        std::string probes;
        for (size_t i = 0; i < count; ++i) probes += kProbe;
        return probes;
    }
    static std::string Replies(size_t count) {
        std::string replies;
        for (size_t i = 0; i < count; ++i) replies += sim::UpReply();
        return replies;
    }
    void Write(const std::string& bytes) {
        port_.Write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int>(bytes.size()));
    }

    double nowMs_ = 0;
    SimulatedPort port_{ParseDemoChoices("").instrument, [this] { return nowMs_; }, 7};
};

}  // namespace vantiro
