#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <utility>

namespace vantiro {
// The keys typed on the PC's keyboard that wait behind the one-place command
// slot. A typist is faster than the line: where a click replaces the command
// that waits, a typed key must not be lost, so keys line up here, oldest
// first, and move into the slot one at a time as it empties. Keys typed
// while the queue is full are dropped.
class TypedKeys {
public:
    static constexpr std::size_t kCapacity = 16;

    // False when the queue is full and the command is dropped.
    bool Push(const std::string& command) {
        if (commands_.size() >= kCapacity) return false;
        commands_.push_back(command);
        return true;
    }
    // The oldest command, taken out of the queue; the queue must not be empty.
    std::string Pop() {
        std::string command = std::move(commands_.front());
        commands_.pop_front();
        return command;
    }
    void Clear() { commands_.clear(); }
    bool Empty() const { return commands_.empty(); }
    std::size_t Size() const { return commands_.size(); }

private:
    std::deque<std::string> commands_;
};

}  // namespace vantiro
