#include "sim/outbox.h"

#include <algorithm>

namespace sim {

Outbox::Outbox(Shaping shaping, uint32_t seed) : shaping_(shaping), random_(seed) {}

void Outbox::Queue(const std::vector<std::string>& frames, Clock::time_point now) {
    Clock::time_point due = now + shaping_.delay;
    if (!chunks_.empty()) due = std::max(due, chunks_.back().due);

    bool first = true;
    for (const std::string& frame : frames) {
        const std::size_t pieces =
            std::clamp<std::size_t>(static_cast<std::size_t>(std::max(shaping_.pieces, 1)), 1,
                                    std::max<std::size_t>(frame.size(), 1));
        std::string lead = shaping_.garbage ? Garbage() : std::string();
        std::size_t begin = 0;
        for (std::size_t i = 0; i < pieces; ++i) {
            const std::size_t end = frame.size() * (i + 1) / pieces;
            if (!first && pieces > 1) due += kPiecePause;
            first = false;
            chunks_.push_back({due, lead + frame.substr(begin, end - begin)});
            lead.clear();
            begin = end;
        }
    }
}

std::string Outbox::TakeDue(Clock::time_point now) {
    std::string bytes;
    while (!chunks_.empty() && chunks_.front().due <= now) {
        bytes += chunks_.front().bytes;
        chunks_.pop_front();
    }
    return bytes;
}

std::optional<Outbox::Clock::time_point> Outbox::NextDue() const {
    if (chunks_.empty()) return std::nullopt;
    return chunks_.front().due;
}

// 1 to 6 bytes of noise. It never holds SOH, SUB, CR or LF: those are the
// markers the PC finds frames by, and noise that completed a marker pattern
// would be taken for a real frame, which no reader could tell apart.
std::string Outbox::Garbage() {
    std::uniform_int_distribution<int> length(1, 6);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string noise;
    for (int n = length(random_); n > 0;) {
        const char c = static_cast<char>(byte(random_));
        if (c == '\x01' || c == '\x1A' || c == '\r' || c == '\n') continue;
        noise += c;
        --n;
    }
    return noise;
}

}  // namespace sim
