#include <gtest/gtest.h>

#include <map>

#include "link/framing.h"
#include "link/line_search.h"
#include "link_fixture.h"

using namespace vantiro;

namespace {

class LinkSupervisor : public LinkFixture {
protected:
    // Ticks at which each write matching `message` reached the line.
    std::vector<int> sentAt(const std::string& message) const {
        std::vector<int> at;
        for (size_t i = 0; i < device.writes.size(); ++i)
            if (device.writes[i] == message) at.push_back(writeTick[i]);
        return at;
    }

    void SetUp() override {
        device.onLine = [this](const std::string& bytes) {
            writeTick.push_back(ticks + 1);  // written during the tick being run
            if (instrument) instrument->Hear(bytes);
        };
    }

    void Attach(TBaudRate baud, TParity parity) {
        instrument = std::make_unique<FakeInstrument>(device, baud, parity);
        device.onLine = [this](const std::string& bytes) {
            writeTick.push_back(ticks + 1);
            instrument->Hear(bytes);
        };
    }

    // Runs until the link has greeted, sent its language and polls.
    int RunUntilRunning() {
        const int at = TickUntilSent(LanguageMessage(link.UiLanguage()));
        EXPECT_GT(at, 0);
        EXPECT_EQ(supervisor.linkPhase(), LinkPhase::running);
        return at;
    }

    std::unique_ptr<FakeInstrument> instrument;
    std::vector<int> writeTick;
};

TEST_F(LinkSupervisor, FindsA9600InstrumentAndPacesGreetingLanguageAndPolls) {
    Attach(br9600, ptNoParity);
    Start(9600);
    Ticks(30);
    const auto probes = sentAt(SearchProbe());
    ASSERT_EQ(probes.size(), 1u);
    EXPECT_EQ(probes[0], 2);                                    // step 0 on the 2nd tick
    EXPECT_EQ(sentAt(GreetingMessage()), std::vector<int>{7});  // 5 ticks after the step
    EXPECT_EQ(sentAt(LanguageMessage(Language::english)),
              std::vector<int>{12});                                   // 5 after the greeting
    EXPECT_EQ(sentAt(PollMessage()), (std::vector<int>{17, 22, 27}));  // every 5 ticks
    EXPECT_EQ(supervisor.searchStep(), 0);
    EXPECT_EQ(display.Row1().substr(0, 11), "  12.34 kPa");
}

TEST_F(LinkSupervisor, TheConfiguredSettingsAreNotProbedAsSuch) {
    Attach(br2400, ptEvenParity);
    SetLine(&LineSettings::parity, 2);
    Start(2400);
    Ticks(6);  // 2400 dwells 5 ticks before step 0
    ASSERT_EQ(sentAt(SearchProbe()).size(), 1u);
    EXPECT_EQ(device.applied.baud, br9600);
    EXPECT_EQ(device.applied.parity, ptNoParity);
    EXPECT_TRUE(instrument->heard.empty());
}

TEST_F(LinkSupervisor, FindsA2400EvenInstrumentAtStep27) {
    Attach(br2400, ptEvenParity);
    Start(9600);
    const int found = TickUntilSent(GreetingMessage());
    ASSERT_GT(found, 0);
    EXPECT_EQ(sentAt(SearchProbe()).size(), 28u);  // steps 0..27
    EXPECT_EQ(display.Row2(), "5.  2400,  EVEN  2");
    EXPECT_EQ(link.ActiveSettings().baud, 2400u);
    EXPECT_EQ(link.ActiveSettings().parity, 2u);
    EXPECT_EQ(instrument->heard.front(), SearchProbe());
    // The reply came before another searching tick, so the pacing is still
    // the one looked up at the last searching tick: step 26's 4800 baud.
    EXPECT_EQ(supervisor.pollTicks(), 5u);
    EXPECT_EQ(scanner.quietLimit(), 3);
    EXPECT_EQ(supervisor.searchStep(), 0);  // the next search starts afresh
}

TEST_F(LinkSupervisor, EachStepDwellsByTheBaudItSet) {
    Start(9600);
    Ticks(2 + 174);
    const auto probes = sentAt(SearchProbe());
    ASSERT_GE(probes.size(), 34u);
    for (int step = 0; step < kSearchSteps; ++step) {
        const auto pacing = PacingFor(lineSearchTable[step].baud);
        ASSERT_TRUE(pacing.has_value());
        EXPECT_EQ(static_cast<uint32_t>(probes[step + 1] - probes[step]), pacing->dwell)
            << "after step " << step;
    }
    EXPECT_EQ(probes[33] - probes[0], 174);  // one pass, step 32 followed by step 0
    EXPECT_EQ(probes[11] - probes[10], 20);  // the 300-baud dwell
}

TEST_F(LinkSupervisor, ABaudWithoutPacingTakesStepZeroAtOnce) {
    Start(115200);
    Tick();
    EXPECT_EQ(sentAt(SearchProbe()), std::vector<int>{1});
    EXPECT_EQ(supervisor.pollTicks(), 0u);  // nothing to look up at 115200
    Tick();
    EXPECT_EQ(supervisor.pollTicks(), 5u);  // now paced by step 0's 9600
}

TEST_F(LinkSupervisor, SearchStepStaysWithinTheTable) {
    Start(9600);
    for (int i = 0; i < 400; ++i) {
        Tick();
        ASSERT_GE(supervisor.searchStep(), 0);
        ASSERT_LE(supervisor.searchStep(), 32);
    }
}

TEST_F(LinkSupervisor, TimesOutRepeatsTwiceAndFallsBackAtTheThird) {
    Attach(br9600, ptNoParity);
    instrument->cursor = 3;
    Start(9600);
    RunUntilRunning();
    const int poll = TickUntilSent(PollMessage());
    Ticks(3);
    instrument->silent = true;
    const int lastPoll = TickUntilSent(PollMessage());
    ASSERT_GT(poll, 0);
    const size_t writesBefore = device.writes.size();
    Ticks(17);
    EXPECT_EQ(supervisor.linkPhase(), LinkPhase::searching);
    // Both repeats are the unanswered poll again; the fall-back sends nothing.
    ASSERT_EQ(device.writes.size(), writesBefore + 2);
    EXPECT_EQ(writeTick[writesBefore], lastPoll + 5);       // pollTicks-th tick
    EXPECT_EQ(writeTick[writesBefore + 1], lastPoll + 11);  // pollTicks + 1 after a repeat
    EXPECT_EQ(device.writes[writesBefore], PollMessage());
    Tick();
    EXPECT_EQ(supervisor.linkPhase(), LinkPhase::searching);
    EXPECT_EQ(supervisor.retryCount(), 0);
    EXPECT_EQ(scanner.cursorColumn(), kNoCursor);
}

TEST_F(LinkSupervisor, TheFallBackTickEmptiesTheCursorRow) {
    Attach(br9600, ptNoParity);
    instrument->cursor = 5;
    Start(9600);
    RunUntilRunning();
    const std::string glyphRow = "     \xA1\xF6";
    // Polls and blink toggles both come every five ticks, so the glyph shows
    // on the tick after every other poll. Silenced on such a tick, the
    // instrument makes the fall-back come twenty-one ticks later, right after
    // another tick that shows the glyph.
    for (int poll = 0; poll < 2 && display.CursorRow() != glyphRow; ++poll) {
        ASSERT_GT(TickUntilSent(PollMessage()), 0);
        Tick();
    }
    ASSERT_EQ(display.CursorRow(), glyphRow);
    instrument->silent = true;
    std::string shownBefore;
    for (int i = 0; i < 30 && supervisor.linkPhase() == LinkPhase::running; ++i) {
        shownBefore = display.CursorRow();
        Tick();
    }
    ASSERT_EQ(supervisor.linkPhase(), LinkPhase::searching);
    EXPECT_EQ(shownBefore, glyphRow);
    // The mirror ran after the fall-back, in the same tick, and saw no cursor.
    EXPECT_EQ(display.CursorRow(), "");
    EXPECT_EQ(link.Mirror().cursorRowText(), "");
}

TEST_F(LinkSupervisor, ThreeScatteredTimeOutsAmongAnsweredPollsFallBack) {
    Attach(br9600, ptNoParity);
    Start(9600);
    RunUntilRunning();
    for (int missed = 1; missed <= 3; ++missed) {
        Ticks(100);  // ten seconds of answered polls
        ASSERT_EQ(supervisor.linkPhase(), LinkPhase::running);
        instrument->ignoreNext = 1;
        ASSERT_GT(TickUntilSent(PollMessage()), 0);
        Ticks(6);
        if (missed < 3) {
            EXPECT_EQ(supervisor.retryCount(), missed);
            EXPECT_EQ(supervisor.linkPhase(), LinkPhase::running);
        }
    }
    EXPECT_EQ(supervisor.linkPhase(), LinkPhase::searching);
}

TEST_F(LinkSupervisor, AfterAFallBackOnlyTheGreetingIsSentAgain) {
    Attach(br9600, ptNoParity);
    Start(9600);
    RunUntilRunning();
    instrument->silent = true;
    Ticks(25);
    ASSERT_NE(supervisor.linkPhase(), LinkPhase::running);
    instrument->silent = false;
    Ticks(40);
    EXPECT_EQ(supervisor.linkPhase(), LinkPhase::running);
    EXPECT_EQ(sentAt(GreetingMessage()).size(), 2u);
    EXPECT_EQ(sentAt(LanguageMessage(Language::english)).size(), 1u);
}

TEST_F(LinkSupervisor, ARepeatAfterTheGreetingSendsTheLastProbe) {
    Attach(br9600, ptNoParity);
    Start(9600);
    ASSERT_GT(TickUntilSent(LanguageMessage(Language::english)), 0);
    EXPECT_EQ(supervisor.lastMessage(), SearchProbe());
}

TEST_F(LinkSupervisor, AQueuedCommandWaitsForQuietAndOnlyTheLatestGoes) {
    Attach(br9600, ptNoParity);
    Start(9600);
    link.QueueCommand(KeyCommand('1'));  // queued during the search: waits
    RunUntilRunning();
    EXPECT_GT(TickUntilSent(QueuedMessage(KeyCommand('1')), 3), 0);  // sent once running

    const int poll = TickUntilSent(PollMessage());
    ASSERT_GT(poll, 0);
    instrument->hold = true;
    ASSERT_GT(TickUntilSent(PollMessage()), 0);  // this poll's reply is held back
    link.QueueCommand(KeyCommand('='));
    Ticks(3);
    link.QueueCommand(KeyCommand('<'));
    Ticks(1);
    EXPECT_EQ(CountWrites(QueuedMessage(KeyCommand('<'))), 0);  // not quiet yet
    EXPECT_TRUE(supervisor.commandPending());
    instrument->Release();
    const int sent = TickUntilSent(QueuedMessage(KeyCommand('<')), 5);
    EXPECT_GT(sent, 0);
    EXPECT_EQ(CountWrites(QueuedMessage(KeyCommand('='))), 0);
    EXPECT_FALSE(supervisor.commandPending());
    EXPECT_EQ(supervisor.phaseTicks(), 0u);  // the poll grid restarts at the command
    EXPECT_EQ(supervisor.lastMessage(), QueuedMessage(KeyCommand('<')));
}

TEST_F(LinkSupervisor, APollSlotOnABusyLineIsLostNotDeferred) {
    Attach(br9600, ptNoParity);
    Start(9600);
    RunUntilRunning();
    ASSERT_GT(TickUntilSent(PollMessage()), 0);
    // The poll's reply waits unread in the port for four supervisor ticks,
    // and is taken just before the next poll slot.
    for (int i = 0; i < 4; ++i) link.Timer1Timer();
    ASSERT_EQ(supervisor.phaseTicks(), 4u);
    link.Timer0Timer();
    ASSERT_EQ(scanner.replyState(), ReplyState::replied);  // not yet quiet
    const size_t writesBefore = device.writes.size();
    link.Timer1Timer();
    EXPECT_EQ(supervisor.phaseTicks(), 0u);
    link.Timer0Timer();
    link.Timer0Timer();  // quietLimit is 2 at 9600
    ASSERT_EQ(scanner.replyState(), ReplyState::quiet);
    for (int i = 0; i < 4; ++i) link.Timer1Timer();
    EXPECT_EQ(device.writes.size(), writesBefore);
    link.Timer1Timer();
    ASSERT_EQ(device.writes.size(), writesBefore + 1);
    EXPECT_EQ(device.writes.back(), PollMessage());
}

TEST_F(LinkSupervisor, APortThatCannotOpenHoldsTheLinkAndSendsNothing) {
    device.failOpen = true;
    Start(9600);
    ASSERT_FALSE(link.PortOpen());
    link.QueueCommand(KeyCommand('7'));
    Ticks(50);
    EXPECT_TRUE(device.writes.empty());
    EXPECT_TRUE(device.tx.empty());
    EXPECT_EQ(supervisor.linkPhase(), LinkPhase::searching);
    EXPECT_EQ(supervisor.phaseTicks(), 0u);
    EXPECT_EQ(supervisor.searchStep(), 0);
    EXPECT_EQ(display.Row1(), "Error");
    EXPECT_EQ(display.Row2(), "Can't Open - COM1");
}

TEST_F(LinkSupervisor, AStepWhoseOpeningFailsStillQueuesItsProbe) {
    Start(9600);
    Ticks(3);
    ASSERT_EQ(supervisor.searchStep(), 1);
    device.failOpen = true;
    Ticks(2);  // step 1 cannot open the port
    EXPECT_FALSE(link.PortOpen());
    EXPECT_EQ(device.tx.size(), SearchProbe().size());
    Ticks(5);
    EXPECT_EQ(supervisor.searchStep(), 0);
    EXPECT_EQ(display.Row2(), "Can't Open - COM1");
    // Reopened by a button: the search resumes at step 0, the stale probe first.
    device.failOpen = false;
    link.OpenPort();
    Ticks(2);
    EXPECT_EQ(device.writes.back(), SearchProbe() + SearchProbe());
    EXPECT_EQ(supervisor.searchStep(), 1);
}

TEST_F(LinkSupervisor, ALanguageSwitchDuringTheSearchShowsAtTheNextTickAndStep) {
    Start(9600);
    Ticks(2);
    EXPECT_EQ(display.Row1(), "Searching for ...");
    EXPECT_EQ(display.Row2(), "1.  9600,  NONE  2");
    link.SetLanguage(Language::chinese);
    link.QueueCommand(std::string(Command::SwitchToChinese));
    Tick();  // a dwell tick: row 1 changes, row 2 waits for the step
    EXPECT_EQ(display.Row1().size(), 20u);
    EXPECT_EQ(display.Row2(), "1.  9600,  NONE  2");
    Tick();
    EXPECT_EQ(display.Row2(), "1. 19200, \xCE\xDE\xD0\xA3\xD1\xE9 2");
    EXPECT_EQ(display.Row2().size(), 18u);
}

}  // namespace
