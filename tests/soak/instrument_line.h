#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <random>
#include <string>

#include "fake_transport.h"
#include "sim/instrument.h"
#include "sim/message_reader.h"
#include "sim/outbox.h"
#include "sim/silence.h"

namespace vantiro::soak {

// The serial line between the panel's port and the simulator's instrument
// model, on a clock of milliseconds that only Advance moves. Every byte takes
// its time on the wire, 11 bits at the sender's rate, so a slow line spreads a
// frame over several reading ticks by itself. Bytes that arrive at line
// settings the receiving end does not share come out as noise; bytes that
// reach a closed port are lost. The instrument answers as the simulator's
// does: its message reader, its instrument and its outbox, whose shaping
// (late answers, split frames, noise before frames) the soak changes.
class InstrumentLine {
public:
    InstrumentLine(FakeTransport& port, uint32_t seed);

    // The instrument switched off and on again with these line settings:
    // whatever was on its way to or from it is lost.
    void Restart(uint32_t baud, uint32_t parity);
    // New answer shaping; answers already queued are lost with the old outbox.
    void SetShaping(const sim::Shaping& shaping);
    // The instrument plays dead as the simulator's silence rules say, counted
    // from now; a rule without anything set ends the silence.
    void SetSilence(const sim::SilenceRule& rule);
    // The instrument's own keypad sets another line rate (a BAUDRATE code)
    // or parity; the panel has to find it again.
    void SetBaudCode(char code);
    void SetParity(uint32_t parity) { parity_ = parity; }
    // A burst of noise on the line: towards the panel, or towards the instrument.
    void NoiseToPanel(int length);
    void NoiseToInstrument(int length);

    // Moves everything that is due by nowMs.
    void Advance(int64_t nowMs);

    uint32_t Baud() const { return instrument_->Baud(); }
    uint32_t Parity() const { return parity_; }
    const sim::Instrument& Instrument() const { return *instrument_; }
    // Bytes on the wire in both directions, for the bound on memory.
    std::size_t InFlight() const { return toPanel_.size() + toInstrument_.size(); }

private:
    struct Message {
        double due;  // ms: when its last byte has arrived
        std::string bytes;
        uint32_t baud, parity;  // at the sender
    };
    struct Byte {
        double due;
        uint8_t value;
        uint32_t baud, parity;
    };

    void Hear(const std::string& bytes);
    void Deliver(const Message& message);
    void SendAnswers();
    void DeliverToPanel();
    std::string Noise(std::size_t length);
    double ByteTime(uint32_t baud) const { return 11000.0 / baud; }
    sim::Outbox::Clock::time_point At(double ms) const;

    FakeTransport& port_;
    std::mt19937 random_;
    double now_ = 0;
    sim::Shaping shaping_;
    std::unique_ptr<sim::Instrument> instrument_;
    sim::MessageReader reader_;
    std::unique_ptr<sim::Outbox> outbox_;
    sim::Silence silence_{{}};
    double silenceFrom_ = 0;  // ms
    uint32_t parity_ = 0;
    uint32_t sendingBaud_ = 9600;  // a new rate counts once the answers before it are out
    std::deque<Message> toInstrument_;
    double toInstrumentFree_ = 0;
    std::deque<Byte> toPanel_;
    double toPanelFree_ = 0;
    std::string arriving_;  // reused, so that delivering allocates nothing
};

}  // namespace vantiro::soak
