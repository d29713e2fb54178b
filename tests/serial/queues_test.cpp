/*
 * Plays both ends of a serial line over a pseudo-terminal: the tests open, read, write and close
 * the port through device, and peer acts as the instrument at the far end. They pin down the
 * 255-byte limit of the receive and transmit queues, what survives opening, closing and purging,
 * and when queued bytes leave. Tests that expect received bytes first wait until peer reports them
 * waiting, since a read does not wait for late ones.
 */
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "pty_port_fixture.h"

using namespace vantiro;

TEST_F(PtyPortTest, ExchangesBytesWithTheDeviceItsCOMnLinkNames) {
    device.SetActive(true);
    ASSERT_TRUE(device.Active());
    peer.Send("UP");
    ASSERT_TRUE(peer.AwaitWaiting(2));
    EXPECT_EQ(ReadAll(), "UP");
    EXPECT_EQ(Write("\r\nLCD\r"), 6);
    EXPECT_EQ(peer.Receive(6), "\r\nLCD\r");
}

TEST_F(PtyPortTest, ReadWithNothingReceivedReturnsZero) {
    EXPECT_EQ(ReadAll(), "");
    device.SetActive(true);
    EXPECT_EQ(ReadAll(), "");
}

TEST_F(PtyPortTest, OfThreeHundredUnreadBytesTheFirst255AreDeliveredAndTheRestLost) {
    device.SetActive(true);
    peer.Send(Numbered(300));
    ASSERT_TRUE(peer.AwaitWaiting(300));
    EXPECT_EQ(ReadAll(1024), Numbered(255));
    EXPECT_EQ(ReadAll(), "");
    peer.Send("UP");
    ASSERT_TRUE(peer.AwaitWaiting(2));
    EXPECT_EQ(ReadAll(), "UP");
}

// Bytes left unread by a short Read still take room in the queue.
TEST_F(PtyPortTest, BytesNotYetReadCountAgainstThe255) {
    device.SetActive(true);
    peer.Send(Numbered(200));
    ASSERT_TRUE(peer.AwaitWaiting(200));
    EXPECT_EQ(ReadAll(100), Numbered(100));
    peer.Send(Numbered(200, 200));
    // Only the new 200 count here: the short read above already moved the first 200 off the line
    // into the port's queue, and 100 of them are still unread there.
    ASSERT_TRUE(peer.AwaitWaiting(200));
    // The 100 unread bytes leave room for 255 - 100 = 155, so bytes 200 to 354 of the pattern fit
    // and the last 45 are lost.
    EXPECT_EQ(ReadAll(1024), Numbered(100, 100) + Numbered(155, 200));
}

TEST_F(PtyPortTest, ReadAfterClosingReturnsWhatArrivedBeforeTheClose) {
    device.SetActive(true);
    peer.Send("abc");
    ASSERT_TRUE(peer.AwaitWaiting(3));
    device.SetActive(false);
    EXPECT_FALSE(device.Active());
    EXPECT_EQ(ReadAll(), "abc");
    EXPECT_EQ(ReadAll(), "");
}

// A closed port hears nothing; what came before the opening answers nothing
// the program has sent, and a purge after the opening forgets it.
TEST_F(PtyPortTest, BytesSentBeforeTheOpeningArePurged) {
    peer.Send("old\n");
    ASSERT_TRUE(peer.AwaitWaiting(4));
    device.SetActive(true);
    device.Purge();
    EXPECT_EQ(ReadAll(), "");
    peer.Send("new");
    ASSERT_TRUE(peer.AwaitWaiting(3));
    EXPECT_EQ(ReadAll(), "new");
}

TEST_F(PtyPortTest, BytesWrittenWhileClosedGoOutFirstWithTheNextWriteAfterOpening) {
    EXPECT_EQ(Write("AB"), 2);
    device.SetActive(true);
    // Opening alone sends nothing; the held bytes leave with the next Write.
    EXPECT_EQ(peer.Receive(1, 100), "");
    EXPECT_EQ(Write("CD"), 2);
    EXPECT_EQ(peer.Receive(4), "ABCD");
}

TEST_F(PtyPortTest, TheTransmitQueueAcceptsOnly255Bytes) {
    EXPECT_EQ(Write(Numbered(300)), 255);
    EXPECT_EQ(Write("Z"), 0);
    device.SetActive(true);
    // An empty Write adds nothing but still sends what the queue held before the opening.
    Write("");
    // Asks for one byte more than the queue accepts, so that a 256th byte would show.
    EXPECT_EQ(peer.Receive(256, 300), Numbered(255));
}

// When the system's buffer is full the rest of the queue waits; it must go
// out once the line takes bytes again, not only at the next Write.
TEST_F(PtyPortTest, AQueueTheSystemRefusedGoesOutWhenTheLineTakesBytesAgain) {
    device.SetActive(true);
    size_t accepted = 0;
    bool refused = false;
    for (int i = 0; i < 4000 && !refused; ++i) {
        // The pattern continues from the count accepted so far, so a lost, repeated or reordered
        // byte shows in the final comparison.
        const int taken = Write(Numbered(255, accepted));
        accepted += static_cast<size_t>(taken);
        // A short count means the queue had no room for the whole block, because the pty no longer
        // drains it.
        refused = taken < 255;
    }
    ASSERT_TRUE(refused) << "the pty never filled";

    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (received.size() < accepted && std::chrono::steady_clock::now() < deadline) {
        received += peer.Take();
        // The port learns that the line takes bytes again through the event loop, which runs only
        // when called here.
        QCoreApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_EQ(received.size(), accepted);
    EXPECT_TRUE(received == Numbered(accepted));
}

TEST_F(PtyPortTest, SettingALineValueWhileOpenClosesThePort) {
    const struct {
        const char* name;
        std::function<void(SerialTransport&)> set;
    } setters[] = {
        {"PortNo", [](SerialTransport& d) { d.SetPortNo(3); }},
        {"Baud", [](SerialTransport& d) { d.Line()->SetBaud(br9600); }},
        {"Parity", [](SerialTransport& d) { d.Line()->SetParity(ptNoParity); }},
        {"ByteSize", [](SerialTransport& d) { d.Line()->SetByteSize(8); }},
        {"StopBits", [](SerialTransport& d) { d.Line()->SetStopBits(sbTwoStopBit); }},
        {"FlowControl", [](SerialTransport& d) { d.Line()->SetFlowControl(fcNone); }},
    };
    for (const auto& setter : setters) {
        SCOPED_TRACE(setter.name);
        // Each setter closes the port, so every round has to open it again.
        device.SetActive(true);
        ASSERT_TRUE(device.Active());
        setter.set(device);
        EXPECT_FALSE(device.Active());
    }
}

// Opening an open port does not touch the line: bytes waiting in it are
// still there.
TEST_F(PtyPortTest, OpeningAgainLeavesAnOpenPortAsItIs) {
    device.SetActive(true);
    peer.Send("ab");
    ASSERT_TRUE(peer.AwaitWaiting(2));
    device.SetActive(true);
    EXPECT_TRUE(device.Active());
    EXPECT_EQ(ReadAll(), "ab");
}
