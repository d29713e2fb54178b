#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <ostream>
#include <random>
#include <string>

#include "platform/executable_dir.h"
#include "platform/port_path.h"
#include "scratch_dir.h"

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32

struct WindowsPortCase {
    int port;
    const char* device;
};

void PrintTo(const WindowsPortCase& c, std::ostream* os) {
    *os << "COM" << c.port;
}

class WindowsPort : public ::testing::TestWithParam<WindowsPortCase> {};

// An entry named like the port beside the program changes nothing here.
TEST_P(WindowsPort, IsTheDeviceOfThatNumber) {
    ScratchDir dir;
    std::ofstream(dir.path() / ("COM" + std::to_string(GetParam().port))) << "not a port";
    EXPECT_EQ(PortDevicePath(GetParam().port), GetParam().device);
    EXPECT_EQ(PortDevicePath(GetParam().port, dir.path().string()), GetParam().device);
}

INSTANTIATE_TEST_SUITE_P(Ports, WindowsPort,
                         ::testing::Values(WindowsPortCase{1, "\\\\.\\COM1"},
                                           WindowsPortCase{8, "\\\\.\\COM8"},
                                           WindowsPortCase{10, "\\\\.\\COM10"}),
                         [](const auto& info) { return "COM" + std::to_string(info.param.port); });

#else

// What lies beside the program, under the name of the port asked for.
struct PosixPortCase {
    const char* name;
    int port;
    std::function<void(const fs::path& dir)> prepare;
    bool besideWins;
};

void PrintTo(const PosixPortCase& c, std::ostream* os) {
    *os << c.name << " (COM" << c.port << ")";
}

class PosixPort : public ::testing::TestWithParam<PosixPortCase> {};

TEST_P(PosixPort, AnEntryBesideTheProgramWinsOverTheSerialDevice) {
    const PosixPortCase& c = GetParam();
    ScratchDir dir;
    c.prepare(dir.path());
    const std::string beside = (dir.path() / ("COM" + std::to_string(c.port))).string();
    const std::string fallback = "/dev/ttyS" + std::to_string(c.port - 1);
    EXPECT_EQ(PortDevicePath(c.port, dir.path().string()), c.besideWins ? beside : fallback);
}

void Nothing(const fs::path&) {}

INSTANTIATE_TEST_SUITE_P(
    Entries, PosixPort,
    ::testing::Values(
        PosixPortCase{"NothingBeside", 1, Nothing, false},
        PosixPortCase{"NothingBesideLastPort", 8, Nothing, false},
        PosixPortCase{"LinkToADevice", 3,
                      [](const fs::path& d) { fs::create_symlink("/dev/null", d / "COM3"); }, true},
        // A link to an adapter that is unplugged now: opening it fails and
        // says so, rather than opening an unrelated built-in port.
        PosixPortCase{
            "DanglingLink", 2,
            [](const fs::path& d) { fs::create_symlink(d / "ttyUSB-unplugged", d / "COM2"); },
            true},
        PosixPortCase{"PlainFile", 4, [](const fs::path& d) { std::ofstream(d / "COM4") << "x"; },
                      true},
        PosixPortCase{"OnlyOtherPortsBeside", 5,
                      [](const fs::path& d) {
                          fs::create_symlink("/dev/null", d / "COM4");
                          fs::create_symlink("/dev/null", d / "COM50");
                          fs::create_symlink("/dev/null", d / "COM");
                      },
                      false},
        PosixPortCase{"LongerNumberDoesNotMatchItsPrefix", 1,
                      [](const fs::path& d) { fs::create_symlink("/dev/null", d / "COM10"); },
                      false}),
    [](const auto& info) { return info.param.name; });

// Without a directory given, the one that holds the program is looked in.
TEST(PosixPortDefault, LooksBesideTheRunningProgram) {
    const int port = 1000 + static_cast<int>(std::random_device()() % 9000);
    const fs::path beside = fs::path(ExecutableDir()) / ("COM" + std::to_string(port));
    fs::create_symlink("/dev/null", beside);
    const std::string device = PortDevicePath(port);
    fs::remove(beside);
    EXPECT_EQ(device, beside.string());
}

#endif

}  // namespace
