// A process saving the configuration file over and over with the panel's own
// save is killed with SIGKILL in the middle of its saves, as a power cut or
// the task manager would end the panel. The kills are aimed at the changes
// the saves make in the directory, which follow one another too fast for any
// timer, and the process says which save it has under way, so each kill is
// known to have come before that save opened its fresh file, between that
// and its rename, or after. After every kill the file holds one whole record:
// the one before the save, whenever the kill came ahead of the rename, or
// the one being saved. The fresh files that killed saves leave behind do not
// pile up: the next save removes them. A stated share of the kills must come
// between a fresh file's opening and its rename, where they show the most.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "directory_watch.h"
#include "save_number.h"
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

// The save loop, started: its process id, or -1.
pid_t StartLoop(const fs::path& dir, const fs::path& numberFile) {
    const pid_t pid = fork();
    if (pid == 0) {
        execl(VANTIRO_SAVE_LOOP_PATH, VANTIRO_SAVE_LOOP_PATH, dir.c_str(), numberFile.c_str(),
              nullptr);
        _exit(127);
    }
    return pid;
}

// Waits until the loop's first save has begun; false if the loop ended
// first or took longer than any start could. Its start, long under a
// sanitizer or on a busy machine, is no part of a save.
bool AwaitFirstSave(pid_t pid, const SaveNumber& number) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int status = 0;
    while (number.Get() == 0) {
        if (waitpid(pid, &status, WNOHANG) != 0) return false;
        if (std::chrono::steady_clock::now() > deadline) return false;
        usleep(100);
    }
    return true;
}

// Kills the loop; false if it had ended by itself, which only a failed save
// makes it do.
bool Kill(pid_t pid) {
    kill(pid, SIGKILL);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The fresh files in dir: anything but the file itself must be one.
std::set<std::string> FreshFiles(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) {
        const std::string name = entry.path().filename().string();
        if (name == "Vantiro.cfg") continue;
        EXPECT_EQ(name.rfind("Vantiro.cfg.", 0), 0u) << "unexpected " << name;
        names.insert(name);
    }
    return names;
}

TEST(SaveKilledAtRandomInstants, LeavesOneWholeRecordAndNoPileOfFreshFiles) {
    ScratchDir scratch;
    ScratchDir numberDir;
    ASSERT_FALSE(scratch.path().empty() || numberDir.path().empty());
    const fs::path dir = scratch.path();
    const fs::path file = dir / "Vantiro.cfg";
    const fs::path numberFile = numberDir.path() / "save-number";
    SaveNumber number(numberFile.c_str());
    ASSERT_TRUE(number.ok());
    ASSERT_TRUE(SaveConfig(dir.string(), kFirstRecord));
    const Bytes first = RecordBytes(kFirstRecord);
    const Bytes second = RecordBytes(kSecondRecord);

    // Each kill comes at one of the changes the loop makes in the directory
    // from its start to its third save's end (seven or so a save), or as soon
    // after as this test gets to it, but never before the first save begins.
    constexpr int kChangesAimedAt = 22;
    DirectoryWatch watch(dir.string());
    ASSERT_TRUE(watch.ok());
    const unsigned seed = std::random_device()();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> aimAt(1, kChangesAimedAt);
    const int kills = KillCount();
    int firstLeft = 0, secondLeft = 0, freshLeft = 0, mostFresh = 0;
    int beforeFresh = 0, betweenFreshAndRename = 0, afterRename = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int kill = 1; kill <= kills; ++kill) {
        const Bytes held = ReadBytes(file);
        const std::set<std::string> freshHeld = FreshFiles(dir);
        number.Set(0);
        watch.Forget();
        const pid_t pid = StartLoop(dir, numberFile);
        ASSERT_GT(pid, 0);
        if (!AwaitFirstSave(pid, number)) {
            Kill(pid);
            FAIL() << "the save loop ended or never began to save; seed " << seed;
        }
        const int aim = aimAt(random);
        for (int seen = 0; seen < aim;) {
            const std::size_t changes = watch.Await(10000).size();
            if (changes == 0) break;  // the kill tells whether the loop ended
            seen += static_cast<int>(changes);
        }
        ASSERT_TRUE(Kill(pid)) << "the save loop ended by itself; seed " << seed;

        const Bytes bytes = ReadBytes(file);
        ASSERT_TRUE(bytes == first || bytes == second)
            << "kill " << kill << " left " << bytes.size() << " bytes; seed " << seed;
        (bytes == first ? firstLeft : secondLeft)++;

        const std::set<std::string> fresh = FreshFiles(dir);
        // One save's fresh file at most: the one the kill cut short, or one
        // an earlier kill left when this one came before the first save
        // cleared it.
        ASSERT_LE(fresh.size(), 1u) << "after kill " << kill << "; seed " << seed;
        freshLeft += static_cast<int>(fresh.size());
        mostFresh = std::max(mostFresh, static_cast<int>(fresh.size()));

        // Where the kill landed. A fresh file this run made is left only by a
        // kill between its opening and its rename; otherwise the file tells
        // whether the save under way got as far as its rename. Saves change
        // the file in turn, the first to the record it did not hold.
        const uint32_t save = number.Get();
        const Bytes& other = held == first ? second : first;
        const Bytes& before = save % 2 == 1 ? held : other;
        const Bytes& after = save % 2 == 1 ? other : held;
        if (!std::includes(freshHeld.begin(), freshHeld.end(), fresh.begin(), fresh.end())) {
            ASSERT_TRUE(bytes == before)
                << "kill " << kill << " in save " << save
                << " came before its rename, yet the file holds that save's record; seed " << seed;
            ++betweenFreshAndRename;
        } else {
            (bytes == after ? afterRename : beforeFresh)++;
        }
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
        "%d kills, each at one of the loop's first %d changes in the directory, in %.1f s (seed "
        "%u): %d between a save's opening its fresh file and its rename, %d before that, %d "
        "after; the file held the first record %d times, the second %d times, anything else 0 "
        "times; a fresh file was left by %d kills, at most %d at once\n",
        kills, kChangesAimedAt, seconds, seed, betweenFreshAndRename, beforeFresh, afterRename,
        firstLeft, secondLeft, freshLeft, mostFresh);
    // The kills that show the most: at least a quarter catch the old file
    // standing beside the new one.
    EXPECT_GE(betweenFreshAndRename * 4, kills) << "seed " << seed;
}

}  // namespace
