#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <stdexcept>
#include <string>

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

// A copy of the program in its own process, taking the guard `name`.
class Copy {
public:
    explicit Copy(const std::string& name)
        : process_((fs::path(ExecutableDir()) / VANTIRO_HOLDER_FILE_NAME).string(), {name}),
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
// Points XDG_RUNTIME_DIR at a private directory of the test's own, so that
// the guard never meets what other programs left in the user's directories.
class PrivateRuntimeDir {
public:
    PrivateRuntimeDir() {
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) saved_ = old;
        fs::permissions(dir_.path(), fs::perms::owner_all);
        setenv("XDG_RUNTIME_DIR", dir_.path().c_str(), 1);
    }
    ~PrivateRuntimeDir() {
        if (saved_)
            setenv("XDG_RUNTIME_DIR", saved_->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

private:
    ScratchDir dir_;
    std::optional<std::string> saved_;
};
#else
class PrivateRuntimeDir {};
#endif

class FirstCopy : public ::testing::TestWithParam<EndingCase> {
protected:
    PrivateRuntimeDir runtimeDir;
};

TEST_P(FirstCopy, RefusesOthersWhileItRunsAndNoLongerOnceItEnded) {
    const std::string name = FreshName();
    Copy first(name);
    ASSERT_TRUE(first.Held()) << first.Answer();

    Copy second(name);
    EXPECT_EQ(second.Answer(), "refused");
    EXPECT_EQ(second.Process().CloseInputAndWait(), 0);
    {
        // A refused copy must not keep the guard alive for a later one.
        SingleInstanceGuard inThisProcess;
        EXPECT_FALSE(inThisProcess.Acquire(name.c_str()));
    }
    EXPECT_TRUE(Copy(FreshName()).Held()) << "another name is free";

    if (GetParam().ending == Ending::Killed)
        first.Process().Kill();
    else
        EXPECT_EQ(first.Process().CloseInputAndWait(), 0);

    Copy third(name);
    EXPECT_TRUE(third.Held()) << third.Answer();
    Copy fourth(name);
    EXPECT_EQ(fourth.Answer(), "refused");
}

INSTANTIATE_TEST_SUITE_P(Endings, FirstCopy,
                         ::testing::Values(EndingCase{"EndsNormally", Ending::Normally},
                                           EndingCase{"IsKilled", Ending::Killed}),
                         [](const auto& info) { return info.param.name; });

#ifndef _WIN32
// ---------------------------------------------------------------------------
// Where the guard lives on POSIX: in $XDG_RUNTIME_DIR when that is private to
// the user, otherwise in /tmp/vantiro-UID, made private. A directory that
// another user could write to, or put there, is not used: the program then
// runs unguarded rather than be locked out by someone else.

const uid_t kOtherUser = 65534;

fs::path FallbackDir() {
    return "/tmp/vantiro-" + std::to_string(getuid());
}

struct PlaceCase {
    const char* name;
    // Sets XDG_RUNTIME_DIR (or unsets it) and prepares the places for the
    // guard `name`; scratch is a directory of the test's own.
    std::function<void(const fs::path& scratch, const std::string& name)> prepare;
    // Where the guard's file must appear; nothing when the copies run unguarded.
    std::function<std::optional<fs::path>(const fs::path& scratch)> lockDir;
    bool needsRoot = false;
};

void PrintTo(const PlaceCase& c, std::ostream* os) {
    *os << c.name;
}

// Saves XDG_RUNTIME_DIR and whatever is at /tmp/vantiro-UID, and puts both
// back afterwards.
class GuardPlace : public ::testing::TestWithParam<PlaceCase> {
protected:
    void SetUp() override {
        workingDir_ = fs::current_path();
        if (const char* old = std::getenv("XDG_RUNTIME_DIR")) savedRuntime_ = old;
        if (fs::exists(fs::symlink_status(FallbackDir()))) {
            aside_ = FallbackDir().string() + ".aside-" + std::to_string(getpid());
            fs::rename(FallbackDir(), *aside_);
        }
    }
    void TearDown() override {
        fs::current_path(workingDir_);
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

    ScratchDir scratch;

private:
    fs::path workingDir_;
    std::optional<std::string> savedRuntime_;
    std::optional<std::string> aside_;
};

TEST_P(GuardPlace, IsPrivateToTheUserOrNotUsedAtAll) {
    const PlaceCase& c = GetParam();
    if (c.needsRoot && geteuid() != 0) GTEST_SKIP() << "needs root to give a directory away";
    const std::string name = FreshName();
    c.prepare(scratch.path(), name);
    const std::optional<fs::path> lockDir = c.lockDir(scratch.path());

    Copy first(name);
    Copy second(name);
    EXPECT_TRUE(first.Held()) << "the first copy always runs";
    if (lockDir) {
        EXPECT_EQ(second.Answer(), "refused");
        EXPECT_TRUE(fs::is_regular_file(*lockDir / (name + ".lock"))) << *lockDir;
        const auto mode = fs::status(*lockDir).permissions();
        EXPECT_EQ(mode & (fs::perms::group_all | fs::perms::others_all), fs::perms::none);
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
    return scratch / "run";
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
                                           SetRuntime(MakeDir(s / "run", fs::perms(0700)));
                                           // Even a bad fallback does not matter then.
                                           MakeDir(FallbackDir(), fs::perms(0777));
                                       },
                                       InRuntime},
                             PlaceCase{"NoRuntimeDir",
                                       [](const fs::path&, const std::string&) {
                                           unsetenv("XDG_RUNTIME_DIR");
                                       },
                                       InFallback},
                             PlaceCase{"EmptyRuntimeDir",
                                       [](const fs::path&, const std::string&) { SetRuntime(""); },
                                       InFallback},
                             PlaceCase{"RelativeRuntimeDir",
                                       [](const fs::path& s, const std::string&) {
                                           MakeDir(s / "run", fs::perms(0700));
                                           fs::current_path(s);
                                           SetRuntime("run");
                                       },
                                       InFallback},
                             PlaceCase{"MissingRuntimeDir",
                                       [](const fs::path& s, const std::string&) {
                                           SetRuntime(s / "missing");
                                       },
                                       InFallback},
                             PlaceCase{"RuntimeDirIsAFile",
                                       [](const fs::path& s, const std::string&) {
                                           std::ofstream(s / "run") << "x";
                                           SetRuntime(s / "run");
                                       },
                                       InFallback},
                             PlaceCase{"GroupWritableRuntimeDir",
                                       [](const fs::path& s, const std::string&) {
                                           SetRuntime(MakeDir(s / "run", fs::perms(0770)));
                                       },
                                       InFallback},
                             PlaceCase{"RuntimeDirReadableByOthers",
                                       [](const fs::path& s, const std::string&) {
                                           SetRuntime(MakeDir(s / "run", fs::perms(0755)));
                                       },
                                       InFallback},
                             PlaceCase{"RuntimeDirOfAnotherUser",
                                       [](const fs::path& s, const std::string&) {
                                           GiveAway(MakeDir(s / "run", fs::perms(0700)));
                                           SetRuntime(s / "run");
                                       },
                                       InFallback, true},
                             PlaceCase{"PrivateFallbackMadeBefore",
                                       [](const fs::path&, const std::string&) {
                                           unsetenv("XDG_RUNTIME_DIR");
                                           MakeDir(FallbackDir(), fs::perms(0700));
                                       },
                                       InFallback},
                             PlaceCase{"WorldWritableFallback",
                                       [](const fs::path&, const std::string&) {
                                           unsetenv("XDG_RUNTIME_DIR");
                                           MakeDir(FallbackDir(), fs::perms(01777));
                                       },
                                       Nowhere},
                             PlaceCase{"GroupWritableFallback",
                                       [](const fs::path& s, const std::string&) {
                                           SetRuntime(MakeDir(s / "run", fs::perms(0777)));
                                           MakeDir(FallbackDir(), fs::perms(0770));
                                       },
                                       Nowhere},
                             PlaceCase{"FallbackReadableByOthers",
                                       [](const fs::path&, const std::string&) {
                                           unsetenv("XDG_RUNTIME_DIR");
                                           MakeDir(FallbackDir(), fs::perms(0755));
                                       },
                                       Nowhere},
                             PlaceCase{"FallbackOfAnotherUser",
                                       [](const fs::path&, const std::string&) {
                                           unsetenv("XDG_RUNTIME_DIR");
                                           GiveAway(MakeDir(FallbackDir(), fs::perms(0700)));
                                       },
                                       Nowhere, true},
                             // A link to a private directory of the user's own: whoever planted
                             // the link could change where it points.
                             PlaceCase{"FallbackIsALink",
                                       [](const fs::path& s, const std::string&) {
                                           unsetenv("XDG_RUNTIME_DIR");
                                           fs::create_directory_symlink(
                                               MakeDir(s / "elsewhere", fs::perms(0700)),
                                               FallbackDir());
                                       },
                                       Nowhere},
                             PlaceCase{"FallbackIsAFile",
                                       [](const fs::path&, const std::string&) {
                                           unsetenv("XDG_RUNTIME_DIR");
                                           std::ofstream(FallbackDir()) << "x";
                                       },
                                       Nowhere},
                             // The guard's own file as a link: it is not followed.
                             PlaceCase{"GuardFileIsALink",
                                       [](const fs::path& s, const std::string& name) {
                                           SetRuntime(MakeDir(s / "run", fs::perms(0700)));
                                           fs::create_symlink(s / "victim",
                                                              s / "run" / (name + ".lock"));
                                       },
                                       Nowhere}),
                         [](const auto& info) { return info.param.name; });
#endif

}  // namespace
