#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace vantiro {
// How many bytes each of a port's two queues holds.
inline constexpr size_t kQueueLimit = 255;

// One of a port's queues: bytes in the order they came, at most
// kQueueLimit of them; what finds it full is dropped, and the oldest stay.
// The bytes never move while nothing is taken, so a write the system
// carries out in the background may point into the queue.
class ByteQueue {
public:
    // Keeps the first bytes that fit; how many.
    size_t Append(const uint8_t* data, size_t length);
    // Moves up to max of the oldest bytes into buffer; how many.
    size_t Take(uint8_t* buffer, size_t max);
    // Forgets the oldest count bytes.
    void Drop(size_t count);
    void Clear() { size_ = 0; }

    const uint8_t* Data() const { return bytes_.data(); }
    size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }

private:
    std::array<uint8_t, kQueueLimit> bytes_{};
    size_t size_ = 0;
};

// When bytes written while the port was closed leave the transmit queue.
// Either way they go in order, ahead of everything written after them.
enum class HeldWrites {
    // With the first Write after the opening (the serial component's rule).
    atFirstWrite,
    // At the opening itself, as soon as the line can take them.
    atOpening,
};

// A port's receive and transmit queues, which survive its closing: Read
// after a close still returns what was received before it, and what was
// written while closed waits for the opening, as held says.
class PortQueues {
public:
    explicit PortQueues(HeldWrites held) : held_(held) {}

    // Bytes from the line: what finds the receive queue full is lost, as
    // if it had arrived then.
    void Arrived(const uint8_t* data, size_t length) { received_.Append(data, length); }
    size_t ReceiveRoom() const { return kQueueLimit - received_.Size(); }
    // Transport::Read on the receive queue.
    int Read(uint8_t* buffer, int max);

    // Transport::Write on the transmit queue: queues what fits, how many.
    int Write(const uint8_t* data, int length);
    // What waits to be sent, oldest first, and forgetting what went.
    const uint8_t* Unsent() const { return unsent_.Data(); }
    size_t UnsentSize() const { return unsent_.Size(); }
    void Sent(size_t count) { unsent_.Drop(count); }

    // Whether an opening sends what waits, rather than the next Write.
    bool SendsAtOpening() const { return held_ == HeldWrites::atOpening; }

private:
    HeldWrites held_;
    ByteQueue received_;
    ByteQueue unsent_;
};

}  // namespace vantiro
