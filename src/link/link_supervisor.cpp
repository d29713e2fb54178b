// Timer1Timer: finds the instrument's line settings, greets it, sends the
// language once, then polls, sends queued commands, repeats unanswered
// messages and falls back to the search.
#include "link/device_link.h"
#include "link/framing.h"
#include "link/line_search.h"

namespace vantiro {
void DeviceLink::Timer1Timer() {
    if (!portOpen_) {
        // Frozen until a button reopens the port; a search then starts at step 0.
        ShowPortError();
        state.phaseTicks = 0;
        state.searchStep = 0;
        return;
    }
    ++state.phaseTicks;
    switch (state.linkPhase) {
        case kSearching: SearchingTick(); break;
        case kFound: FoundTick(); break;
        case kLanguage: LanguageTick(); break;
        default: RunningTick(); break;
    }
}

void DeviceLink::SearchingTick() {
    ShowSearchText();
    // Paced by the baud in use, i.e. the one the previous step set.
    if (const auto pacing = PacingFor(activeSettings_.baud)) {
        state.pollTicks = pacing->pollTicks;
        state.quietLimit = pacing->quietLimit;
        if (state.phaseTicks < pacing->dwell) return;
    }
    state.phaseTicks = 0;
    const SearchStep& step = lineSearchTable[state.searchStep];
    activeSettings_.baud = step.baud;
    activeSettings_.parity = step.parity;
    ShowStepLabel(step.stepText, static_cast<int>(step.parity));
    state.searchStep = state.searchStep == kSearchSteps - 1 ? 0 : state.searchStep + 1;
    OpenPort();
    state.lastMessage = SearchProbe();
    SendToDevice(state.lastMessage);
}

void DeviceLink::FoundTick() {
    if (state.phaseTicks < state.pollTicks) return;
    state.linkPhase = state.languageSent == 1 ? kRunning : kLanguage;
    SendToDevice(GreetingMessage());
    state.phaseTicks = 0;
    state.searchStep = 0;
}

void DeviceLink::LanguageTick() {
    if (state.phaseTicks < state.pollTicks) return;
    state.linkPhase = kRunning;
    SendToDevice(LanguageMessage(state.chineseUi));
    state.languageSent = 1;
    state.phaseTicks = 0;
}

void DeviceLink::RunningTick() {
    if (state.commandPending == 1) {
        if (state.replyState == kQuiet) {
            state.commandPending = 0;
            state.lastMessage = QueuedMessage(state.pendingCommand);
            SendToDevice(state.lastMessage);
            state.phaseTicks = 0;
        }
    } else if (state.phaseTicks >= state.pollTicks) {
        state.phaseTicks = 0;  // a slot at which the line is busy is lost
        if (state.replyState == kQuiet) {
            state.lastMessage = PollMessage();
            SendToDevice(state.lastMessage);
        }
    }

    if (state.replyState == kAwaiting)
        ++state.waitTicks;
    else
        state.waitTicks = 0;
    if (static_cast<int64_t>(state.waitTicks) > static_cast<int64_t>(state.pollTicks)) {
        state.waitTicks = 0;
        ++state.retryCount;
        if (state.retryCount >= 3) {
            // Three time-outs since the last fall-back, answered polls between
            // them or not: the instrument is searched for again.
            state.retryCount = 0;
            state.linkPhase = kSearching;
            state.cursorColumn = kNoCursor;
        } else {
            SendToDevice(state.lastMessage);
        }
    }
    MirrorDisplay();
}

}  // namespace vantiro
