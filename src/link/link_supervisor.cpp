#include "link/link_supervisor.h"

#include "link/framing.h"
#include "link/line_search.h"

#include <algorithm>

namespace vantiro {
void LinkSupervisor::Timer1Timer() {
    // Whatever is plugged in again may be another instrument, or the same one
    // at other settings: it is searched for.
    if (port_.NoticeVanishedDevice()) FallBackToSearch();
    if (!port_.PortOpen()) {
        // Nothing is sent; once the port is open again, by a button or by
        // itself, a search starts at step 0 and a running link goes on.
        mirror_.ShowPortError(device_.PortNo());
        phaseTicks_ = 0;
        searchStep_ = 0;
        ReopenWhenDue();
        return;
    }
    reopenTicks_ = 0;
    ++phaseTicks_;
    switch (linkPhase_) {
        case LinkPhase::searching: SearchingTick(); break;
        case LinkPhase::found: FoundTick(); break;
        case LinkPhase::language: LanguageTick(); break;
        case LinkPhase::running: RunningTick(); break;
    }
}

namespace {

// The first of the next ticks at which a count that goes up by one a tick
// reaches limit.
int64_t TicksUntil(int64_t count, int64_t limit) {
    return count + 1 >= limit ? 1 : limit - count;
}

}  // namespace

int64_t LinkSupervisor::TicksUntilDue() const {
    if (port_.DeviceGone()) return 1;
    // What the port brought may already hold what the next reading tick takes.
    if (scanner_.HoldsNews(linkPhase_ == LinkPhase::searching)) return 1;
    if (!port_.PortOpen()) {
        if (!mirror_.ShowsPortError(device_.PortNo())) return 1;
        return port_.MayReopen() ? TicksUntil(reopenTicks_, kReopenTicks) : kNeverDue;
    }
    switch (linkPhase_) {
        case LinkPhase::searching: {
            if (!mirror_.ShowsSearchText()) return 1;
            const auto pacing = PacingFor(port_.ActiveSettings().baud);
            return pacing ? TicksUntil(phaseTicks_, pacing->dwell) : 1;
        }
        case LinkPhase::found:
        case LinkPhase::language: return TicksUntil(phaseTicks_, pollTicks_);
        case LinkPhase::running: break;
    }
    const uint32_t cursor = scanner_.cursorColumn();
    if (!mirror_.Mirrors(scanner_.lcdLine1(), scanner_.lcdLine2(), cursor)) return 1;
    // A command waits for the quiet that Timer0 brings after a reply; how
    // many of its ticks come before each Timer1 tick is the drive's grid.
    if (commandPending_ && scanner_.replyState() != ReplyState::awaiting) return 1;
    int64_t due = commandPending_ ? kNeverDue : TicksUntil(phaseTicks_, pollTicks_);
    if (scanner_.replyState() == ReplyState::awaiting)
        due = std::min(due, TicksUntil(waitTicks_, static_cast<int64_t>(pollTicks_) + 1));
    if (cursor < kNoCursor) due = std::min<int64_t>(due, mirror_.TicksUntilBlink());
    return due;
}

void LinkSupervisor::UpReplyFound() {
    if (linkPhase_ != LinkPhase::searching) return;
    linkPhase_ = LinkPhase::found;
    if (observer_) observer_->InstrumentFound(port_.ActiveSettings());
}

void LinkSupervisor::SendToDevice(const std::string& message) {
    const int accepted = device_.Write(reinterpret_cast<const uint8_t*>(message.data()),
                                       static_cast<int>(message.size()));
    if (observer_ && accepted > 0)
        observer_->BytesSent(std::string_view(message).substr(0, static_cast<size_t>(accepted)));
    scanner_.MarkAwaiting();
}

void LinkSupervisor::SearchingTick() {
    mirror_.ShowSearchText();
    // Paced by the baud in use, i.e. the one the previous step set.
    if (const auto pacing = PacingFor(port_.ActiveSettings().baud)) {
        pollTicks_ = pacing->pollTicks;
        scanner_.SetQuietLimit(pacing->quietLimit);
        if (phaseTicks_ < pacing->dwell) return;
    }
    phaseTicks_ = 0;
    const SearchStep& step = lineSearchTable[searchStep_];
    port_.SetSearchLine(step.baud, step.parity);
    mirror_.ShowStepLabel(step.stepText, static_cast<int>(step.parity));
    if (observer_) observer_->SearchStepTaken(searchStep_, step);
    searchStep_ = searchStep_ == kSearchSteps - 1 ? 0 : searchStep_ + 1;
    port_.OpenPort();
    scanner_.ForgetGathered();
    lastMessage_ = SearchProbe();
    SendToDevice(lastMessage_);
}

void LinkSupervisor::FoundTick() {
    if (phaseTicks_ < pollTicks_) return;
    linkPhase_ = languageSent_ ? LinkPhase::running : LinkPhase::language;
    if (observer_) observer_->GreetingDue();
    SendToDevice(GreetingMessage());
    phaseTicks_ = 0;
    searchStep_ = 0;
}

void LinkSupervisor::LanguageTick() {
    if (phaseTicks_ < pollTicks_) return;
    linkPhase_ = LinkPhase::running;
    if (observer_) observer_->LanguageDue(mirror_.language());
    SendToDevice(LanguageMessage(mirror_.language()));
    languageSent_ = true;
    phaseTicks_ = 0;
}

void LinkSupervisor::RunningTick() {
    SendQueuedCommandOrPoll();
    CountTimeOut();
    // On the tick of a fall-back this already sees no cursor and empties its row.
    mirror_.MirrorDisplay(scanner_.lcdLine1(), scanner_.lcdLine2(), scanner_.cursorColumn());
}

// A queued command waits for a quiet line and holds the polls back meanwhile;
// a poll slot at which the line is busy is lost, not deferred.
void LinkSupervisor::SendQueuedCommandOrPoll() {
    if (commandPending_) {
        if (scanner_.replyState() == ReplyState::quiet) {
            commandPending_ = false;
            lastMessage_ = QueuedMessage(pendingCommand_);
            SendToDevice(lastMessage_);
            phaseTicks_ = 0;
        }
    } else if (phaseTicks_ >= pollTicks_) {
        phaseTicks_ = 0;
        if (scanner_.replyState() == ReplyState::quiet) {
            lastMessage_ = PollMessage();
            SendToDevice(lastMessage_);
        }
    }
}

// The tick that sends is already the first one counted as awaiting.
void LinkSupervisor::CountTimeOut() {
    if (scanner_.replyState() == ReplyState::awaiting)
        ++waitTicks_;
    else
        waitTicks_ = 0;
    if (static_cast<int64_t>(waitTicks_) <= static_cast<int64_t>(pollTicks_)) return;
    waitTicks_ = 0;
    ++retryCount_;
    if (observer_) observer_->ReplyTimedOut(retryCount_);
    if (retryCount_ >= 3) {
        // Three time-outs since the last fall-back, answered polls between
        // them or not: the instrument is searched for again.
        FallBackToSearch();
    } else {
        if (observer_) observer_->RepeatDue();
        SendToDevice(lastMessage_);
    }
}

void LinkSupervisor::FallBackToSearch() {
    waitTicks_ = 0;
    retryCount_ = 0;
    linkPhase_ = LinkPhase::searching;
    scanner_.ForgetCursor();
    scanner_.ForgetGathered();
    if (observer_) observer_->FellBackToSearch();
}

// The opening is tried on the tick's end, so the tick after a successful one
// is the first of an open port, as after a button opened it between ticks.
void LinkSupervisor::ReopenWhenDue() {
    if (!port_.MayReopen()) return;
    if (++reopenTicks_ < kReopenTicks) return;
    reopenTicks_ = 0;
    port_.OpenPort();
}

}  // namespace vantiro
