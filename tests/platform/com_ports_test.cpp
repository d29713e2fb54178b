#include <gtest/gtest.h>

#include <vector>

#include "platform/serial_ports.h"

using namespace vantiro;

namespace {

// The ports Device Manager lists, as --list-ports and the port's description
// name them.
TEST(ComPorts, AreTheSerialOnesByNumberWithTheirFriendlyNames) {
    const std::vector<ListedPort> listed = {
        {"COM12", "USB Serial Port (COM12)"},
        {"LPT1", "Printer Port (LPT1)"},
        {"COM3", "Communications Port (COM3)"},
        {"com4", "Prolific USB-to-Serial Comm Port (COM4)"},
        {"", "A port with no name"},
        {"COMX", "Not a number"},
        {"COM0", "No port zero"},
        {"COM5", ""},
    };
    const std::vector<SerialPort> expected = {
        {"\\\\.\\COM3", "\\\\.\\COM3", "Communications Port (COM3)"},
        {"\\\\.\\COM4", "\\\\.\\COM4", "Prolific USB-to-Serial Comm Port (COM4)"},
        {"\\\\.\\COM5", "\\\\.\\COM5", ""},
        {"\\\\.\\COM12", "\\\\.\\COM12", "USB Serial Port (COM12)"},
    };
    EXPECT_EQ(ComPortsOf(listed), expected);
    EXPECT_TRUE(ComPortsOf({}).empty());
}

#ifdef _WIN32
// Under wine SetupAPI may list nothing; whatever it lists is a COM port in
// the form that opens it.
TEST(ComPorts, PresentAreThoseSetupApiLists) {
    for (const SerialPort& port : SerialPortsPresent()) {
        EXPECT_EQ(port.path.rfind("\\\\.\\COM", 0), 0u) << port.path;
        EXPECT_EQ(port.device, port.path);
    }
}
#endif

}  // namespace
