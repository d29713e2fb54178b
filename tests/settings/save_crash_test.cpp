// A process saving the configuration file over and over with the panel's own
// save is killed with SIGKILL at random instants, as a power cut or the task
// manager would end the panel in the middle of its save. After every kill the
// file holds one whole record, the one before or the one being saved, and
// the fresh files that killed saves leave behind do not pile up: the next
// save removes them.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "save_records.h"
#include "settings/config_file.h"

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// 200 in the test command; VANTIRO_SAVE_KILLS=2000 for a longer run.
int KillCount() {
    const char* count = std::getenv("VANTIRO_SAVE_KILLS");
    return count ? std::atoi(count) : 200;
}

Bytes ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

Bytes RecordBytes(const SettingsRecord& r) {
    Bytes bytes;
    for (uint32_t field : {r.port, r.baud, r.parity, r.byteSize, r.stopBits, r.keySound})
        for (int shift = 0; shift < 32; shift += 8) bytes.push_back(uint8_t(field >> shift));
    return bytes;
}

class ScratchDir {
public:
    ScratchDir() {
        std::string pattern = ::testing::TempDir() + "vantiro-save-crash-XXXXXX";
        if (mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// How long the save loop takes to start and end, given a directory that
// cannot be made: with a sanitizer or on a loaded machine that is far longer
// than a save.
std::chrono::steady_clock::duration StartUpTime() {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execl(VANTIRO_SAVE_LOOP_PATH, VANTIRO_SAVE_LOOP_PATH, "/dev/null/none", nullptr);
        _exit(127);
    }
    int status = 0;
    while (pid > 0 && waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return std::chrono::steady_clock::now() - start;
}

// The save loop, started and killed after `delay`; false if it ended by
// itself, which only a failed save makes it do.
bool RunAndKill(const fs::path& dir, std::chrono::microseconds delay) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(VANTIRO_SAVE_LOOP_PATH, VANTIRO_SAVE_LOOP_PATH, dir.c_str(), nullptr);
        _exit(127);
    }
    if (pid < 0) return false;
    usleep(static_cast<useconds_t>(delay.count()));
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

TEST(SaveKilledAtRandomInstants, LeavesOneWholeRecordAndNoPileOfFreshFiles) {
    ScratchDir scratch;
    ASSERT_FALSE(scratch.path().empty());
    const fs::path dir = scratch.path();
    const fs::path file = dir / "Vantiro.cfg";
    ASSERT_TRUE(SaveConfig(dir.string(), kFirstRecord));
    const Bytes first = RecordBytes(kFirstRecord);
    const Bytes second = RecordBytes(kSecondRecord);

    // Kills fall anywhere in the loop's start and its first three saves, as
    // long as those take here.
    const auto timed = std::chrono::steady_clock::now();
    for (int save = 0; save < 5; ++save) ASSERT_TRUE(SaveConfig(dir.string(), kFirstRecord));
    const auto oneSave = (std::chrono::steady_clock::now() - timed) / 5;
    const auto longest = std::chrono::duration_cast<std::chrono::microseconds>(
        StartUpTime() + 3 * oneSave + std::chrono::milliseconds(2));
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<long> delayUs(0, longest.count());
    const int kills = KillCount();
    int firstLeft = 0, secondLeft = 0, freshLeft = 0, mostFresh = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int kill = 1; kill <= kills; ++kill) {
        ASSERT_TRUE(RunAndKill(dir, std::chrono::microseconds(delayUs(random))))
            << "the save loop ended by itself; seed " << seed;

        const Bytes bytes = ReadBytes(file);
        ASSERT_TRUE(bytes == first || bytes == second)
            << "kill " << kill << " left " << bytes.size() << " bytes; seed " << seed;
        (bytes == first ? firstLeft : secondLeft)++;

        int fresh = 0;
        for (const auto& entry : fs::directory_iterator(dir)) {
            const std::string name = entry.path().filename().string();
            if (name == "Vantiro.cfg") continue;
            ASSERT_EQ(name.rfind("Vantiro.cfg.", 0), 0u) << "unexpected " << name;
            ++fresh;
        }
        // One save's fresh file at most: the one the kill cut short, or an
        // earlier one when the kill came before the loop's first save.
        ASSERT_LE(fresh, 1) << "after kill " << kill << "; seed " << seed;
        freshLeft += fresh;
        mostFresh = std::max(mostFresh, fresh);
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

    // The panel's next save clears the last leftover.
    ASSERT_TRUE(SaveConfig(dir.string(), kSecondRecord));
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"Vantiro.cfg"});

    std::printf(
        "%d kills within %ld us of the start, in %.1f s (seed %u): file held the first record %d "
        "times, the second %d "
        "times, anything else 0 times; a fresh file was left by %d kills, at most %d at once\n",
        kills, static_cast<long>(longest.count()), seconds, seed, firstLeft, secondLeft, freshLeft,
        mostFresh);
}

}  // namespace
