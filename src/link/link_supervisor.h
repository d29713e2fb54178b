#pragma once

#include <cstdint>
#include <string>

#include "link/display_mirror.h"
#include "link/link_observer.h"
#include "link/port_binding.h"
#include "link/reply_scanner.h"
#include "link/transport.h"

namespace vantiro {
// The supervisor's phase (linkPhase), in the codes the protocol gives them.
enum class LinkPhase : int32_t {
    running = 0,    // polling, sending queued commands, timing replies out
    searching = 1,  // trying the line search's steps until "UP" comes
    found = 2,      // "UP" came; the greeting is due
    language = 3,   // greeted for the first time this run; the language is due
};

// A port that is not open but may open by itself is tried again every this
// many ticks, about once a second: cheap, and soon enough that a re-plugged
// adapter is taken up before the user thinks of clicking anything.
inline constexpr int32_t kReopenTicks = 10;

// Nothing is due until something happens: a byte, a press, the port.
inline constexpr int64_t kNeverDue = INT64_MAX;

// The link supervisor, run by Timer1 every 100 ms: it finds the instrument's
// line settings by the line search, greets it, sends the language once per
// program run, then sends queued commands and polls, repeats unanswered
// messages and falls back to the search at the third time-out. While the
// port is not open it shows the port error and tries to open the port again
// every second when the reason can pass by itself; a device that went away
// under the open port sends the link back to the search, so that whatever
// is plugged in again is found from step 0. It drives the port binding, the
// reply scanner and the display mirror at fixed points of its tick. Tick
// counts keep the widths the timing rules are stated in.
class LinkSupervisor {
public:
    LinkSupervisor(Transport& device, PortBinding& port, ReplyScanner& scanner,
                   DisplayMirror& mirror)
        : device_(device), port_(port), scanner_(scanner), mirror_(mirror) {}

    void Timer1Timer();

    // How many Timer1 ticks from now the first one comes that may do more
    // than count, if no byte arrives, nothing is pressed and the port stays
    // as it is (kNeverDue: none until then); the Timer0 ticks between them
    // only count too. Running the ticks before it late, in order, gives the
    // same as running them on time.
    int64_t TicksUntilDue() const;

    // The scanner's "UP" reply: the search has found the instrument.
    void UpReplyFound();

    // Who hears of every message written and every turn of the link; none when null.
    void SetObserver(LinkObserver* observer) { observer_ = observer; }

    // Puts a bare command text into the one-place slot, replacing one not yet sent.
    void QueueCommand(const std::string& command) {
        commandPending_ = true;
        pendingCommand_ = command;
    }

    // Writes the message in one Write and marks a reply as awaited, whatever
    // became of the bytes: a closed port keeps them queued.
    void SendToDevice(const std::string& message);

    LinkPhase linkPhase() const { return linkPhase_; }
    uint32_t pollTicks() const { return pollTicks_; }
    uint32_t phaseTicks() const { return phaseTicks_; }
    int32_t waitTicks() const { return waitTicks_; }
    int32_t retryCount() const { return retryCount_; }
    int32_t searchStep() const { return searchStep_; }
    int32_t reopenTicks() const { return reopenTicks_; }
    bool languageSent() const { return languageSent_; }
    const std::string& lastMessage() const { return lastMessage_; }
    const std::string& pendingCommand() const { return pendingCommand_; }
    bool commandPending() const { return commandPending_; }

private:
    void SearchingTick();
    void FoundTick();
    void LanguageTick();
    void RunningTick();
    void SendQueuedCommandOrPoll();
    void CountTimeOut();
    void FallBackToSearch();
    void ReopenWhenDue();

    Transport& device_;
    PortBinding& port_;
    ReplyScanner& scanner_;
    DisplayMirror& mirror_;
    LinkObserver* observer_ = nullptr;

    LinkPhase linkPhase_ = LinkPhase::searching;
    uint32_t pollTicks_ = 0;   // poll period, reply time-out, greeting and language delay
    uint32_t phaseTicks_ = 0;  // ticks since the last search step, send or poll slot
    int32_t waitTicks_ = 0;    // running ticks in a row spent awaiting a reply
    int32_t retryCount_ = 0;   // time-outs since start or since the last fall-back
    int32_t searchStep_ = 0;   // the next row of the line search, 0..32
    int32_t reopenTicks_ = 0;  // ticks in a row with the port not open, up to a reopening
    bool languageSent_ = false;
    std::string lastMessage_;  // what a repeat sends again
    std::string pendingCommand_;
    bool commandPending_ = false;
};

}  // namespace vantiro
