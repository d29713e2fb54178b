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
    active_ = active;
}

void SimulatedPort::SetPortNo(int portNo) {
    Close();
    portNo_ = portNo;
}

int SimulatedPort::Read(uint8_t* buffer, int max) {
    CatchUp();
    int n = 0;
    for (; n < max && !received_.empty(); ++n) {
        buffer[n] = received_.front();
        received_.pop_front();
    }
    return n;
}

int SimulatedPort::Write(const uint8_t* data, int length) {
    CatchUp();
    const size_t accepted =
        std::min(static_cast<size_t>(std::max(length, 0)), kQueueLimit - unsent_.size());
    unsent_.append(reinterpret_cast<const char*>(data), accepted);
    if (active_) SendUnsent();
    return static_cast<int>(accepted);
}

// What reached the port while it was closed was lost then; nothing else
// waits outside the receive queue.
void SimulatedPort::Purge() {}

std::string SimulatedPort::Description() const {
    return "simulated instrument, no device";
}

void SimulatedPort::SetBaud(TBaudRate baud) {
    Close();
    baud_ = baud;
}

void SimulatedPort::SetParity(TParity parity) {
    Close();
    parity_ = parity;
}

void SimulatedPort::SetByteSize(int byteSize) {
    Close();
    byteSize_ = byteSize;
}

// The line runs with two stop bits and no flow control whatever is set; a
// setting still closes the port, as on a serial port.
void SimulatedPort::SetStopBits(TStopBits) {
    Close();
}

void SimulatedPort::SetFlowControl(TFlowControl) {
    Close();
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
        if (active_ && received_.size() < kQueueLimit) received_.push_back(value);
        toPort_.pop_front();
    }
}

// Bytes written while the port was closed go out ahead of the new ones.
void SimulatedPort::SendUnsent() {
    if (unsent_.empty()) return;
    const Format format = PortFormat();
    toInstrumentFree_ = std::max(now_, toInstrumentFree_) +
                        ByteMs(format.baud) * static_cast<double>(unsent_.size());
    toInstrument_.push_back({toInstrumentFree_, std::move(unsent_), format});
    unsent_.clear();
}

SimulatedPort::Format SimulatedPort::PortFormat() const {
    return {static_cast<uint32_t>(BaudRateValue(baud_)), static_cast<uint32_t>(parity_), byteSize_};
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
