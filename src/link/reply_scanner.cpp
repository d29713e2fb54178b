// Timer0Timer: gathers received bytes and recognises the instrument's frames.
#include <cstring>

#include "link/device_link.h"

namespace vantiro {
namespace {

constexpr uint8_t kCR = 0x0D, kLF = 0x0A, kSUB = 0x1A, kSOH = 0x01;
constexpr int kUpLength = 22;
constexpr int kCursorLength = 6;
constexpr int kDisplayLength = 49;
constexpr int kRowWidth = 20;

// A row ends at its first zero byte, if any, within its 20 bytes.
std::string RowAt(const uint8_t* row) {
    const void* zero = std::memchr(row, 0, kRowWidth);
    const size_t length = zero ? static_cast<const uint8_t*>(zero) - row : kRowWidth;
    return std::string(reinterpret_cast<const char*>(row), length);
}

}  // namespace

void DeviceLink::Timer0Timer() {
    LinkState& s = state;
    if (s.replyState == kReplied) {
        // Pacing: after a reply the port is left alone for quietLimit ticks.
        ++s.quietTicks;
        if (s.quietTicks >= s.quietLimit) s.replyState = kQuiet;
        return;
    }
    s.quietTicks = 0;
    const int count = device_.Read(s.rxChunk.data(), static_cast<int>(s.rxChunk.size()));
    for (int i = 0; i < count; ++i) {
        s.rxBuffer[s.rxLength] = s.rxChunk[i];
        ++s.rxLength;
        if (s.rxLength == 255) s.rxLength = 0;  // the 255th byte empties the buffer
    }
    const uint8_t* b = s.rxBuffer.data();

    if (s.linkPhase == kSearching) {
        for (int p = 0; p + kUpLength <= s.rxLength; ++p) {
            if (b[p] == 'U' && b[p + 1] == 'P' && b[p + 20] == kCR && b[p + 21] == kLF) {
                s.linkPhase = kFound;
                s.replyState = kReplied;
                break;
            }
        }
        return;
    }

    for (int p = 0; p + kCursorLength <= s.rxLength; ++p) {
        if (b[p] == kSUB && b[p + 5] == kCR) {
            const int tens = static_cast<int8_t>(b[p + 3]) - 48;
            const int units = static_cast<int8_t>(b[p + 4]) - 48;
            s.cursorColumn = static_cast<uint32_t>(tens * 10 + units);
            break;
        }
    }

    for (int p = 0; p + kDisplayLength <= s.rxLength; ++p) {
        if (b[p] == kSOH && b[p + 21] == kCR && b[p + 22] == kLF && b[p + 46] == kSUB &&
            b[p + 47] == kCR && b[p + 48] == kLF) {
            s.lcdLine1 = RowAt(b + p + 1);
            s.lcdLine2 = RowAt(b + p + 24);
            s.rxLength = 0;
            s.replyState = kReplied;
            break;
        }
    }
}

}  // namespace vantiro
