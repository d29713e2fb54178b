/*
 * Checks the gate that stands between a port and its reader: bytes reach Read only after an Admit
 * has let them in, and the loss of the port shows only from the next Admit. A fake transport plays
 * the port, and in one test also the plain receive queue the gate is compared with.
 */
#include "session/arrival_gate.h"

#include <gtest/gtest.h>

#include <string>

#include "fake_transport.h"

using namespace vantiro;

namespace {

class ArrivalGateTest : public ::testing::Test {
protected:
    std::string ReadAll() {
        uint8_t buffer[256];
        const int count = gate.Read(buffer, 256);
        return std::string(reinterpret_cast<const char*>(buffer), static_cast<size_t>(count));
    }

    FakeTransport port;
    ArrivalGate gate{port};
};

TEST_F(ArrivalGateTest, TheLinkReadsOnlyWhatWasLetIn) {
    port.Receive("early");
    EXPECT_EQ(ReadAll(), "");
    EXPECT_EQ(gate.Admit(), 5);
    port.Receive("late");
    // The four bytes of late are still in the port and not counted until the next Admit.
    EXPECT_EQ(gate.Waiting(), 5);
    EXPECT_EQ(ReadAll(), "early");
    EXPECT_EQ(gate.Admit(), 4);
    EXPECT_EQ(ReadAll(), "late");
    // A running total of 5 + 4 that reading does not lower.
    EXPECT_EQ(gate.Admitted(), 9);
}

// However the bytes are split between the port and the gate, the ones kept
// are the oldest 255 unread, as in a receive queue read only at the end.
TEST_F(ArrivalGateTest, KeepsWhatAQueueOf255UnreadBytesKeeps) {
    struct Case {
        int before, after;
    };
    for (const Case c :
         {Case{0, 300}, Case{200, 100}, Case{255, 10}, Case{254, 1}, Case{100, 100}}) {
        SCOPED_TRACE(std::to_string(c.before) + " let in, then " + std::to_string(c.after));
        // Fresh objects for each case, hiding the fixture's, so that no bytes carry over.
        FakeTransport port, queue;
        ArrivalGate gate(port);
        std::string bytes;
        for (int i = 0; i < c.before + c.after; ++i) bytes += static_cast<char>('A' + i % 50);
        port.Receive(bytes.substr(0, static_cast<size_t>(c.before)));
        gate.Admit();
        port.Receive(bytes.substr(static_cast<size_t>(c.before)));
        // With 200 let in and 100 more arriving, only 55 still fit; the other 45 are dropped.
        gate.Admit();
        queue.Receive(bytes);
        uint8_t got[256], kept[256];
        const int count = gate.Read(got, 256);
        ASSERT_EQ(count, queue.Read(kept, 256));
        EXPECT_EQ(std::string(got, got + count), std::string(kept, kept + count));
        EXPECT_TRUE(port.rx.empty()) << "what did not fit is lost, not kept for later";
    }
}

TEST_F(ArrivalGateTest, APortThatWentAwayIsGoneFromTheAdmissionThatFindsIt) {
    gate.SetActive(true);
    EXPECT_EQ(gate.Openings(), 1);
    port.Unplug();
    EXPECT_TRUE(gate.Active()) << "ticks run late stand before the loss";
    gate.Admit();
    EXPECT_FALSE(gate.Active());
    port.PlugIn();
    gate.SetActive(true);
    EXPECT_TRUE(gate.Active());
    EXPECT_EQ(gate.Openings(), 2);
    port.Unplug();
    EXPECT_THROW(gate.SetActive(true), EComm32Error);
    EXPECT_FALSE(gate.Active());
    // An opening that failed is not counted.
    EXPECT_EQ(gate.Openings(), 2);
}

}  // namespace
