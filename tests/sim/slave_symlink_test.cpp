/*
 * Checks the symlink that gives a simulator's terminal a fixed path, using real links in a
 * temporary directory. Each test makes the link through the fixture's Create, which keeps the
 * error text for the failure message, and then reads the file system. Where removal matters, an
 * inner block ends the link's life before the check.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "sim/slave_symlink.h"

namespace {

namespace fs = std::filesystem;
using sim::SlaveSymlink;

class SlaveSymlinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the six X's, so this has to be a writable array.
        char pattern[] = "/tmp/vantiro-sim-link-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        dir_ = pattern;
        path_ = (dir_ / "COM1").string();
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::optional<SlaveSymlink> Create(const std::string& target) {
        std::string error;
        auto link = SlaveSymlink::Create(path_, target, &error);
        error_ = error;
        return link;
    }

    fs::path dir_;
    std::string path_;
    std::string error_;
};

TEST_F(SlaveSymlinkTest, PointsAtTheSlaveAndGoesWithTheSimulator) {
    {
        const auto link = Create("/dev/pts/77");
        ASSERT_TRUE(link) << error_;
        EXPECT_EQ(fs::read_symlink(path_), "/dev/pts/77");
    }
    EXPECT_FALSE(fs::is_symlink(path_));
    // The empty directory shows that no helper file stays behind either.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 0);
}

TEST_F(SlaveSymlinkTest, ReplacesALinkLeftByAKilledSimulator) {
    fs::create_symlink("/dev/pts/gone", path_);
    const auto link = Create("/dev/pts/78");
    ASSERT_TRUE(link) << error_;
    EXPECT_EQ(fs::read_symlink(path_), "/dev/pts/78");
}

TEST_F(SlaveSymlinkTest, LeavesAFileThatIsNotALinkAlone) {
    std::ofstream(path_) << "keep me";
    EXPECT_FALSE(Create("/dev/pts/79"));
    EXPECT_NE(error_.find("not a symlink"), std::string::npos) << error_;
    std::ifstream in(path_);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");
}

TEST_F(SlaveSymlinkTest, LeavesALinkThatANewerSimulatorTookOver) {
    {
        const auto link = Create("/dev/pts/80");
        ASSERT_TRUE(link) << error_;
        // The path changes hands while link is still alive, so its destructor meets a target other
        // than /dev/pts/80 and must leave it.
        fs::remove(path_);
        fs::create_symlink("/dev/pts/81", path_);
    }
    EXPECT_EQ(fs::read_symlink(path_), "/dev/pts/81");
}

}  // namespace
