/*
 * Rations notes by their text and by a one-minute window that opens with the first note. Once
 * something has been held back, Let no longer renews the window: the caller has to call HeldBack
 * when Due comes, or the share stays used up.
 */
#include "serial/note_gate.h"

namespace vantiro {

bool NoteGate::Let(const std::string& text, Time now) {
    if (!minuteStarted_ || now - *minuteStarted_ >= kMinute) {
        // A minute with nothing held back ends quietly.
        if (held_ == 0) {
            minuteStarted_ = now;
            let_ = 0;
        }
    }
    if (text == last_ || let_ >= kPerMinute) {
        ++held_;
        return false;
    }
    last_ = text;
    ++let_;
    return true;
}

std::optional<NoteGate::Time> NoteGate::Due() const {
    if (held_ == 0 || !minuteStarted_) return std::nullopt;
    return *minuteStarted_ + kMinute;
}

std::string NoteGate::HeldBack(Time now) {
    const std::optional<Time> due = Due();
    if (!due || now < *due) return {};
    const std::string line = std::to_string(held_) +
                             (held_ == 1 ? " further note" : " further notes") +
                             " on the server over the last minute left out: it keeps repeating or "
                             "changing what it does";
    held_ = 0;
    let_ = 0;
    minuteStarted_ = now;
    // Forgetting the last note lets the same text through once in the new minute.
    last_.clear();
    return line;
}

}  // namespace vantiro
