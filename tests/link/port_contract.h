#pragma once

// What transport.h promises of every port, as one typed suite. A port joins
// it with a rig: the port, and the far end of its line played by the test.
// Instantiate with
//   INSTANTIATE_TYPED_TEST_SUITE_P(Name, PortContract, ::testing::Types<Rig...>, RigName);
// where each Rig has a static `const char* kName`, so that a port that
// breaks a promise fails under its own name.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

#include "link/port_queues.h"
#include "link/transport.h"

namespace vantiro {

// Bytes that tell their own position: a lost or reordered byte shows.
inline std::string CountingBytes(size_t count, size_t first = 0) {
    std::string bytes;
    for (size_t i = first; i < first + count; ++i) bytes += static_cast<char>(i % 251);
    return bytes;
}

// A port and the far end of its line.
class PortRig {
public:
    virtual ~PortRig() = default;

    virtual Transport& Port() = 0;

    // count bytes the far end can tell apart as they were sent: any bytes
    // for a line the test plays; for an instrument, whole messages it
    // answers, which may come to fewer bytes.
    virtual std::string Message(size_t count) { return CountingBytes(count); }
    // Of the bytes sent, what the far end can tell it heard.
    virtual std::string Recognisable(const std::string& sent) { return sent; }

    // Opens the port as the link does, the line format first and a purge
    // after, and returns once what is written goes out and what comes in is
    // received.
    virtual void Open() {
        if (LineControl* line = Port().Line()) {
            line->SetBaud(br2400);
            line->SetParity(ptNoParity);
            line->SetByteSize(8);
            line->SetStopBits(sbTwoStopBit);
            line->SetFlowControl(fcNone);
        }
        Port().SetActive(true);
        Port().Purge();
        Settle();
    }

    // The far end sends at least count bytes to the open port, and they
    // reach it; what the port is to read, in order.
    virtual std::string LineSends(size_t count) = 0;
    // The far end sends while the port is closed.
    virtual void LineSendsWhileClosed(size_t count) = 0;
    // What the far end has heard since last asked, once it has heard at
    // least count bytes (or a generous time has passed); with count 0, what
    // came within a short while.
    virtual std::string Heard(size_t count) = 0;

    // Whether the device can go away under the open port, and its going.
    virtual bool CanLoseDevice() const { return true; }
    virtual void LoseDevice() = 0;

    // Lets the port's background work run until done holds or a generous
    // time has passed; whether it held. A port with no background work
    // only looks.
    virtual bool Await(const std::function<bool()>& done) { return done(); }
    // Lets the background work run a short while: what is due has happened.
    virtual void Settle() {}
};

template <typename Rig>
class PortContract : public ::testing::Test {
protected:
    Rig rig;
    Transport& port = rig.Port();

    std::string ReadAll(int max = 1024) {
        std::string bytes(static_cast<size_t>(max), '\0');
        const int count = port.Read(reinterpret_cast<uint8_t*>(bytes.data()), max);
        bytes.resize(static_cast<size_t>(count > 0 ? count : 0));
        return bytes;
    }
    int Write(const std::string& bytes) {
        return port.Write(reinterpret_cast<const uint8_t*>(bytes.data()),
                          static_cast<int>(bytes.size()));
    }
};

// Names an instance after its rig.
struct RigName {
    template <typename Rig>
    static std::string GetName(int) {
        return Rig::kName;
    }
};

TYPED_TEST_SUITE_P(PortContract);

TYPED_TEST_P(PortContract, ReadWithNothingReceivedReturnsZeroAtOnce) {
    EXPECT_EQ(this->ReadAll(), "");
    this->rig.Open();
    ASSERT_TRUE(this->port.Active());
    EXPECT_EQ(this->ReadAll(), "");
    EXPECT_EQ(this->ReadAll(0), "");
}

TYPED_TEST_P(PortContract, OfBytesUnreadTheOldest255AreKeptAndTheRestLost) {
    this->rig.Open();
    const std::string sent = this->rig.LineSends(kQueueLimit + 45);
    ASSERT_GT(sent.size(), kQueueLimit);
    EXPECT_EQ(this->ReadAll(100), sent.substr(0, 100)) << "a short read leaves the rest";
    EXPECT_EQ(this->ReadAll(), sent.substr(100, kQueueLimit - 100));
    EXPECT_EQ(this->ReadAll(), "");
    const std::string later = this->rig.LineSends(2);
    EXPECT_EQ(this->ReadAll(), later) << "read, the queue takes bytes again";
}

TYPED_TEST_P(PortContract, ReadAfterACloseReturnsWhatCameBeforeIt) {
    this->rig.Open();
    const std::string sent = this->rig.LineSends(3);
    this->port.SetActive(false);
    EXPECT_FALSE(this->port.Active());
    EXPECT_EQ(this->ReadAll(), sent);
    EXPECT_EQ(this->ReadAll(), "");
}

// After an opening nothing that came before it answers anything sent on it.
TYPED_TEST_P(PortContract, WhatCameBeforeTheOpeningIsNotReadAfterIt) {
    this->rig.LineSendsWhileClosed(4);
    this->rig.Open();
    EXPECT_EQ(this->ReadAll(), "");
    const std::string sent = this->rig.LineSends(3);
    EXPECT_EQ(this->ReadAll(), sent);
}

TYPED_TEST_P(PortContract, TheTransmitQueueTakes255BytesAndKeepsThemForTheOpening) {
    const std::string message = this->rig.Message(kQueueLimit + 45);
    EXPECT_EQ(this->Write(message), static_cast<int>(kQueueLimit));
    EXPECT_EQ(this->Write(message.substr(0, 1)), 0) << "a full queue takes nothing";
    EXPECT_EQ(this->Write(""), 0);
    this->rig.Open();
    this->Write("");
    const std::string expected = this->rig.Recognisable(message.substr(0, kQueueLimit));
    EXPECT_EQ(this->rig.Heard(expected.size()), expected);
}

// Whether at the opening or at the first Write after it, as the port's
// HeldWrites says: never before the opening, never behind later bytes.
TYPED_TEST_P(PortContract, BytesWrittenWhileClosedGoOutFirstOnceOpen) {
    const std::string message = this->rig.Message(12);
    const std::string first = message.substr(0, message.size() / 2);
    EXPECT_EQ(this->Write(first), static_cast<int>(first.size()));
    EXPECT_EQ(this->rig.Heard(0), "") << "nothing goes out while closed";
    this->rig.Open();
    this->Write(message.substr(first.size()));
    const std::string expected = this->rig.Recognisable(message);
    EXPECT_EQ(this->rig.Heard(expected.size()), expected);
}

TYPED_TEST_P(PortContract, EverySettingClosesAnOpenPortAndItOpensAgain) {
    Transport& port = this->port;
    const struct {
        const char* name;
        std::function<void()> set;
    } settings[] = {
        {"PortNo", [&] { port.SetPortNo(port.PortNo()); }},
        {"Baud", [&] { port.Line()->SetBaud(br2400); }},
        {"Parity", [&] { port.Line()->SetParity(ptNoParity); }},
        {"ByteSize", [&] { port.Line()->SetByteSize(8); }},
        {"StopBits", [&] { port.Line()->SetStopBits(sbTwoStopBit); }},
        {"FlowControl", [&] { port.Line()->SetFlowControl(fcNone); }},
    };
    for (const auto& setting : settings) {
        SCOPED_TRACE(setting.name);
        if (setting.name != std::string("PortNo") && !port.Line()) continue;
        this->rig.Open();
        ASSERT_TRUE(port.Active());
        setting.set();
        EXPECT_FALSE(port.Active());
    }
    this->rig.Open();
    EXPECT_TRUE(port.Active());
    const std::string sent = this->rig.LineSends(3);
    EXPECT_EQ(this->ReadAll(), sent);
}

TYPED_TEST_P(PortContract, ADeviceThatGoesClosesThePortByItself) {
    if (!this->rig.CanLoseDevice()) GTEST_SKIP() << "no device to lose";
    this->rig.Open();
    this->rig.LoseDevice();
    EXPECT_TRUE(this->rig.Await([this] {
        this->ReadAll();
        return !this->port.Active();
    }));
}

// Notices come from the event loop while watched and bytes wait unread,
// again until Read has taken them, never from inside a call to the port.
TYPED_TEST_P(PortContract, ArrivalsAreToldWhileWatchedUntilRead) {
    ArrivalNotice* arrivals = this->port.Arrivals();
    if (!arrivals) GTEST_SKIP() << "gives no notices";
    int notices = 0;
    bool inCall = false;
    bool toldInCall = false;
    arrivals->SetArrivalHandler([&] {
        ++notices;
        toldInCall = toldInCall || inCall;
    });
    this->rig.Open();
    this->rig.LineSends(3);
    this->rig.Settle();
    EXPECT_EQ(notices, 0) << "not watched";
    arrivals->WatchArrivals(true);
    EXPECT_TRUE(this->rig.Await([&] { return notices > 0; })) << "waiting bytes are told";
    const int told = notices;
    this->rig.Settle();
    EXPECT_GT(notices, told) << "and told again while they wait";
    inCall = true;
    EXPECT_NE(this->ReadAll(), "");
    inCall = false;
    this->rig.Settle();
    const int afterRead = notices;
    this->rig.Settle();
    EXPECT_EQ(notices, afterRead) << "read, they are told no more";
    EXPECT_FALSE(toldInCall);
    arrivals->WatchArrivals(false);
    arrivals->SetArrivalHandler({});
}

REGISTER_TYPED_TEST_SUITE_P(PortContract, ReadWithNothingReceivedReturnsZeroAtOnce,
                            OfBytesUnreadTheOldest255AreKeptAndTheRestLost,
                            ReadAfterACloseReturnsWhatCameBeforeIt,
                            WhatCameBeforeTheOpeningIsNotReadAfterIt,
                            TheTransmitQueueTakes255BytesAndKeepsThemForTheOpening,
                            BytesWrittenWhileClosedGoOutFirstOnceOpen,
                            EverySettingClosesAnOpenPortAndItOpensAgain,
                            ADeviceThatGoesClosesThePortByItself,
                            ArrivalsAreToldWhileWatchedUntilRead);

}  // namespace vantiro
