#include "link/reply_scanner.h"

#include <cstring>

namespace vantiro {
namespace {

constexpr uint8_t kCR = 0x0D, kLF = 0x0A, kSUB = 0x1A, kSOH = 0x01;
constexpr int kUpLength = 22;
constexpr int kCursorLength = 6;
constexpr int kDisplayLength = 49;

// A row ends at its first zero byte, if any, within its 20 bytes. Copied
// into the row kept, whose room is used again from reply to reply.
void TakeRow(const uint8_t* row, std::string& kept) {
    const void* zero = std::memchr(row, 0, kRowWidth);
    const size_t length = zero ? static_cast<const uint8_t*>(zero) - row : kRowWidth;
    kept.assign(reinterpret_cast<const char*>(row), length);
}

}  // namespace

bool ReplyScanner::Timer0Timer(bool searching) {
    if (replyState_ == ReplyState::replied) {
        // Pacing: after a reply the port is left alone for quietLimit ticks.
        ++quietTicks_;
        if (quietTicks_ >= quietLimit_) replyState_ = ReplyState::quiet;
        return false;
    }
    quietTicks_ = 0;
    const int count = device_.Read(rxChunk_.data(), static_cast<int>(rxChunk_.size()));
    if (observer_ && count > 0)
        observer_->BytesReceived(
            {reinterpret_cast<const char*>(rxChunk_.data()), static_cast<size_t>(count)});
    Gather(count);

    if (searching) {
        // The buffer is kept: its bytes stay in front of whatever comes next.
        if (!HoldsUpReply()) return false;
        replyState_ = ReplyState::replied;
        return true;
    }
    TakeCursorFrame();
    TakeDisplayFrame();
    return false;
}

void ReplyScanner::Gather(int count) {
    for (int i = 0; i < count; ++i) {
        rxBuffer_[rxLength_] = rxChunk_[i];
        ++rxLength_;
        if (rxLength_ == 255) rxLength_ = 0;  // the 255th byte empties the buffer
    }
}

bool ReplyScanner::HoldsUpReply() const {
    const uint8_t* b = rxBuffer_.data();
    for (int p = 0; p + kUpLength <= rxLength_; ++p)
        if (b[p] == 'U' && b[p + 1] == 'P' && b[p + 20] == kCR && b[p + 21] == kLF) return true;
    return false;
}

bool ReplyScanner::HoldsNews(bool searching) const {
    if (searching) return HoldsUpReply();
    const int cursor = FindCursorFrame();
    return FindDisplayFrame() >= 0 || (cursor >= 0 && CursorColumnAt(cursor) != cursorColumn_);
}

int ReplyScanner::FindCursorFrame() const {
    const uint8_t* b = rxBuffer_.data();
    for (int p = 0; p + kCursorLength <= rxLength_; ++p)
        if (b[p] == kSUB && b[p + 5] == kCR) return p;
    return -1;
}

int ReplyScanner::FindDisplayFrame() const {
    const uint8_t* b = rxBuffer_.data();
    for (int p = 0; p + kDisplayLength <= rxLength_; ++p)
        if (b[p] == kSOH && b[p + 21] == kCR && b[p + 22] == kLF && b[p + 46] == kSUB &&
            b[p + 47] == kCR && b[p + 48] == kLF)
            return p;
    return -1;
}

uint32_t ReplyScanner::CursorColumnAt(int p) const {
    const int tens = static_cast<int8_t>(rxBuffer_[p + 3]) - 48;
    const int units = static_cast<int8_t>(rxBuffer_[p + 4]) - 48;
    return static_cast<uint32_t>(tens * 10 + units);
}

// Only the first cursor frame counts; it is found again on every reading tick
// until a display frame empties the buffer.
void ReplyScanner::TakeCursorFrame() {
    if (const int p = FindCursorFrame(); p >= 0) cursorColumn_ = CursorColumnAt(p);
}

// Taking a display frame drops the whole buffer, bytes behind the frame too.
void ReplyScanner::TakeDisplayFrame() {
    const int p = FindDisplayFrame();
    if (p < 0) return;
    TakeRow(rxBuffer_.data() + p + 1, lcdLine1_);
    TakeRow(rxBuffer_.data() + p + 24, lcdLine2_);
    rxLength_ = 0;
    replyState_ = ReplyState::replied;
}

}  // namespace vantiro
