#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <random>
#include <string>

#include "link/kept_line_format.h"
#include "link/port_queues.h"
#include "link/transport.h"
#include "sim/instrument.h"
#include "sim/message_reader.h"
#include "sim/options.h"
#include "sim/outbox.h"
#include "sim/silence.h"

namespace vantiro {
// A port with the simulator's instrument at the far end of a serial line
// that exists only in memory: the demo's, for showing the panel where no
// instrument is at hand. Nothing on the machine is opened, and every port
// number leads to the same instrument.
//
// The line keeps a real line's times. A byte takes 11 bit times at its
// sender's rate, so a display frame at 2400 baud takes a fifth of a second
// and arrives spread over several of the link's 40 ms reads, and the
// instrument hears a message only once its last byte is in. A byte
// received at other line settings (rate, parity, data bits) than it was
// sent with arrives as noise, so the instrument answers only a search step
// at its own settings; a byte that reaches a closed port is lost.
//
// Nothing moves the line between calls: no timer, no thread. Every call
// first brings the line up to the clock's now, taking each event (a message
// arriving at the instrument, an answer leaving it, a byte arriving at the
// port) at the time it fell due, in order, with the port as it stood then.
// So the line runs the same whenever the port is looked at, and a late tick
// changes only when its Read sees what had arrived by then.
//
// As on a serial port, bytes written while the port is closed go out with
// the first Write after the opening.
class SimulatedPort : public Transport {
public:
    // Milliseconds on a clock that never goes back.
    using Clock = std::function<double()>;
    static Clock SteadyClock();

    // The instrument of the simulator's options: its rate, parity and
    // language, how it shapes its answers and when it falls silent. Time
    // counts from now.
    explicit SimulatedPort(const sim::Options& instrument, Clock clock = SteadyClock(),
                           uint32_t seed = std::random_device{}());

    void SetActive(bool active) override;
    bool Active() const override { return active_; }
    void SetPortNo(int portNo) override;
    int PortNo() const override { return portNo_; }
    int Read(uint8_t* buffer, int max) override;
    int Write(const uint8_t* data, int length) override;
    void Purge() override;
    LineControl* Line() override { return &line_; }
    std::string Description() const override;

    const sim::Instrument& Instrument() const { return instrument_; }

private:
    // What a receiver must share with the sender to read its bytes.
    struct Format {
        uint32_t baud;
        uint32_t parity;  // 0 none, 1 odd, 2 even, 3 mark, 4 space
        int byteSize;
        friend bool operator==(const Format&, const Format&) = default;
    };
    // The bytes of one Write on their way to the instrument.
    struct Message {
        double arrives;  // ms: its last byte is in
        std::string bytes;
        Format format;
    };
    // One byte of an answer on its way to the port.
    struct Byte {
        double arrives;
        uint8_t value;
        Format format;
    };

    void CatchUp();
    void Hear(const Message& message);
    void SendAnswers(sim::Outbox::Clock::time_point due);
    void ArriveAtPort(double now);
    void SendUnsent();
    void Close();
    Format PortFormat() const;
    Format InstrumentFormat(uint32_t baud) const;
    char Noise();
    static sim::Outbox::Clock::time_point At(double ms);
    static double Ms(sim::Outbox::Clock::time_point at);

    Clock clock_;
    double start_;
    double now_ = 0;  // ms since start, as far as the line has been brought
    std::mt19937 random_;

    // The PC's end.
    bool active_ = false;
    int portNo_ = 2;
    KeptLineFormat line_{[this] { Close(); }};
    PortQueues queues_{HeldWrites::atFirstWrite};

    // The instrument's end.
    sim::Instrument instrument_;
    uint32_t instrumentParity_;
    sim::MessageReader reader_;
    sim::Outbox outbox_;
    sim::Silence silence_;
    uint32_t sendingBaud_;  // a new rate counts once the answers before it are out

    // The wire, one way each.
    std::deque<Message> toInstrument_;
    double toInstrumentFree_ = 0;
    std::deque<Byte> toPort_;
    double toPortFree_ = 0;
};

}  // namespace vantiro
