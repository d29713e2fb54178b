#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "app/list_ports.h"
#include "fake_machine.h"
#include "platform/single_instance.h"
#include "program_run.h"
#include "scratch_dir.h"

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

void ExpectEightPorts(const ProgramRun& run) {
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_GE(run.lines.size(), 8u) << run.errors;
    // Then this machine's consoles, if it has any on its serial ports.
    for (size_t k = 8; k < run.lines.size(); ++k)
        EXPECT_EQ(run.lines[k].rfind("Left out: /", 0), 0u) << run.lines[k];
    for (size_t k = 0; k < 8; ++k) {
        const std::string name = "COM" + std::to_string(k + 1) + " /";
        EXPECT_EQ(run.lines[k].compare(0, name.size(), name), 0) << run.lines[k];
        // The device, then what it is.
        EXPECT_NE(run.lines[k].find(" - "), std::string::npos) << run.lines[k];
    }
}

// While a first copy runs, with no display: the list needs neither a window
// nor the single-instance guard, and any other argument is ignored, named on
// standard error.
TEST(ListPorts, TellsCom1ToCom8AndEndsWithoutADisplayOrTheGuard) {
    ScratchDir scratch;
    const fs::path runtimeDir = scratch.path() / "runtime";
    fs::create_directory(runtimeDir);
    fs::permissions(runtimeDir, fs::perms::owner_all);

    const std::pair<std::vector<std::string>, std::string> runs[] = {
        {{"--list-ports"}, ""},
        {{"--anything", "--list-ports", "x"}, "vantiro: ignored: --anything x\n"}};
    for (const auto& [arguments, errors] : runs) {
        const ProgramRun run =
            RunProgram(VANTIRO_PATH, arguments, Headless(runtimeDir), scratch.path() / "errors");
        ExpectEightPorts(run);
        EXPECT_EQ(run.errors, errors);
    }
    // And a first copy holding the guard does not stop it. The guard's place
    // follows from the user, so a copy already running may hold it instead of
    // this process: held either way.
    SingleInstanceGuard firstCopy;
    firstCopy.Acquire("Vantiro");
    ExpectEightPorts(RunProgram(VANTIRO_PATH, {"--list-ports"}, Headless(runtimeDir),
                                scratch.path() / "errors"));
}

// A copy laid out as a package installs it, under any root: COMn entries
// are the user's, in $XDG_CONFIG_HOME/vantiro; one beside the executable no
// longer counts.
TEST(ListPorts, AnInstalledCopyTakesTheEntriesOfTheUsersDirectory) {
    ScratchDir scratch;
    const fs::path root = fs::canonical(scratch.path());
    const fs::path bin = root / "usr" / "bin";
    fs::create_directories(bin);
    fs::create_directories(root / "usr" / "share" / "vantiro");
    // A copy, not a link: the program knows itself by its resolved path.
    fs::copy_file(VANTIRO_PATH, bin / "vantiro");
    const fs::path userDir = root / "config" / "vantiro";
    fs::create_directories(userDir);
    fs::create_symlink("/dev/null", userDir / "COM3");
    fs::create_symlink("/dev/zero", bin / "COM4");
    fs::create_directory(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);

    auto environment = Headless(root / "runtime");
    environment["XDG_CONFIG_HOME"] = (root / "config").string();
    const ProgramRun run =
        RunProgram((bin / "vantiro").string(), {"--list-ports"}, environment, root / "errors");
    ExpectEightPorts(run);
    EXPECT_EQ(run.lines[2],
              "COM3 /dev/null - Set up by hand (opened as " + (userDir / "COM3").string() + ")");
    EXPECT_EQ(run.lines[3].find("/dev/zero"), std::string::npos) << run.lines[3];
    // Listing writes no settings.
    EXPECT_FALSE(fs::exists(userDir / "Vantiro.cfg"));
}

// On a machine of the test's own: a built-in port, two adapters named by
// what they are and by the by-id name opened, an entry, then the old names.
TEST(PortList, NamesAdaptersByWhatTheyAreAndTheirIdNames) {
    ScratchDir scratch;
    const fs::path root = fs::canonical(scratch.path());
    FakeMachine machine(root / "machine");
    machine.Uart(0, 4);
    machine.UsbSerial(
        "ttyUSB0",
        FakeMachine::Interface(machine.UsbDevice("1-2", "FT232R USB UART"), "1-2:1.0", ""),
        "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0");
    machine.UsbSerial(
        "ttyUSB1",
        FakeMachine::Interface(machine.UsbDevice("1-3", "USB-Serial Controller"), "1-3:1.0", ""),
        "usb-Prolific_USB-Serial_Controller-if00-port0");
    // The console is left out of the count; an entry still opens it.
    machine.Uart(1, 4);
    machine.Console("ttyS1");
    const fs::path app = root / "app";
    fs::create_directory(app);
    fs::create_symlink("/dev/null", app / "COM4");
    fs::create_symlink(machine.Dev() / "ttyS1", app / "COM5");

    const std::string dev = machine.Dev().string();
    const std::string byId = dev + "/serial/by-id/";
    const std::vector<std::string> lines = {
        "COM1 " + dev + "/ttyS0 - Built-in serial port",
        "COM2 " + dev + "/ttyUSB0 - FT232R USB UART (opened as " + byId +
            "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0)",
        "COM3 " + dev + "/ttyUSB1 - USB-Serial Controller (opened as " + byId +
            "usb-Prolific_USB-Serial_Controller-if00-port0)",
        "COM4 /dev/null - Set up by hand (opened as " + (app / "COM4").string() + ")",
        "COM5 " + dev + "/ttyS1 - Set up by hand (opened as " + (app / "COM5").string() + ")",
        "COM6 /dev/ttyS5 - Not present",
        "COM7 /dev/ttyS6 - Not present",
        "COM8 /dev/ttyS7 - Not present",
        "Left out: " + dev +
            "/ttyS1 - Built-in serial port, the system's console (/proc/consoles); a COMn entry "
            "linked to it opens it"};
    std::string expected;
    for (const std::string& line : lines) expected += line + "\n";
    EXPECT_EQ(PortList(app.string(), machine.Roots()), expected);
}

}  // namespace
