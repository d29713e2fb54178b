#include <sys/stat.h>

#include <gtest/gtest.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "scratch_dir.h"

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<unsigned char>;

Bytes LittleEndian(std::initializer_list<uint32_t> fields) {
    Bytes bytes;
    for (uint32_t field : fields)
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(field >> shift));
    return bytes;
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

unsigned ModeOf(const fs::path& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

const Bytes kDefaultBytes = LittleEndian({1, 9600, 0, 8, 2, 0});

// The window of a copy under root/usr/bin, shown and closed with
// XDG_CONFIG_HOME at root/config; what it says.
struct WindowRun {
    std::string appDir;
    std::string port;
    int exitCode;
};

class InstalledWindow : public ::testing::Test {
protected:
    void SetUp() override {
        root = fs::canonical(scratch.path());
        bin = root / "usr" / "bin";
        fs::create_directories(bin);
        // A copy, not a link: the program knows itself by its resolved path.
        fs::copy_file(fs::path(VANTIRO_INSTALLED_WINDOW_PATH), bin / "installed_window");
        userDir = root / "config" / "vantiro";
    }
    void Install() { fs::create_directories(root / "usr" / "share" / "vantiro"); }

    WindowRun ShowAndClose() {
        const char* old = std::getenv("XDG_CONFIG_HOME");
        const std::optional<std::string> oldValue =
            old ? std::optional<std::string>(old) : std::nullopt;
        setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ChildProcess window((bin / "installed_window").string(), {});
        if (oldValue)
            setenv("XDG_CONFIG_HOME", oldValue->c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        WindowRun run;
        run.appDir = window.ReadLine();
        run.port = window.ReadLine();
        run.exitCode = window.CloseInputAndWait();
        return run;
    }

    ScratchDir scratch;
    fs::path root, bin, userDir;
};

// The first run of an installed copy: nothing read, the defaults saved into
// a per-user directory made for them, private to the user.
TEST_F(InstalledWindow, SavesIntoTheUsersDirectoryMadeOnItsFirstClose) {
    Install();
    const WindowRun run = ShowAndClose();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.appDir, userDir.string());
    EXPECT_EQ(ReadBytes(userDir / "Vantiro.cfg"), kDefaultBytes);
    EXPECT_EQ(ModeOf(root / "config"), 0700u);
    EXPECT_EQ(ModeOf(userDir), 0700u);
    EXPECT_EQ(Names(bin), std::set<std::string>{"installed_window"});
}

// The user's file is the one read; one beside the executable is not.
TEST_F(InstalledWindow, ReadsTheUsersFileNotOneBesideItself) {
    Install();
    fs::create_directories(userDir);
    WriteBytes(userDir / "Vantiro.cfg", LittleEndian({3, 19200, 0, 8, 2, 1}));
    WriteBytes(bin / "Vantiro.cfg", LittleEndian({5, 4800, 0, 8, 2, 0}));
    const WindowRun run = ShowAndClose();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.port, "3");
    EXPECT_EQ(ReadBytes(userDir / "Vantiro.cfg"), LittleEndian({3, 19200, 0, 8, 2, 1}));
    EXPECT_EQ(ReadBytes(bin / "Vantiro.cfg"), LittleEndian({5, 4800, 0, 8, 2, 0}));
}

// Without share/vantiro beside bin it is no installed copy: everything
// stays beside the executable, as for a copy run from its build folder.
TEST_F(InstalledWindow, ACopyNotInstalledKeepsItsFileBesideItself) {
    const WindowRun run = ShowAndClose();
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.appDir, bin.string());
    EXPECT_EQ(ReadBytes(bin / "Vantiro.cfg"), kDefaultBytes);
    EXPECT_FALSE(fs::exists(root / "config"));
}

}  // namespace
