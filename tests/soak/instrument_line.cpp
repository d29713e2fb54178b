/*
 * Plays the instrument's end of a serial line in simulated time. A write on the port reaches Hear,
 * waits in toInstrument_ until its last byte is due, and then passes through Deliver to the
 * reader, the instrument and the outbox. SendAnswers puts the outbox's due bytes on the wire one
 * by one, and DeliverToPanel hands the arrived ones to the port. Random draws share one generator,
 * so the seed and the order of calls decide them.
 */
#include "instrument_line.h"

#include <algorithm>
#include <chrono>

namespace vantiro::soak {

// The callback holds this, so the line must stay at its address for as long as the port can call
// it. Restart has to run here because it creates the instrument and the outbox that the other
// methods dereference.
InstrumentLine::InstrumentLine(FakeTransport& port, uint32_t seed) : port_(port), random_(seed) {
    port_.onLine = [this](const std::string& bytes) { Hear(bytes); };
    Restart(9600, 0);
}

// The clock and the shaping carry over a restart; a silence does not.
void InstrumentLine::Restart(uint32_t baud, uint32_t parity) {
    sim::TransmitterSettings settings;
    settings.baud = baud;
    instrument_ = std::make_unique<sim::Instrument>(settings);
    reader_ = sim::MessageReader();
    outbox_ = std::make_unique<sim::Outbox>(shaping_, static_cast<uint32_t>(random_()));
    silence_ = sim::Silence({});
    parity_ = parity;
    sendingBaud_ = baud;
    toInstrument_.clear();
    toPanel_.clear();
}

void InstrumentLine::SetShaping(const sim::Shaping& shaping) {
    shaping_ = shaping;
    outbox_ = std::make_unique<sim::Outbox>(shaping_, static_cast<uint32_t>(random_()));
    sendingBaud_ = instrument_->Baud();
}

void InstrumentLine::SetSilence(const sim::SilenceRule& rule) {
    silence_ = sim::Silence(rule);
    silenceFrom_ = now_;
}

// The code is given at the instrument's own rate so that it is understood, and the reply is
// dropped. With answers still queued, sendingBaud_ keeps the old rate until SendAnswers has
// emptied the outbox.
void InstrumentLine::SetBaudCode(char code) {
    instrument_->Handle(std::string("BAUDRATE") + code, instrument_->Baud(), now_ / 1000);
    if (!outbox_->NextDue()) sendingBaud_ = instrument_->Baud();
}

void InstrumentLine::NoiseToPanel(int length) {
    if (port_.Active()) port_.Receive(Noise(static_cast<std::size_t>(length)));
}

void InstrumentLine::NoiseToInstrument(int length) {
    // Noise is heard at no line rate the instrument understands.
    Deliver({now_, Noise(static_cast<std::size_t>(length)), 0, parity_});
}

// A Write that reached the line: its bytes follow those still on the wire.
void InstrumentLine::Hear(const std::string& bytes) {
    const auto baud = static_cast<uint32_t>(BaudRateValue(port_.applied.baud));
    // Writes queue behind each other. At 9600 baud a byte takes 11000 / 9600 = 1.146 ms, so ten
    // bytes written at 100 ms on an idle line are due at 111.46, and ten more written at 105 at
    // 122.92.
    const double start = std::max(now_, toInstrumentFree_);
    toInstrumentFree_ = start + ByteTime(baud) * static_cast<double>(bytes.size());
    toInstrument_.push_back(
        {toInstrumentFree_, bytes, baud, static_cast<uint32_t>(port_.applied.parity)});
}

void InstrumentLine::Advance(int64_t nowMs) {
    now_ = static_cast<double>(nowMs);
    // Due times never decrease along the queue, so the loop can stop at the first message that is
    // not due.
    while (!toInstrument_.empty() && toInstrument_.front().due <= now_) {
        Deliver(toInstrument_.front());
        toInstrument_.pop_front();
    }
    SendAnswers();
    DeliverToPanel();
}

// What the instrument hears at settings other than its own is noise, and it
// neither obeys nor answers it.
void InstrumentLine::Deliver(const Message& message) {
    const bool understood = message.baud == instrument_->Baud() && message.parity == parity_;
    const double seconds = now_ / 1000;
    for (const sim::Message& heard :
         reader_.Feed(understood ? message.bytes : Noise(message.bytes.size()))) {
        if (silence_.Silent((now_ - silenceFrom_) / 1000)) continue;
        const sim::Reply reply =
            instrument_->Handle(heard.text, understood ? message.baud : 0, seconds);
        // Only a message that gets an answer counts towards the silence rule.
        if (reply.frames.empty()) continue;
        outbox_->Queue(reply.frames, At(now_));
        silence_.CountReply();
    }
    reader_.TakeDropped();
}

// An answer goes out at the rate the instrument had when it was asked; a
// new rate counts from the moment nothing older is left to send.
void InstrumentLine::SendAnswers() {
    for (const char c : outbox_->TakeDue(At(now_))) {
        toPanelFree_ = std::max(now_, toPanelFree_) + ByteTime(sendingBaud_);
        toPanel_.push_back({toPanelFree_, static_cast<uint8_t>(c), sendingBaud_, parity_});
    }
    if (!outbox_->NextDue()) sendingBaud_ = instrument_->Baud();
}

void InstrumentLine::DeliverToPanel() {
    arriving_.clear();
    const auto baud = static_cast<uint32_t>(BaudRateValue(port_.applied.baud));
    const auto parity = static_cast<uint32_t>(port_.applied.parity);
    while (!toPanel_.empty() && toPanel_.front().due <= now_) {
        const Byte& byte = toPanel_.front();
        // Settings are compared as they are on arrival. A mismatch changes the byte's value but
        // not the number of bytes.
        if (byte.baud == baud && byte.parity == parity)
            arriving_ += static_cast<char>(byte.value);
        else
            arriving_ += static_cast<char>(random_());
        toPanel_.pop_front();
    }
    if (port_.Active() && !arriving_.empty()) port_.Receive(arriving_);
}

std::string InstrumentLine::Noise(std::size_t length) {
    std::string noise(length, '\0');
    for (char& c : noise) c = static_cast<char>(random_());
    return noise;
}

// Counts simulated milliseconds from the epoch of the outbox's clock type, so that its delays
// follow Advance and not real time.
sim::Outbox::Clock::time_point InstrumentLine::At(double ms) const {
    return sim::Outbox::Clock::time_point(std::chrono::duration_cast<sim::Outbox::Clock::duration>(
        std::chrono::duration<double, std::milli>(ms)));
}

}  // namespace vantiro::soak
