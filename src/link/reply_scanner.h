#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "link/display.h"
#include "link/link_observer.h"
#include "link/transport.h"

namespace vantiro {
// Where the line stands between a message and its reply (replyState).
enum class ReplyState : int32_t {
    replied = 0,   // a reply was just taken; the port is left alone for quietLimit ticks
    awaiting = 1,  // a message went out and its reply has not come
    quiet = 66,    // quiet long enough since the last reply: the next message may go
};

// The receiving half of the link, run by Timer0 every 40 ms: it gathers the
// bytes the port received and recognises the instrument's three frames, the
// "UP" reply, the cursor frame and the display frame. The widths are the ones
// the frame rules are stated in: rxLength counts signed, the cursor column is
// built from signed bytes and kept unsigned.
class ReplyScanner {
public:
    explicit ReplyScanner(Transport& device) : device_(device) {}

    // One Timer0 tick. While the link searches only the "UP" reply is looked
    // for; the result is true on the tick that recognises one.
    [[nodiscard]] bool Timer0Timer(bool searching);

    // A message has gone out (SendToDevice): its reply is awaited.
    void MarkAwaiting() { replyState_ = ReplyState::awaiting; }
    // The fall-back to the search: no cursor until a cursor frame brings one.
    void ForgetCursor() { cursorColumn_ = kNoCursor; }
    // A search step, or the fall-back to the search: what was gathered came
    // at settings that are no longer tried. An "UP" reply left in it would
    // end the new search at once, at whatever settings the port has; noise
    // left in it would bring the buffer's emptying at the 255th byte into
    // the middle of the step's "UP" reply, and the step would be missed.
    void ForgetGathered() { rxLength_ = 0; }
    // The pacing of the baud in use: Timer0 ticks of quiet after a reply.
    void SetQuietLimit(int32_t quietLimit) { quietLimit_ = quietLimit; }
    // Who hears every byte read from the port; none when null.
    void SetObserver(LinkObserver* observer) { observer_ = observer; }

    // Whether what is gathered already holds what a reading tick would take
    // with no further byte: the "UP" reply while searching, else a display
    // frame or a cursor frame that moves the cursor.
    bool HoldsNews(bool searching) const;
    // Which Timer0 tick from now is the first to read the port: the next
    // one, unless the line is left alone for the quiet after a reply. A
    // message sent meanwhile makes it sooner.
    int32_t TicksUntilRead() const {
        if (replyState_ != ReplyState::replied) return 1;
        return (quietLimit_ - quietTicks_ > 1 ? quietLimit_ - quietTicks_ : 1) + 1;
    }

    ReplyState replyState() const { return replyState_; }
    int32_t quietTicks() const { return quietTicks_; }
    int32_t quietLimit() const { return quietLimit_; }
    int32_t rxLength() const { return rxLength_; }
    const std::string& lcdLine1() const { return lcdLine1_; }
    const std::string& lcdLine2() const { return lcdLine2_; }
    uint32_t cursorColumn() const { return cursorColumn_; }

private:
    void Gather(int count);
    bool HoldsUpReply() const;
    // Where the first cursor frame or display frame starts; -1 if none.
    int FindCursorFrame() const;
    int FindDisplayFrame() const;
    uint32_t CursorColumnAt(int p) const;
    void TakeCursorFrame();
    void TakeDisplayFrame();

    Transport& device_;
    LinkObserver* observer_ = nullptr;
    std::array<uint8_t, 256> rxChunk_{};   // one read from the port
    std::array<uint8_t, 256> rxBuffer_{};  // bytes gathered since it was last emptied
    int32_t rxLength_ = 0;                 // 0..254
    ReplyState replyState_ = ReplyState::replied;
    int32_t quietTicks_ = 0;  // Timer0 ticks counted while replied
    int32_t quietLimit_ = 0;
    std::string lcdLine1_, lcdLine2_;  // the instrument's rows as last received
    uint32_t cursorColumn_ = kNoCursor;
};

}  // namespace vantiro
