/*
 * Checks that a network port can be set, replaced and cleared through entry files named COMn, and
 * that the port list shows the result. The table and the clearing test call SetNetworkPort
 * directly on a scratch folder and read its status, output and complaint. Another test runs a copy
 * of the real program, once to set the port and again to list it, so the entry has to survive on
 * disk between two processes. The last one writes entry files by hand and reads them through
 * PortList.
 */
#include "app/network_port_option.h"

#include "app/list_ports.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "fake_machine.h"
#include "program_run.h"
#include "scratch_dir.h"

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

struct OptionCase {
    const char* name;
    const char* value;
    // What SetNetworkPort returns: 0 when the entry is set, 1 when the value is refused.
    int status;
    const char* out;     // what port n opens afterwards, with the folder for %
    const char* errors;  // part of the complaint
};

// Without this, GoogleTest would print a failing row as raw bytes, pointers included.
void PrintTo(const OptionCase& c, std::ostream* os) {
    *os << c.name << ": " << c.value;
}

class OptionTables : public ::testing::TestWithParam<OptionCase> {};

TEST_P(OptionTables, SetsOrSaysWhy) {
    const OptionCase& c = GetParam();
    ScratchDir scratch;
    const std::string dir = scratch.path().string();
    // Gives port 5 an entry before the call, so the "Replace" row must overwrite one. The other
    // rows leave it alone.
    std::ofstream(scratch.path() / "COM5") << "socket://old:1\n";
    std::string out;
    std::string errors;
    EXPECT_EQ(SetNetworkPort(c.value, dir, out, errors), c.status);
    std::string expected = c.out;
    // The scratch folder is known only at run time, so a row writes % for it. Only the first % is
    // replaced; an address with a % of its own would take the folder's place.
    if (const size_t at = expected.find('%'); at != std::string::npos) expected.replace(at, 1, dir);
    EXPECT_EQ(out, expected);
    // An empty string in the row means that no complaint at all may be written, while any other
    // text need only occur somewhere in it.
    if (*c.errors)
        EXPECT_NE(errors.find(c.errors), std::string::npos) << errors;
    else
        EXPECT_EQ(errors, "");
}

INSTANTIATE_TEST_SUITE_P(
    Table, OptionTables,
    ::testing::Values(OptionCase{"Set", "COM3=rfc2217://10.0.0.5:4001", 0,
                                 "COM3 rfc2217://10.0.0.5:4001 - Network port (set in %/COM3)\n",
                                 ""},
                      OptionCase{"SetByNumber", "3=socket://[::1]:7000", 0,
                                 "COM3 socket://[::1]:7000 - Network port (set in %/COM3)\n", ""},
                      OptionCase{"Replace", "COM5=rfc2217://new:2", 0,
                                 "COM5 rfc2217://new:2 - Network port (set in %/COM5)\n", ""},
                      OptionCase{"NoNumber", "rfc2217://h:1", 1, "", "is not COMn=ADDRESS"},
                      OptionCase{"PortNine", "COM9=rfc2217://h:1", 1, "", "n from 1 to 8"},
                      OptionCase{"BadAddress", "COM3=h:1", 1, "",
                                 "\"h:1\" is no network address: it starts with neither"}),
    [](const auto& info) { return std::string(info.param.name); });

// A value with nothing after "=" removes the entry file, and the line printed then describes the
// port without it.
TEST(NetworkPortOption, ClearMakesTheSerialPortAgain) {
    ScratchDir scratch;
    const std::string dir = scratch.path().string();
    std::string out;
    std::string errors;
    ASSERT_EQ(SetNetworkPort("COM5=socket://h:1", dir, out, errors), 0);
    // Drops the first call's line, so the checks below read the second call's output alone.
    out.clear();
    EXPECT_EQ(SetNetworkPort("COM5=", dir, out, errors), 0) << errors;
    EXPECT_FALSE(fs::exists(scratch.path() / "COM5"));
    // rfind with position 0 can match only at the start, so this tests that the text begins with
    // "COM5 ".
    EXPECT_EQ(out.rfind("COM5 ", 0), 0u) << out;
    EXPECT_EQ(out.find("Network"), std::string::npos) << out;
    EXPECT_EQ(errors, "");
}

// The user's one command, then the list: an installed copy keeps the entry
// in the user's folder.
TEST(NetworkPortOption, OneCommandAndTheListShowsIt) {
    ScratchDir scratch;
    const fs::path root = fs::canonical(scratch.path());
    const fs::path bin = root / "usr" / "bin";
    fs::create_directories(bin);
    // The share folder beside bin gives the copy the layout of an installed one, which is what
    // sends its entries to the user's folder.
    fs::create_directories(root / "usr" / "share" / "vantiro");
    fs::copy_file(VANTIRO_PATH, bin / "vantiro");
    fs::create_directory(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);
    auto environment = Headless(root / "runtime");
    environment["XDG_CONFIG_HOME"] = (root / "config").string();
    // Neither config nor config/vantiro is created by the test, so the command has to make them
    // before it writes the entry.
    const std::string entry = (root / "config" / "vantiro" / "COM3").string();

    const ProgramRun set =
        RunProgram((bin / "vantiro").string(), {"--network-port", "COM3=rfc2217://127.0.0.1:4001"},
                   environment, root / "errors");
    EXPECT_EQ(set.exitCode, 0) << set.errors;
    // ASSERT, since lines[0] is read next and does not exist if the program printed nothing.
    ASSERT_EQ(set.lines.size(), 1u) << set.errors;
    EXPECT_EQ(set.lines[0], "COM3 rfc2217://127.0.0.1:4001 - Network port (set in " + entry + ")");

    const ProgramRun list =
        RunProgram((bin / "vantiro").string(), {"--list-ports"}, environment, root / "errors");
    ASSERT_GE(list.lines.size(), 8u) << list.errors;  // and this machine's consoles
    // Lines count from 0, so COM3 is lines[2]. Setting and listing must describe the port in the
    // same words.
    EXPECT_EQ(list.lines[2], set.lines[0]);

    // Uses the "=" spelling: the value is "COM3=nowhere", and its address is refused with exit
    // code 1.
    const ProgramRun bad = RunProgram((bin / "vantiro").string(), {"--network-port=COM3=nowhere"},
                                      environment, root / "errors");
    EXPECT_EQ(bad.exitCode, 1);
    EXPECT_NE(bad.errors.find("is no network address"), std::string::npos) << bad.errors;
}

}  // namespace

namespace {

TEST(PortList, NamesNetworkPortsAndBrokenEntries) {
    ScratchDir scratch;
    const fs::path root = fs::canonical(scratch.path());
    FakeMachine machine(root / "machine");
    const fs::path app = root / "app";
    fs::create_directory(app);
    // The line ends in a carriage return and a newline, yet the expected text goes straight from
    // the address to " - ", so both must be stripped. The % of the IPv6 zone must come through
    // unchanged.
    std::ofstream(app / "COM2") << "socket://[fe80::1%eth0]:7000\r\n";
    // This address has no port number. The list must still name COM3 and point to the entry's
    // file, not drop the port or stop there.
    std::ofstream(app / "COM3") << "rfc2217://gw\n";
    const std::string list = PortList(app.string(), machine.Roots());
    EXPECT_NE(list.find("COM2 socket://[fe80::1%eth0]:7000 - Network port (set in " +
                        (app / "COM2").string() + ")\n"),
              std::string::npos)
        << list;
    EXPECT_NE(list.find("COM3 cannot be opened: the entry " + (app / "COM3").string()),
              std::string::npos)
        << list;
}

}  // namespace
