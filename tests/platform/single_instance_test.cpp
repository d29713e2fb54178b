#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#ifndef _WIN32
#include <unistd.h>

#include <cstdlib>
#endif

#include "child_process.h"
#include "platform/executable_dir.h"
#include "platform/single_instance.h"
#include "scratch_dir.h"

using namespace vantiro;

namespace fs = std::filesystem;

namespace {

// A guard name that no other run of these tests, and no running program, uses.
std::string FreshName() {
    return "vantiro-test-" + std::to_string(std::random_device()());
}

// A copy of the program in its own process, taking the guard `name`;
// `runtimeRoot`, when given, stands in for /run/user.
class Copy {
public:
    explicit Copy(const std::string& name, const std::string& runtimeRoot = {})
        : process_((fs::path(ExecutableDir()) / VANTIRO_HOLDER_FILE_NAME).string(),
                   runtimeRoot.empty() ? std::vector<std::string>{name}
                                       : std::vector<std::string>{name, runtimeRoot}),
          answer_(process_.ReadLine()) {}

    bool Held() const { return answer_ == "held"; }
    const std::string& Answer() const { return answer_; }
    ChildProcess& Process() { return process_; }

private:
    ChildProcess process_;
    std::string answer_;
};

enum class Ending { Normally, Killed };

struct EndingCase {
    const char* name;
    Ending ending;
};

void PrintTo(const EndingCase& c, std::ostream* os) {
    *os << c.name;
}

#ifndef _WIN32
// A stand-in for /run/user holding a private directory of this user's, so
// that the guard never meets what other programs left in the machine's.
class PrivateRuntimeRoot {
public:
    PrivateRuntimeRoot() {
        const fs::path user = dir_.path() / std::to_string(getuid());
        fs::create_directory(user);
        fs::permissions(user, fs::perms::owner_all);
    }
    std::string path() const { return dir_.path().string(); }

private:
    ScratchDir dir_;
};

bool AcquireInThisProcess(SingleInstanceGuard& guard, const std::string& name,
                          const PrivateRuntimeRoot& root) {
    return guard.AcquireUnder(name.c_str(), root.path());
}
#else
struct PrivateRuntimeRoot {
    std::string path() const { return {}; }
};

bool AcquireInThisProcess(SingleInstanceGuard& guard, const std::string& name,
                          const PrivateRuntimeRoot&) {
    return guard.Acquire(name.c_str());
}
#endif

class FirstCopy : public ::testing::TestWithParam<EndingCase> {
protected:
    PrivateRuntimeRoot runtimeRoot;
};

TEST_P(FirstCopy, RefusesOthersWhileItRunsAndNoLongerOnceItEnded) {
    const std::string name = FreshName();
    const std::string root = runtimeRoot.path();
    Copy first(name, root);
    ASSERT_TRUE(first.Held()) << first.Answer();

    Copy second(name, root);
    EXPECT_EQ(second.Answer(), "refused");
    EXPECT_EQ(second.Process().CloseInputAndWait(), 0);
    {
        // A refused copy must not keep the guard alive for a later one.
        SingleInstanceGuard inThisProcess;
        EXPECT_FALSE(AcquireInThisProcess(inThisProcess, name, runtimeRoot));
    }
    EXPECT_TRUE(Copy(FreshName(), root).Held()) << "another name is free";

    if (GetParam().ending == Ending::Killed)
        first.Process().Kill();
    else
        EXPECT_EQ(first.Process().CloseInputAndWait(), 0);

    Copy third(name, root);
    EXPECT_TRUE(third.Held()) << third.Answer();
    Copy fourth(name, root);
    EXPECT_EQ(fourth.Answer(), "refused");
}

#ifndef _WIN32
class GuardRecord : public ::testing::Test {
protected:
    PrivateRuntimeRoot runtimeRoot;
};

// A refused copy learns which copy holds the guard, as that copy wrote it;
// a later holder's record replaces an ended one's.
TEST_F(GuardRecord, ARefusedCopyReadsTheHoldersRecord) {
    const std::string name = FreshName();
    const std::string root = runtimeRoot.path();
    std::optional<Copy> first(std::in_place, name, root);
    ASSERT_TRUE(first->Held()) << first->Answer();
    const std::string firstRecord = first->Process().ReadLine();
    EXPECT_EQ(firstRecord.rfind("copy ", 0), 0u) << firstRecord;

    Copy second(name, root);
    EXPECT_EQ(second.Answer(), "refused");
    EXPECT_EQ(second.Process().ReadLine(), firstRecord);
    first.reset();

    Copy third(name, root);
    ASSERT_TRUE(third.Held());
    const std::string thirdRecord = third.Process().ReadLine();
    Copy fourth(name, root);
    EXPECT_EQ(fourth.Process().ReadLine(), thirdRecord);
    EXPECT_NE(thirdRecord, firstRecord);
}

// What a record holds reaches the refused copy's terminal as plain text.
TEST_F(GuardRecord, ARecordIsReadAsOnePrintableLine) {
    const std::string name = FreshName();
    SingleInstanceGuard holder;
    ASSERT_TRUE(
        holder.AcquireUnder(name.c_str(), runtimeRoot.path(),
                            "copy 7\x1b]0;title\x07 on :0\nsecond line" + std::string(400, 'x')));
    Copy refused(name, runtimeRoot.path());
    EXPECT_EQ(refused.Answer(), "refused");
    EXPECT_EQ(refused.Process().ReadLine(), "copy 7]0;title on :0");
}
#endif

INSTANTIATE_TEST_SUITE_P(Endings, FirstCopy,
                         ::testing::Values(EndingCase{"EndsNormally", Ending::Normally},
                                           EndingCase{"IsKilled", Ending::Killed}),
                         [](const auto& info) { return info.param.name; });

#ifndef _WIN32
// ---------------------------------------------------------------------------
// Where the guard lives on POSIX: in the user's directory under /run/user
// when that is private to the user, otherwise in /tmp/vantiro-UID, made
// private. The environment plays no part: every copy of one user meets the
// same lock however it was started. A directory that another user could
// write to, or put there, is not used: the program then runs unguarded
// rather than be locked out by someone else.

const uid_t kOtherUser = 65534;

fs::path FallbackDir() {
    return "/tmp/vantiro-" + std::to_string(getuid());
}

// The stand-in for /run/user inside a test's scratch directory.
fs::path RuntimeRoot(const fs::path& scratch) {
    return scratch / "run-user";
}

fs::path UserRuntimeDir(const fs::path& scratch) {
    return RuntimeRoot(scratch) / std::to_string(getuid());
}

// Saves XDG_RUNTIME_DIR and whatever is at /tmp/vantiro-UID, and puts both
// back afterwards; makes the stand-in for /run/user, as the system makes it.
class GuardPlaceTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = old;
        unsetenv("XDG_RUNTIME_DIR");
        if (fs::exists(fs::symlink_status(FallbackDir()))) {
            aside_ = FallbackDir().string() + ".aside-" + std::to_string(getpid());
            fs::rename(FallbackDir(), *aside_);
        }
        fs::create_directory(RuntimeRoot(scratch.path()));
        fs::permissions(RuntimeRoot(scratch.path()), fs::perms(0755));
    }
    void TearDown() override {
        const fs::path fallback = FallbackDir();
        std::error_code ignored;
        const auto status = fs::symlink_status(fallback, ignored);
        if (fs::is_directory(status)) {
            if (lchown(fallback.c_str(), getuid(), getgid()) != 0) ADD_FAILURE() << "lchown";
            fs::permissions(fallback, fs::perms::owner_all, ignored);
        }
        fs::remove_all(fallback, ignored);
        if (aside_) fs::rename(*aside_, fallback);
        if (savedRuntime_)
            setenv("XDG_RUNTIME_DIR", savedRuntime_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    // A copy looking in the test's stand-in for /run/user.
    Copy Start(const std::string& name) { return Copy(name, RuntimeRoot(scratch.path())); }

    // The guard's file exists in `lockDir` only, and that directory is private.
    void ExpectLockIn(const fs::path& lockDir, const std::string& name) {
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(lockDir / (name + ".lock")))) << lockDir;
        const auto mode = fs::status(lockDir).permissions();
        EXPECT_EQ(mode & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
        for (const auto& entry : fs::recursive_directory_iterator(scratch.path()))
            if (entry.path().filename() == name + ".lock" && !entry.is_symlink()) {
                EXPECT_EQ(entry.path().parent_path(), lockDir) << "a second lock";
            }
    }

    ScratchDir scratch;

private:
    std::optional<std::string> savedRuntime_;
    std::optional<std::string> aside_;
};

struct PlaceCase {
    const char* name;
    // Prepares the places for the guard `name` (and may set XDG_RUNTIME_DIR,
    // which must change nothing); scratch is a directory of the test's own.
    std::function<void(const fs::path& scratch, const std::string& name)> prepare;
    // Where the guard's file must appear; nothing when the copies run unguarded.
    std::function<std::optional<fs::path>(const fs::path& scratch)> lockDir;
    bool needsRoot = false;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

class GuardPlace : public GuardPlaceTest, public ::testing::WithParamInterface<PlaceCase> {};

TEST_P(GuardPlace, IsPrivateToTheUserOrNotUsedAtAll) {
    const PlaceCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
    const std::string name = FreshName();
    c.prepare(scratch.path(), name);
    const std::optional<fs::path> lockDir = c.lockDir(scratch.path());

    Copy first = Start(name);
    Copy second = Start(name);
    EXPECT_TRUE(first.Held()) << "the first copy always runs";
    if (lockDir) {
        EXPECT_EQ(second.Answer(), "refused");
        ExpectLockIn(*lockDir, name);
    } else {
        EXPECT_TRUE(second.Held()) << "unguarded, the second copy runs too";
        // Nothing was made in a place that is not the user's own.
        for (const auto& entry : fs::recursive_directory_iterator(scratch.path()))
            if (entry.path().filename() == name + ".lock") {
                EXPECT_TRUE(entry.is_symlink()) << entry.path();
            }
        EXPECT_FALSE(fs::exists(scratch.path() / "victim"));
        if (fs::is_directory(fs::symlink_status(FallbackDir()))) {
            EXPECT_FALSE(fs::exists(FallbackDir() / (name + ".lock")));
        }
    }
}

void SetRuntime(const std::string& value) {
    setenv("XDG_RUNTIME_DIR", value.c_str(), 1);
}

fs::path MakeDir(const fs::path& dir, fs::perms mode) {
    fs::create_directory(dir);
    fs::permissions(dir, mode);
    return dir;
}

void GiveAway(const fs::path& path) {
    if (lchown(path.c_str(), kOtherUser, kOtherUser) != 0) throw std::runtime_error("lchown");
}

std::optional<fs::path> InRuntime(const fs::path& scratch) {
    return UserRuntimeDir(scratch);
}

std::optional<fs::path> InFallback(const fs::path&) {
    return FallbackDir();
}

std::optional<fs::path> Nowhere(const fs::path&) {
    return std::nullopt;
}

INSTANTIATE_TEST_SUITE_P(Places, GuardPlace,
                         ::testing::Values(
                             PlaceCase{"PrivateRuntimeDir",
                                       [](const fs::path& s, const std::string&) {
                                           MakeDir(UserRuntimeDir(s), fs::perms(0700));
                                           // Even a bad fallback does not matter then.
                                           MakeDir(FallbackDir(), fs::perms(0777));
                                       },
                                       InRuntime},
                             PlaceCase{"NoRuntimeDir", [](const fs::path&, const std::string&) {},
                                       InFallback},
                             PlaceCase{"RuntimeDirIsAFile",
                                       [](const fs::path& s, const std::string&) {
                                           std::ofstream(UserRuntimeDir(s)) << "x";
                                       },
                                       InFallback},
                             // A link to a private directory of the user's own: whoever planted
                             // the link could change where it points.
                             PlaceCase{"RuntimeDirIsALink",
                                       [](const fs::path& s, const std::string&) {
                                           fs::create_directory_symlink(
                                               MakeDir(s / "elsewhere", fs::perms(0700)),
                                               UserRuntimeDir(s));
                                       },
                                       InFallback},
                             PlaceCase{"GroupWritableRuntimeDir",
                                       [](const fs::path& s, const std::string&) {
                                           MakeDir(UserRuntimeDir(s), fs::perms(0770));
                                       },
                                       InFallback},
                             PlaceCase{"RuntimeDirReadableByOthers",
                                       [](const fs::path& s, const std::string&) {
                                           MakeDir(UserRuntimeDir(s), fs::perms(0755));
                                       },
                                       InFallback},
                             PlaceCase{"RuntimeDirOfAnotherUser",
                                       [](const fs::path& s, const std::string&) {
                                           GiveAway(MakeDir(UserRuntimeDir(s), fs::perms(0700)));
                                       },
                                       InFallback, true},
                             // A session's own runtime directory elsewhere is not where the guard
                             // is.
                             PlaceCase{"XdgRuntimeDirBesideAPrivateRuntimeDir",
                                       [](const fs::path& s, const std::string&) {
                                           MakeDir(UserRuntimeDir(s), fs::perms(0700));
                                           SetRuntime(MakeDir(s / "xdg", fs::perms(0700)));
                                       },
                                       InRuntime},
                             PlaceCase{"XdgRuntimeDirWithoutARuntimeDir",
                                       [](const fs::path& s, const std::string&) {
                                           SetRuntime(MakeDir(s / "xdg", fs::perms(0700)));
                                       },
                                       InFallback},
                             PlaceCase{"PrivateFallbackMadeBefore",
                                       [](const fs::path&, const std::string&) {
                                           MakeDir(FallbackDir(), fs::perms(0700));
                                       },
                                       InFallback},
                             PlaceCase{"WorldWritableFallback",
                                       [](const fs::path&, const std::string&) {
                                           MakeDir(FallbackDir(), fs::perms(01777));
                                       },
                                       Nowhere},
                             PlaceCase{"GroupWritableFallback",
                                       [](const fs::path& s, const std::string&) {
                                           MakeDir(UserRuntimeDir(s), fs::perms(0777));
                                           MakeDir(FallbackDir(), fs::perms(0770));
                                       },
                                       Nowhere},
                             PlaceCase{"FallbackReadableByOthers",
                                       [](const fs::path&, const std::string&) {
                                           MakeDir(FallbackDir(), fs::perms(0755));
                                       },
                                       Nowhere},
                             PlaceCase{"FallbackOfAnotherUser",
                                       [](const fs::path&, const std::string&) {
                                           GiveAway(MakeDir(FallbackDir(), fs::perms(0700)));
                                       },
                                       Nowhere, true},
                             PlaceCase{"FallbackIsALink",
                                       [](const fs::path& s, const std::string&) {
                                           fs::create_directory_symlink(
                                               MakeDir(s / "elsewhere", fs::perms(0700)),
                                               FallbackDir());
                                       },
                                       Nowhere},
                             PlaceCase{"FallbackIsAFile",
                                       [](const fs::path&, const std::string&) {
                                           std::ofstream(FallbackDir()) << "x";
                                       },
                                       Nowhere},
                             // The guard's own file as a link: it is not followed.
                             PlaceCase{"GuardFileIsALink",
                                       [](const fs::path& s, const std::string& name) {
                                           MakeDir(UserRuntimeDir(s), fs::perms(0700));
                                           fs::create_symlink(s / "victim",
                                                              UserRuntimeDir(s) / (name + ".lock"));
                                       },
                                       Nowhere}),
                         [](const auto& info) { return info.param.name; });

// ---------------------------------------------------------------------------
// Two copies of one user started from different environments: a desktop
// session sets XDG_RUNTIME_DIR, a terminal over ssh, sudo or a cron job may
// set another or none. They still meet the same lock.

enum class Runtime { Unset, First, Second };

struct EnvironmentCase {
    const char* name;
    Runtime forFirst;
    Runtime forSecond;
    bool runtimeDirExists;  // else the guard lives in the fallback
};

void PrintTo(const EnvironmentCase& c, std::ostream* os) {
    *os << c.name;
}

class MixedEnvironments : public GuardPlaceTest,
                          public ::testing::WithParamInterface<EnvironmentCase> {
protected:
    void Use(Runtime runtime) {
        if (runtime == Runtime::Unset)
            unsetenv("XDG_RUNTIME_DIR");
        else
            SetRuntime(MakeDir(scratch.path() / (runtime == Runtime::First ? "xdg1" : "xdg2"),
                               fs::perms(0700)));
    }
};

TEST_P(MixedEnvironments, TheSecondCopyIsRefused) {
    const EnvironmentCase& c = GetParam();
    if (c.runtimeDirExists) MakeDir(UserRuntimeDir(scratch.path()), fs::perms(0700));
    const std::string name = FreshName();

    Use(c.forFirst);
    Copy first = Start(name);
    Use(c.forSecond);
    Copy second = Start(name);

    EXPECT_TRUE(first.Held()) << first.Answer();
    EXPECT_EQ(second.Answer(), "refused");
    ExpectLockIn(c.runtimeDirExists ? UserRuntimeDir(scratch.path()) : FallbackDir(), name);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, MixedEnvironments,
    ::testing::Values(
        EnvironmentCase{"SetThenUnset", Runtime::First, Runtime::Unset, true},
        EnvironmentCase{"UnsetThenSet", Runtime::Unset, Runtime::First, true},
        EnvironmentCase{"TwoDifferentDirs", Runtime::First, Runtime::Second, true},
        EnvironmentCase{"SetThenUnsetInFallback", Runtime::First, Runtime::Unset, false},
        EnvironmentCase{"UnsetThenSetInFallback", Runtime::Unset, Runtime::First, false},
        EnvironmentCase{"TwoDifferentDirsInFallback", Runtime::First, Runtime::Second, false}),
    [](const auto& info) { return info.param.name; });
#endif

}  // namespace
