#include "session/arrival_gate.h"

#include <algorithm>
#include <cstring>

namespace vantiro {

// The port is emptied whatever fits: what it holds beyond the room left
// found the queue full, and keeping it for later would keep newer bytes
// than the queue would.
int ArrivalGate::Admit() {
    int kept = 0;
    std::array<uint8_t, 256> chunk;
    for (;;) {
        const int got = port_.Read(chunk.data(), static_cast<int>(chunk.size()));
        if (got <= 0) {
            active_ = port_.Active();
            return kept;
        }
        const int taken = std::min(got, kQueueLimit - waiting_);
        std::memcpy(queue_.data() + waiting_, chunk.data(), static_cast<size_t>(taken));
        waiting_ += taken;
        admitted_ += taken;
        kept += taken;
    }
}

void ArrivalGate::SetActive(bool active) {
    const bool wasActive = port_.Active();
    try {
        port_.SetActive(active);
    } catch (const EComm32Error&) {
        active_ = port_.Active();
        throw;
    }
    active_ = port_.Active();
    if (active_ && !wasActive) ++openings_;
}

int ArrivalGate::Read(uint8_t* buffer, int max) {
    const int count = std::clamp(max, 0, waiting_);
    std::memcpy(buffer, queue_.data(), static_cast<size_t>(count));
    std::memmove(queue_.data(), queue_.data() + count, static_cast<size_t>(waiting_ - count));
    waiting_ -= count;
    return count;
}

}  // namespace vantiro
