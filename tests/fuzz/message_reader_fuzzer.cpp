// Feeds arbitrary bytes, cut into arbitrary pieces, to the simulator's
// message reader and checks the messages it makes of them: however the
// bytes arrive, the same messages, each a bounded text without framing.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "sim/message_reader.h"

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

// What one reader made of the whole stream, gathered over all its feeds so that two ways of
// cutting can be compared.
struct Outcome {
    std::vector<sim::Message> messages;
    std::size_t dropped = 0;
};

// Checks each message before moving it into the outcome. The references text and raw point into
// that message, so they must not be used after the move.
void Take(sim::MessageReader& reader, std::string_view bytes, Outcome& outcome) {
    for (sim::Message& message : reader.Feed(bytes)) {
        const std::string& text = message.text;
        const std::string& raw = message.raw;
        Check(!text.empty() && text.size() <= sim::MessageReader::kMaxText,
              "a text is not empty and at most kMaxText bytes");
        Check(text.find_first_of("\r\n") == std::string::npos, "a text holds no CR or LF");
        Check(raw.size() >= text.size() + 1 && (raw.back() == '\r' || raw.back() == '\n'),
              "the raw bytes end with the separator that ends the text");
        // The size check above keeps this subtraction from wrapping. For the text "LCD" in the raw
        // bytes "\r\nLCD\r", 6 - 1 - 3 = 2 is where the text starts.
        Check(raw.compare(raw.size() - 1 - text.size(), text.size(), text) == 0,
              "the text comes just before its separator");
        Check(raw.size() <= 2 * sim::MessageReader::kMaxText + 1, "the raw bytes are bounded");
        outcome.messages.push_back(std::move(message));
    }
    outcome.dropped += reader.TakeDropped();
}

// The counts are compared first, so the loop's index is valid in both lists.
bool Same(const Outcome& a, const Outcome& b) {
    if (a.dropped != b.dropped || a.messages.size() != b.messages.size()) return false;
    for (std::size_t i = 0; i < a.messages.size(); ++i)
        if (a.messages[i].text != b.messages[i].text || a.messages[i].raw != b.messages[i].raw)
            return false;
    return true;
}

}  // namespace

// The first byte seeds the cuts; the rest is the line's bytes.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Without a first byte there is no seed, and size - 1 below would wrap to a huge length.
    if (size == 0) return 0;
    // Setting the low bit makes first bytes 6 and 7 cut alike.
    unsigned cuts = data[0] | 1u;
    const std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    sim::MessageReader whole;
    Outcome all;
    Take(whole, bytes, all);

    sim::MessageReader pieces;
    Outcome cut;
    std::size_t at = 0;
    while (at < bytes.size()) {
        cuts = cuts * 1103515245u + 12345u;
        // Takes the generator's upper bits, since the low ones repeat after few steps. A piece has
        // 0 to 79 bytes; an empty one tests a feed of nothing, and the next round draws a new
        // length.
        const std::size_t n = std::min<std::size_t>(bytes.size() - at, (cuts >> 16) % 80);
        Take(pieces, bytes.substr(at, n), cut);
        at += n;
    }
    Check(Same(all, cut), "pieces give the same messages as the whole");
    return 0;
}
