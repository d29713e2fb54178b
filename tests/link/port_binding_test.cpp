/*
 * Opens the link's port on a test device and compares the format the device was given with the
 * settings the link holds afterwards. The table feeds in settings, valid or not, and expects
 * unusable fields to be replaced before they reach the device and then written back to the link.
 * The single tests follow the port through reopening, refusal, unplugging and closing, and watch
 * where the link's own idea of an open port parts from the device's.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "case_name.h"
#include "link_fixture.h"

using namespace vantiro;

namespace {

using PortBinding = LinkFixture;

// The middle columns are what the device must be given. Stop bits have no column, because the test
// expects two of them for every row.
struct OpenCase {
    const char* name;
    LineSettings before;
    TBaudRate baud;
    TParity parity;
    int byteSize;
    LineSettings after;  // activeSettings once the port is open
};

void PrintSettings(const LineSettings& settings, std::ostream* os) {
    *os << "COM" << settings.port << ' ' << settings.baud << " baud, parity " << settings.parity
        << ", " << settings.byteSize << " data bits, " << settings.stopBits << " stop bits";
}

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// OpenCase; otherwise a failing row is printed as raw bytes.
void PrintTo(const OpenCase& c, std::ostream* os) {
    *os << c.name << ": ";
    PrintSettings(c.before, os);
    *os << " becomes ";
    PrintSettings(c.after, os);
}

class OpenPortTables : public LinkFixture, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpenPortTables, ApplyAndWriteBack) {
    link.SetActiveSettings(GetParam().before);
    link.OpenPort();
    EXPECT_TRUE(link.PortOpen());
    EXPECT_EQ(device.applied.portNo, static_cast<int>(GetParam().before.port));
    EXPECT_EQ(device.applied.baud, GetParam().baud);
    EXPECT_EQ(device.applied.parity, GetParam().parity);
    EXPECT_EQ(device.applied.byteSize, GetParam().byteSize);
    // Holds whatever was asked for: Odd300 asks for 1 stop bit and NothingValid for 0.
    EXPECT_EQ(device.applied.stopBits, sbTwoStopBit);
    EXPECT_EQ(link.ActiveSettings(), GetParam().after);
}

// Each field falls back on its own. Unknown56000 has no usable baud, parity or byte size, so
// 56000, 3 and 4 become 9600, 0 and 8, while its port 1 and 2 stop bits stay.
INSTANTIATE_TEST_SUITE_P(
    Table, OpenPortTables,
    ::testing::Values(
        OpenCase{"Plain9600", {1, 9600, 0, 8, 2}, br9600, ptNoParity, 8, {1, 9600, 0, 8, 2}},
        OpenCase{"Odd300", {2, 300, 1, 7, 1}, br300, ptOddParity, 7, {2, 300, 1, 7, 2}},
        OpenCase{"Even14400", {3, 14400, 2, 5, 2}, br14400, ptEvenParity, 5, {3, 14400, 2, 5, 2}},
        OpenCase{"Fast115200", {4, 115200, 0, 6, 2}, br115200, ptNoParity, 6, {4, 115200, 0, 6, 2}},
        OpenCase{"Rate57600", {5, 57600, 0, 8, 2}, br57600, ptNoParity, 8, {5, 57600, 0, 8, 2}},
        OpenCase{"Unknown56000", {1, 56000, 3, 4, 2}, br9600, ptNoParity, 8, {1, 9600, 0, 8, 2}},
        OpenCase{"NothingValid", {1, 110, 7, 9, 0}, br9600, ptNoParity, 8, {1, 9600, 0, 8, 2}}),
    CaseName());

TEST_F(PortBinding, OpenPortOnAnOpenPortClosesAndReopensIt) {
    link.OpenPort();
    SetLine(&LineSettings::baud, 2400);
    // An early return on an open port would leave openCount at 1 and the device at its former
    // baud.
    link.OpenPort();
    EXPECT_EQ(device.openCount, 2);
    EXPECT_EQ(device.applied.baud, br2400);
    EXPECT_TRUE(device.Active());
}

// A port without a line (a network socket) takes no line format, yet the
// settings are brought into range as for a serial port.
TEST_F(PortBinding, APortWithoutALineOpensAndTheSettingsAreStillWrittenBack) {
    device.hasLine = false;
    link.SetActiveSettings({2, 56000, 3, 4, 1});
    link.OpenPort();
    EXPECT_TRUE(link.PortOpen());
    EXPECT_EQ(device.applied.baud, br115200);  // as the port had it: nothing set
    EXPECT_EQ(link.ActiveSettings(), (LineSettings{2, 9600, 0, 8, 2}));
}

// What reached the port before the opening answers nothing sent on it.
TEST_F(PortBinding, EachOpeningPurgesAndARefusedOneDoesNot) {
    link.OpenPort();
    EXPECT_EQ(device.purgeCount, 1);
    // The refused second opening leaves the count at 1, so the purge depends on the port having
    // opened.
    device.failOpen = true;
    link.OpenPort();
    EXPECT_EQ(device.purgeCount, 1);
}

TEST_F(PortBinding, WhyNotOpenNamesTheRefusalUntilThePortOpens) {
    device.failOpen = true;
    device.refusalText = "held by minicom (pid 42)";
    link.OpenPort();
    EXPECT_EQ(link.WhyPortNotOpen(), "held by minicom (pid 42)");
    device.failOpen = false;
    link.OpenPort();
    EXPECT_EQ(link.WhyPortNotOpen(), "");
    device.Unplug();
    // The link learns of the loss only on a tick, which then puts a reason back where the
    // successful opening had left none.
    link.Timer1Timer();
    EXPECT_FALSE(link.PortOpen());
    EXPECT_NE(link.WhyPortNotOpen(), "");
}

TEST_F(PortBinding, ClosePortLeavesPortOpenAsItWas) {
    link.OpenPort();
    // PortOpen is the link's own record, not a question to the device, so the two differ after
    // this call.
    link.ClosePort();
    EXPECT_FALSE(device.Active());
    EXPECT_TRUE(link.PortOpen());
}

}  // namespace
