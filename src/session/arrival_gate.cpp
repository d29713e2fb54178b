#include "session/arrival_gate.h"

#include <array>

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
        const int taken = static_cast<int>(queue_.Append(chunk.data(), static_cast<size_t>(got)));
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
    return max <= 0 ? 0 : static_cast<int>(queue_.Take(buffer, static_cast<size_t>(max)));
}

}  // namespace vantiro
