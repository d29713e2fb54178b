// What an observer of the link hears, and in which order: the bytes of the
// line with the link's turns between them, as a line trace writes them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "link/framing.h"
#include "link/printable_bytes.h"
#include "link_fixture.h"

using namespace vantiro;

namespace {

// Every call as one short line, in order.
class EventLog : public LinkObserver {
public:
    void BytesSent(std::string_view bytes) override { Add("tx " + PrintableBytes(bytes)); }
    void BytesReceived(std::string_view bytes) override { Add("rx " + PrintableBytes(bytes)); }
    // The second argument is left out of the line, so the expected logs do not depend on its text.
    // PortLost leaves out its reason in the same way, while PortNotOpened keeps it.
    void PortOpened(const LineSettings& s, const std::string&) override {
        Add("opened " + Line(s));
    }
    void PortNotOpened(const LineSettings& s, const std::string& reason) override {
        Add("not opened " + Line(s) + ": " + reason);
    }
    void PortClosed(uint32_t port) override { Add("closed COM" + std::to_string(port)); }
    void PortLost(uint32_t port, const std::string&) override {
        Add("lost COM" + std::to_string(port));
    }
    void SearchStepTaken(int index, const SearchStep& step) override {
        Add("step " + std::to_string(index) + " " + std::to_string(step.baud) + "/" +
            std::to_string(step.parity));
    }
    void InstrumentFound(const LineSettings& s) override { Add("found " + Line(s)); }
    void GreetingDue() override { Add("greeting"); }
    void LanguageDue(Language language) override {
        Add(language == Language::chinese ? "language zh" : "language en");
    }
    void ReplyTimedOut(int32_t retryCount) override {
        Add("time-out " + std::to_string(retryCount));
    }
    void RepeatDue() override { Add("repeat"); }
    void FellBackToSearch() override { Add("fall-back"); }

    // Port, baud, parity, data bits and stop bits in that order: "COM1 9600/0/8/2" is 9600 baud,
    // parity 0, 8 data bits, 2 stop bits.
    static std::string Line(const LineSettings& s) {
        return "COM" + std::to_string(s.port) + " " + std::to_string(s.baud) + "/" +
               std::to_string(s.parity) + "/" + std::to_string(s.byteSize) + "/" +
               std::to_string(s.stopBits);
    }

    std::vector<std::string> events;

private:
    void Add(std::string event) { events.push_back(std::move(event)); }
};

class LinkObserving : public LinkFixture {
protected:
    // Set before the test body calls Start, so that the first opening of the port is already in
    // the log.
    void SetUp() override { link.SetObserver(&log); }

    // The instrument answers on the fake port only when the line matches this baud and parity,
    // which decides the search step that finds it.
    void Attach(TBaudRate baud, TParity parity) {
        instrument = std::make_unique<FakeInstrument>(device, baud, parity);
    }

    // The events from the first one that starts with `first` on.
    std::vector<std::string> From(const std::string& first) const {
        // The match is on the start of the line, so "not opened" does not pick up a plain
        // "opened". With no match the result is empty, and callers that index into it check the
        // size first.
        for (size_t i = 0; i < log.events.size(); ++i)
            if (log.events[i].starts_with(first))
                return {log.events.begin() + static_cast<std::ptrdiff_t>(i), log.events.end()};
        return {};
    }

    EventLog log;
    std::unique_ptr<FakeInstrument> instrument;
};

// The frames the fake instrument answers a command with, as a trace shows them.
std::string Frame() {
    return "rx " + PrintableBytes(FakeInstrument::DisplayFrame("  12.34 kPa", "MEASURE"));
}

// The instrument runs at 2400 baud without parity, which the search reaches at step 5. The probes
// of steps 0 to 4 therefore have no "rx" line after them, and the probe of step 5 is followed by
// the reply.
TEST_F(LinkObserving, ASearchShowsEachStepItsPortAndProbeThenTheGreetingLanguageAndPolls) {
    Attach(br2400, ptNoParity);
    Start(9600);
    ASSERT_GT(TickUntilSent(PollMessage()), 0);
    Ticks(1);  // the poll's answer is read

    const std::string probe = "tx " + PrintableBytes(SearchProbe());
    // This opening comes from Start with the configured settings. No probe follows it, because
    // probing begins with step 0.
    std::vector<std::string> expected = {"opened COM1 9600/0/8/2"};
    // Within a step the order is fixed: the step is announced, the port is closed and reopened
    // with the step's settings, and then the probe goes out.
    for (int step = 0; step <= 5; ++step) {
        const SearchStep& s = lineSearchTable[step];
        expected.push_back("step " + std::to_string(step) + " " + std::to_string(s.baud) + "/" +
                           std::to_string(s.parity));
        expected.push_back("closed COM1");
        expected.push_back("opened COM1 " + std::to_string(s.baud) + "/" +
                           std::to_string(s.parity) + "/8/2");
        expected.push_back(probe);
    }
    // The greeting, the language command and the poll are each answered with a display frame, and
    // each answer is read before the next message is sent.
    const std::vector<std::string> found = {
        "rx " + PrintableBytes(FakeInstrument::UpReply()),
        "found COM1 2400/0/8/2",
        "greeting",
        "tx " + PrintableBytes(GreetingMessage()),
        Frame(),
        "language en",
        "tx " + PrintableBytes(LanguageMessage(Language::english)),
        Frame(),
        "tx " + PrintableBytes(PollMessage()),
        Frame(),
    };
    expected.insert(expected.end(), found.begin(), found.end());
    EXPECT_EQ(log.events, expected);
}

TEST_F(LinkObserving, TimeOutsShowTheirCountTheRepeatsAndTheFallBack) {
    Attach(br9600, ptNoParity);
    Start(9600);
    ASSERT_GT(TickUntilSent(PollMessage()), 0);
    instrument->silent = true;
    Ticks(1);  // the answer to that poll is read, then silence
    // Drops the search and the start-up, so that the log begins with the first poll that gets no
    // answer.
    log.events.clear();
    ASSERT_GT(TickUntilSent(SearchProbe()), 0);

    const std::string poll = "tx " + PrintableBytes(PollMessage());
    // The first two time-outs each send the poll again; the third sends nothing and goes back to
    // the search. That starts at step 0 and closes and reopens the port even though it already
    // runs at 9600 without parity.
    const std::vector<std::string> expected = {
        poll,
        "time-out 1",
        "repeat",
        poll,
        "time-out 2",
        "repeat",
        poll,
        "time-out 3",
        "fall-back",
        "step 0 9600/0",
        "closed COM1",
        "opened COM1 9600/0/8/2",
        "tx " + PrintableBytes(SearchProbe()),
    };
    EXPECT_EQ(log.events, expected);
}

// No tick runs until the device is unplugged, so no search step gets between the openings and
// closings made by hand.
TEST_F(LinkObserving, APortThatWillNotOpenIsClosedForTheDialogOrGoesAwayIsHeardOf) {
    device.failOpen = true;
    device.refusalText = "no such port";
    Start(9600);
    device.failOpen = false;
    link.OpenPort();
    link.ClosePort();
    link.ClosePort();  // closing a closed port is no event
    link.OpenPort();
    device.Unplug();
    // The loss is heard of during this tick. It is reported as "lost" with no "closed" beside it,
    // and the fall-back to the search follows directly.
    Ticks(1);
    const std::vector<std::string> expected = {
        "not opened COM1 9600/0/8/2: no such port",
        "opened COM1 9600/0/8/2",
        "closed COM1",
        "opened COM1 9600/0/8/2",
        "lost COM1",
        "fall-back",
    };
    EXPECT_EQ(From("not opened"), expected);
}

// The language is set before the start, so the first language command after the greeting is
// already the Chinese one. The log must show the event first and the bytes it causes right behind
// it.
TEST_F(LinkObserving, ChineseTextsSendTheChineseLanguageCommand) {
    Attach(br9600, ptNoParity);
    link.SetLanguage(Language::chinese);
    Start(9600);
    ASSERT_GT(TickUntilSent(LanguageMessage(Language::chinese)), 0);
    const std::vector<std::string> tail = From("language");
    ASSERT_GE(tail.size(), 2u);
    EXPECT_EQ(tail[0], "language zh");
    EXPECT_EQ(tail[1], "tx " + PrintableBytes(LanguageMessage(Language::chinese)));
}

TEST_F(LinkObserving, AnUnsetObserverHearsNothingMore) {
    Attach(br9600, ptNoParity);
    Start(9600);
    link.SetObserver(nullptr);
    // Reaching a poll shows that the link went through search, greeting and language with no
    // observer set. The log still holds only the opening heard before the observer was taken away.
    ASSERT_GT(TickUntilSent(PollMessage()), 0);
    EXPECT_EQ(log.events, std::vector<std::string>{"opened COM1 9600/0/8/2"});
}

}  // namespace
