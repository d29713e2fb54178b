/*
 * Keeps each queue packed at the front of its fixed array, so taking bytes shifts the rest down.
 */
#include "link/port_queues.h"

#include <algorithm>
#include <cstring>

namespace vantiro {

size_t ByteQueue::Append(const uint8_t* data, size_t length) {
    // size_ never passes kQueueLimit, so the subtraction cannot wrap: with 250 bytes held, 10 more
    // keep 5.
    const size_t kept = std::min(length, kQueueLimit - size_);
    if (kept > 0) std::memcpy(bytes_.data() + size_, data, kept);
    size_ += kept;
    return kept;
}

size_t ByteQueue::Take(uint8_t* buffer, size_t max) {
    const size_t count = std::min(max, size_);
    if (count > 0) std::memcpy(buffer, bytes_.data(), count);
    Drop(count);
    return count;
}

void ByteQueue::Drop(size_t count) {
    count = std::min(count, size_);
    // Source and destination may overlap, which memmove allows and memcpy does not.
    std::memmove(bytes_.data(), bytes_.data() + count, size_ - count);
    size_ -= count;
}

int PortQueues::Read(uint8_t* buffer, int max) {
    return max <= 0 ? 0 : static_cast<int>(received_.Take(buffer, static_cast<size_t>(max)));
}

int PortQueues::Write(const uint8_t* data, int length) {
    return length <= 0 ? 0 : static_cast<int>(unsent_.Append(data, static_cast<size_t>(length)));
}

}  // namespace vantiro
