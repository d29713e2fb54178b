#include "demo/simulated_port.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace vantiro {
namespace {

constexpr double kNever = std::numeric_limits<double>::infinity();

// A start bit, eight data bits and two stop bits.
double ByteMs(uint32_t baud) {
    return 11000.0 / baud;
}

sim::TransmitterSettings SettingsOf(const sim::Options& options) {
    sim::TransmitterSettings settings;
    settings.baud = options.baud;
    settings.language = options.language;
    return settings;
}

uint32_t ParityCode(sim::Parity parity) {
    switch (parity) {
        case sim::Parity::Odd: return ptOddParity;
        case sim::Parity::Even: return ptEvenParity;
        case sim::Parity::None: break;
    }
    return ptNoParity;
}

}  // namespace

SimulatedPort::Clock SimulatedPort::SteadyClock() {
    return [] {
        return std::chrono::duration<double, std::milli>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

SimulatedPort::SimulatedPort(const sim::Options& instrument, Clock clock, uint32_t seed)
    : clock_(std::move(clock)),
      start_(clock_()),
      random_(seed),
      instrument_(SettingsOf(instrument)),
      instrumentParity_(ParityCode(instrument.parity)),
      outbox_(instrument.shaping, static_cast<uint32_t>(random_())),
      silence_(instrument.silence),
      sendingBaud_(instrument_.Baud()) {}

// Opening never fails: there is no device to be missing, busy or forbidden.
void SimulatedPort::SetActive(bool active) {
    CatchUp();
    const bool opening = active && !active_;
    active_ = active;
    if (opening && queues_.SendsAtOpening()) SendUnsent();
}

void SimulatedPort::SetPortNo(int portNo) {
    Close();
    portNo_ = portNo;
}

int SimulatedPort::Read(uint8_t* buffer, int max) {
    CatchUp();
    return queues_.Read(buffer, max);
}

int SimulatedPort::Write(const uint8_t* data, int length) {
    CatchUp();
    const int accepted = queues_.Write(data, length);
    if (active_) SendUnsent();
    return accepted;
}

// What reached the port while it was closed was lost then; nothing else
// waits outside the receive queue.
void SimulatedPort::Purge() {}

std::string SimulatedPort::Description() const {
    return "simulated instrument, no device";
}

void SimulatedPort::Close() {
    CatchUp();
    active_ = false;
}

// Everything due by now, the earliest first: a message that has arrived
// may be answered before the next one arrives, and an answer leaves the
// instrument when it is due, not when the port is next looked at.
void SimulatedPort::CatchUp() {
    const double now = std::max(now_, clock_() - start_);
    for (;;) {
        const double heard = toInstrument_.empty() ? kNever : toInstrument_.front().arrives;
        const auto due = outbox_.NextDue();
        const double answer = due ? Ms(*due) : kNever;
        if (std::min(heard, answer) > now) break;
        if (heard <= answer) {
            Hear(toInstrument_.front());
            toInstrument_.pop_front();
        } else {
            SendAnswers(*due);
        }
    }
    ArriveAtPort(now);
    now_ = now;
}

// The instrument reads what it hears at other settings than its own as
// noise, and neither obeys nor answers it.
void SimulatedPort::Hear(const Message& message) {
    const bool understood = message.format == InstrumentFormat(instrument_.Baud());
    std::string noise;
    if (!understood)
        for (size_t i = 0; i < message.bytes.size(); ++i) noise += Noise();
    const double seconds = message.arrives / 1000;
    for (const sim::Message& heard : reader_.Feed(understood ? message.bytes : noise)) {
        if (silence_.Silent(seconds)) continue;
        const sim::Reply reply =
            instrument_.Handle(heard.text, understood ? message.format.baud : 0, seconds);
        if (reply.frames.empty()) continue;
        outbox_.Queue(reply.frames, At(message.arrives));
        silence_.CountReply();
    }
    reader_.TakeDropped();
    if (!outbox_.NextDue()) sendingBaud_ = instrument_.Baud();
}

// An answer goes out at the rate the instrument had when it was asked; a
// new rate counts once nothing older is left to send.
void SimulatedPort::SendAnswers(sim::Outbox::Clock::time_point due) {
    const Format format = InstrumentFormat(sendingBaud_);
    const double at = Ms(due);
    for (const char c : outbox_.TakeDue(due)) {
        toPortFree_ = std::max(at, toPortFree_) + ByteMs(format.baud);
        toPort_.push_back({toPortFree_, static_cast<uint8_t>(c), format});
    }
    if (!outbox_.NextDue()) sendingBaud_ = instrument_.Baud();
}

// The port's settings cannot have changed since the line was last brought
// up to date: every change brings it up to date first.
void SimulatedPort::ArriveAtPort(double now) {
    const Format port = PortFormat();
    while (!toPort_.empty() && toPort_.front().arrives <= now) {
        const Byte& byte = toPort_.front();
        const char value = byte.format == port ? static_cast<char>(byte.value) : Noise();
        if (active_) queues_.Arrived(reinterpret_cast<const uint8_t*>(&value), 1);
        toPort_.pop_front();
    }
}

// Bytes written while the port was closed go out ahead of the new ones.
void SimulatedPort::SendUnsent() {
    const size_t count = queues_.UnsentSize();
    if (count == 0) return;
    const Format format = PortFormat();
    toInstrumentFree_ =
        std::max(now_, toInstrumentFree_) + ByteMs(format.baud) * static_cast<double>(count);
    toInstrument_.push_back({toInstrumentFree_,
                             std::string(reinterpret_cast<const char*>(queues_.Unsent()), count),
                             format});
    queues_.Sent(count);
}

SimulatedPort::Format SimulatedPort::PortFormat() const {
    const PortLineFormat& line = line_.Format();
    return {static_cast<uint32_t>(BaudRateValue(line.baud)), static_cast<uint32_t>(line.parity),
            line.byteSize};
}

SimulatedPort::Format SimulatedPort::InstrumentFormat(uint32_t baud) const {
    return {baud, instrumentParity_, 8};
}

char SimulatedPort::Noise() {
    return static_cast<char>(random_());
}

sim::Outbox::Clock::time_point SimulatedPort::At(double ms) {
    return sim::Outbox::Clock::time_point(std::chrono::duration_cast<sim::Outbox::Clock::duration>(
        std::chrono::duration<double, std::milli>(ms)));
}

double SimulatedPort::Ms(sim::Outbox::Clock::time_point at) {
    return std::chrono::duration<double, std::milli>(at.time_since_epoch()).count();
}

}  // namespace vantiro
