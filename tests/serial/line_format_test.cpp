#include <gtest/gtest.h>

#include "pty_port_fixture.h"
#include "settings/settings_record.h"

using namespace vantiro;

namespace {

TBaudRate BaudFor(uint32_t rate) {
    for (int baud = br110; baud <= br256000; ++baud)
        if (BaudRateValue(static_cast<TBaudRate>(baud)) == static_cast<int>(rate))
            return static_cast<TBaudRate>(baud);
    ADD_FAILURE() << "no TBaudRate for " << rate;
    return br9600;
}

}  // namespace

// One port through every rate, as the line search sets them: 14400 has no
// termios constant, and the rates around it must not inherit its setting.
// Stop bits and flow control asked otherwise change nothing on the line.
TEST_F(PtyPortTest, EveryTableRateReachesTheLineWithTwoStopBitsAndNoFlowControl) {
    device.Line()->SetStopBits(sbOneStopBit);
    device.Line()->SetFlowControl(fcRtsCts);
    for (uint32_t rate : kTableBauds) {
        SCOPED_TRACE(rate);
        device.Line()->SetBaud(BaudFor(rate));
        device.SetActive(true);
        const PtyPeer::Line line = peer.Applied();
        EXPECT_EQ(line.inputRate, rate);
        EXPECT_EQ(line.outputRate, rate);
        EXPECT_TRUE(line.twoStopBits);
        EXPECT_FALSE(line.rtsCts);
        EXPECT_FALSE(line.xonXoff);
    }
}
