// Feeds arbitrary bytes to the client's side of a device server's Telnet
// stream, cut into pieces as the network might cut it, and checks that what
// comes out stays within what went in: no piece makes more line bytes than
// it brought, more answers than it asked for, or more events than it could
// carry. The line's bytes, doubled as the client sends them, read back the
// same through a fresh codec.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "link/line_format_exchange.h"
#include "link/rfc2217_codec.h"

using namespace vantiro;

namespace {

void Check(bool ok, const char* what) {
    if (!ok) {
        std::fprintf(stderr, "invariant broken: %s\n", what);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    // The first byte sets where the stream is cut.
    const size_t piece = 1 + data[0] % 64;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    Rfc2217Codec codec;
    codec.Offers();
    LineFormatExchange exchange;
    exchange.Ask({2400, 8, telnet::kParityNone, telnet::kStopTwo});
    std::string allData;
    for (size_t at = 0; at < stream.size(); at += piece) {
        const std::string_view bytes = stream.substr(at, piece);
        CodecOutput out;
        codec.Take(bytes, out);
        Check(out.data.size() <= bytes.size(), "more line bytes than came in");
        // Each answer is three bytes, owed to a request the piece ended.
        Check(out.reply.size() <= 3 * bytes.size(), "more answers than requests");
        Check(out.reply.size() % 3 == 0, "an answer cut short");
        Check(out.events.size() <= bytes.size(), "more events than bytes");
        for (const ComPortEvent& event : out.events)
            if (event.kind == ComPortEvent::Kind::answered)
                exchange.Answered(event.parameter, event.value);
        allData += out.data;
    }
    exchange.Unanswered();

    // Doubling and undoing it give the bytes back, however they are cut.
    std::string escaped;
    Rfc2217Codec::Escape(allData, escaped);
    Rfc2217Codec reader;
    CodecOutput back;
    for (size_t at = 0; at < escaped.size(); at += piece)
        reader.Take(std::string_view(escaped).substr(at, piece), back);
    Check(back.data == allData, "the line's bytes changed on the way back");
    Check(back.reply.empty() && back.events.empty(), "the line's bytes read as commands");
    return 0;
}
