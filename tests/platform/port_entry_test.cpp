/*
 * Runs the parser of network addresses over a table of good and bad texts, then works on real
 * entry files in a scratch directory. A port number leads to a file name, the file's first line to
 * an address, and the result says whether the entry is a network port, a device, malformed or not
 * there. Setting and clearing an entry report failure by text, so an empty string means success.
 * googletest builds the fixture anew for each test, so no entry outlives the test that made it.
 */
#include "platform/port_entry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "platform/port_path.h"
#include "scratch_dir.h"

using namespace vantiro;

namespace {

using Protocol = NetworkAddress::Protocol;

// A row has either an address or a fragment of the reason, never both: the test compares the whole
// address, but only looks for the fragment inside the message.
struct ParseCase {
    const char* name;
    const char* text;
    std::optional<NetworkAddress> address;
    const char* problem;  // part of the reason given, when there is no address
};

// googletest finds this by the argument's type and prints the row's name and text when a case
// fails, instead of the raw bytes of the struct.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.name << ": \"" << c.text << '"';
}

class ParseTables : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTables, AddressOrReason) {
    const ParseCase& c = GetParam();
    std::string problem;
    const std::optional<NetworkAddress> address = ParseNetworkAddress(c.text, &problem);
    EXPECT_EQ(address, c.address);
    if (c.address) {
        // A successful parse must leave the reason empty, so a caller may also tell success by the
        // text.
        EXPECT_EQ(problem, "");
    } else {
        // An empty fragment would be found in any message, so a row without an address needs a
        // real one for this check to mean something.
        EXPECT_NE(problem.find(c.problem), std::string::npos) << problem;
    }
}

// The ports accepted run from 1 to 65535, and 0 and 65536 test both edges. Digits must be all that
// follows the colon, so "4001?logging=debug" is refused as a number. IPv6 needs brackets:
// "fe80::1:4001" could end in a port or in one more group, and is refused instead of guessed at.
// The row names become test names, so they must be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Table, ParseTables,
    ::testing::Values(
        ParseCase{"Rfc2217", "rfc2217://10.0.0.5:4001",
                  NetworkAddress{Protocol::rfc2217, "10.0.0.5", 4001}, ""},
        ParseCase{"Socket", "socket://plant-gw.example:7000",
                  NetworkAddress{Protocol::socket, "plant-gw.example", 7000}, ""},
        ParseCase{"Ipv6", "rfc2217://[fe80::1%eth0]:2217",
                  NetworkAddress{Protocol::rfc2217, "fe80::1%eth0", 2217}, ""},
        ParseCase{"Blanks", "  RFC2217://localhost:1/ \t",
                  NetworkAddress{Protocol::rfc2217, "localhost", 1}, ""},
        ParseCase{"HighestPort", "socket://h:65535", NetworkAddress{Protocol::socket, "h", 65535},
                  ""},
        ParseCase{"NoScheme", "10.0.0.5:4001", std::nullopt, "neither rfc2217:// nor socket://"},
        ParseCase{"Telnet", "telnet://h:23", std::nullopt, "neither"},
        ParseCase{"NoHost", "rfc2217://:4001", std::nullopt, "no host"},
        ParseCase{"NoPort", "rfc2217://host", std::nullopt, "no port"},
        ParseCase{"EmptyPort", "rfc2217://host:", std::nullopt, "no number from 1 to 65535"},
        ParseCase{"PortZero", "rfc2217://host:0", std::nullopt, "no number"},
        ParseCase{"PortTooHigh", "rfc2217://host:65536", std::nullopt, "no number"},
        ParseCase{"PortNotNumber", "rfc2217://host:ser", std::nullopt, "no number"},
        ParseCase{"Options", "rfc2217://host:4001?logging=debug", std::nullopt, "no number"},
        ParseCase{"BareIpv6", "rfc2217://fe80::1:4001", std::nullopt, "no number"},
        ParseCase{"UnclosedBracket", "rfc2217://[::1:4001", std::nullopt, "no ']'"},
        ParseCase{"EmptyBrackets", "rfc2217://[]:4001", std::nullopt, "no IPv6 address"},
        ParseCase{"Space", "rfc2217://my host:4001", std::nullopt, "no name or address"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(NetworkAddress, WrittenAsParsed) {
    for (const char* text : {"rfc2217://10.0.0.5:4001", "socket://[::1]:7000"}) {
        // The pointer for the reason may be null when the caller has no use for it.
        const std::optional<NetworkAddress> address = ParseNetworkAddress(text, nullptr);
        // Stops the test here on failure, because the next line reads through the optional.
        ASSERT_TRUE(address) << text;
        EXPECT_EQ(address->Text(), text);
    }
}

// The entry's name is what users go by: on Linux the "COMn"
// that links made by hand have always had; on Windows one whose part before
// the first dot is no device name, since "COM3" or "COM3.txt" in any folder
// is the serial port COM3 itself.
#ifdef _WIN32
constexpr const char* kCom3Entry = "COM3-network.txt";
#else
constexpr const char* kCom3Entry = "COM3";
#endif

class PortEntries : public ::testing::Test {
protected:
    std::filesystem::path Entry(int portNo) { return scratch.path() / PortEntryName(portNo); }
    void Write(int portNo, const std::string& content) {
        // The stream is a temporary and closes at the end of the statement, so the content is on
        // disk before a test reads it. Binary mode keeps the line ends exactly as the test gives
        // them.
        std::ofstream(Entry(portNo), std::ios::binary) << content;
    }
    PortEntry Read(int portNo) { return ReadPortEntry(portNo, dir); }

    ScratchDir scratch;
    // Must stay declared after the scratch directory, since members are initialised in the order
    // of their declaration and this one reads the path.
    std::string dir = scratch.path().string();
};

TEST_F(PortEntries, NamedForThePlatform) {
    EXPECT_EQ(PortEntryName(3), kCom3Entry);
    EXPECT_EQ(PortEntryPath(3, dir), dir + "/" + kCom3Entry);
}

TEST_F(PortEntries, KindsOfEntry) {
    // The address ends at the first line end, and the carriage return before it must go too, or
    // the port would read as "4001\r" and be no number.
    Write(1, "rfc2217://127.0.0.1:4001\r\nanything after the first line\n");
    Write(2, "/dev/ttyUSB0\n");
    Write(3, "");
    // A directory stands for anything at that name which is not a regular file: it is taken for a
    // device and not read for an address.
    std::filesystem::create_directory(Entry(5));

    const PortEntry network = Read(1);
    EXPECT_EQ(network.kind, PortEntry::Kind::network);
    EXPECT_EQ(network.address, (NetworkAddress{Protocol::rfc2217, "127.0.0.1", 4001}));
    EXPECT_EQ(network.path, PortEntryPath(1, dir));

    const PortEntry malformed = Read(2);
    EXPECT_EQ(malformed.kind, PortEntry::Kind::malformed);
    EXPECT_NE(malformed.problem.find(PortEntryPath(2, dir)), std::string::npos)
        << malformed.problem;
    EXPECT_NE(malformed.problem.find("neither rfc2217:// nor socket://"), std::string::npos);
    // An empty file is still an entry, so it counts as malformed and not as missing.
    EXPECT_EQ(Read(3).kind, PortEntry::Kind::malformed);

    EXPECT_EQ(Read(4).kind, PortEntry::Kind::none);
    EXPECT_EQ(Read(5).kind, PortEntry::Kind::device);
}

TEST_F(PortEntries, LongFirstLineIsNoAddress) {
    // But for its length the address is well formed, with a host of 100000 letters and port 1, so
    // the length alone can be what is refused.
    Write(1, "rfc2217://" + std::string(100000, 'a') + ":1\n");
    const PortEntry entry = Read(1);
    EXPECT_EQ(entry.kind, PortEntry::Kind::malformed);
    EXPECT_NE(entry.problem.find("too long"), std::string::npos) << entry.problem;
}

TEST_F(PortEntries, LinkIsDeviceAndLeftAlone) {
    std::error_code error;
    std::filesystem::create_symlink("/dev/ttyUSB0", Entry(2), error);
    // Creating a symbolic link can need a special right on Windows, so a refusal there skips the
    // test.
    if (error) GTEST_SKIP() << "no symbolic links here: " << error.message();
    EXPECT_EQ(Read(2).kind, PortEntry::Kind::device);
    const NetworkAddress address{Protocol::socket, "h", 1};
    EXPECT_NE(SetNetworkEntry(2, dir, address).find("set up by hand"), std::string::npos);
    EXPECT_NE(ClearNetworkEntry(2, dir).find("set up by hand"), std::string::npos);
    // Looks at the link itself without following it, so the check holds whether or not the machine
    // has a ttyUSB0.
    EXPECT_TRUE(std::filesystem::is_symlink(Entry(2)));
}

TEST_F(PortEntries, SetReplaceAndClear) {
    const NetworkAddress first{Protocol::rfc2217, "::1", 2217};
    const NetworkAddress second{Protocol::socket, "gw", 7000};
    // The folder of an installed copy may not be there yet.
    const std::string fresh = dir + "/config/vantiro";
    // Neither of the two folders at the end of this path exists yet, so setting the entry has to
    // create both.
    EXPECT_EQ(SetNetworkEntry(3, fresh, first), "");
    EXPECT_EQ(ReadPortEntry(3, fresh).address, first);
    // A regular file with unusable content may be replaced, unlike a link.
    Write(3, "garbage\n");
    EXPECT_EQ(SetNetworkEntry(3, dir, second), "");
    EXPECT_EQ(Read(3).address, second);
    std::string line;
    std::getline(std::ifstream(Entry(3)), line);  // closed again: Windows removes no open file
    EXPECT_EQ(line, "socket://gw:7000");

    EXPECT_EQ(ClearNetworkEntry(3, dir), "");
    EXPECT_EQ(Read(3).kind, PortEntry::Kind::none);
    // Clearing an entry that is already gone counts as success, so callers need not look first.
    EXPECT_EQ(ClearNetworkEntry(3, dir), "");
}

// Every port the setup dialog offers takes an entry: none of their names is
// a device of the system's.
TEST_F(PortEntries, EveryPortTakesAnEntry) {
    const NetworkAddress address{Protocol::socket, "gw", 7000};
    for (int port = 1; port <= 8; ++port) {
        EXPECT_EQ(SetNetworkEntry(port, dir, address), "") << "COM" << port;
        EXPECT_EQ(Read(port).kind, PortEntry::Kind::network) << "COM" << port;
    }
}

}  // namespace
