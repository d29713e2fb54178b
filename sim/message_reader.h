#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace sim {

struct Message {
    std::string text;  // the command text, without CR and LF
    std::string raw;   // every byte since the previous message, framing included
};

// Cuts the bytes from the PC into messages. The PC frames its messages in
// three ways (CR CR CR text CR, CR LF text CR, CR LF text CR LF), so any CR
// or LF ends a text and empty texts between them are framing. A text is
// complete at the CR or LF that ends it.
class MessageReader {
public:
    // Longer texts are noise (nothing the PC sends comes near it) and are
    // dropped rather than kept growing.
    static constexpr std::size_t kMaxText = 64;

    std::vector<Message> Feed(std::string_view bytes);

    // Bytes that were dropped as overlong since the last call.
    std::size_t TakeDropped();

private:
    std::string text_;
    std::string raw_;
    bool overlong_ = false;
    std::size_t dropped_ = 0;
};

}  // namespace sim
