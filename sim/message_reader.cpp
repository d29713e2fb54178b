/*
 * Gathers bytes into text_ and raw_ across calls, so a message may arrive split over several
 * reads, and emits it at the separator that ends a non-empty text.
 */
#include "sim/message_reader.h"

namespace sim {

std::vector<Message> MessageReader::Feed(std::string_view bytes) {
    std::vector<Message> messages;
    for (const char c : bytes) {
        const bool separator = c == '\r' || c == '\n';
        if (overlong_) {
            // The separator that ends an overlong text is counted as dropped too, and gathering
            // starts afresh after it.
            ++dropped_;
            overlong_ = !separator;
            continue;
        }
        raw_ += c;
        if (!separator) {
            text_ += c;
            if (text_.size() > kMaxText) {
                // Counts the framing as well: CR LF and 65 characters make 67 dropped bytes.
                dropped_ += raw_.size();
                raw_.clear();
                text_.clear();
                overlong_ = true;
            }
        } else if (!text_.empty()) {
            messages.push_back({std::move(text_), std::move(raw_)});
            // A moved-from string has an unspecified value, so both are cleared before reuse.
            text_.clear();
            raw_.clear();
        } else if (raw_.size() > kMaxText) {
            // Keeps the last 64 framing bytes; those cut off are not counted in dropped_.
            raw_.erase(0, raw_.size() - kMaxText);  // a run of bare framing
        }
    }
    return messages;
}

std::size_t MessageReader::TakeDropped() {
    const std::size_t n = dropped_;
    dropped_ = 0;
    return n;
}

}  // namespace sim
