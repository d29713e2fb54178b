// The real program worked from the PC's keyboard under a private X server:
// keys typed faster than the line answers all reach the instrument, in order.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "panel_run.h"

namespace {

constexpr int kWireMs = 30000;

TEST(KeyboardE2E, TypedKeysReachTheWireAsKeyCommandsInOrder) {
    XSession x;
    ASSERT_TRUE(x.ok()) << "no Xvfb";
    PanelRun run(x);
    ASSERT_TRUE(run.Start()) << run.Why();
    x.Xdotool({"windowfocus", "--sync", run.window()});
    // 10 ms apart: all three are typed long before the first one's answer
    // is in, where a click would have replaced the one before.
    x.Xdotool({"key", "--delay", "10", "1", "2", "3"});
    const QString one = QStringLiteral("\\r\\nBEEP&M1&LCD\\r");
    const QString two = QStringLiteral("\\r\\nBEEP&M2&LCD\\r");
    const QString three = QStringLiteral("\\r\\nBEEP&M3&LCD\\r");
    ASSERT_TRUE(WaitFor([&] { return run.sim().CountReceived(three) >= 1; }, kWireMs))
        << run.sim().Log().right(3000).toStdString();
    const int first = run.sim().IndexReceived(one);
    const int second = run.sim().IndexReceived(two);
    const int third = run.sim().IndexReceived(three);
    EXPECT_GE(first, 0);
    EXPECT_GT(second, first);
    EXPECT_GT(third, second);
    // Each once: typed keys are not repeated by being queued. (A late answer
    // may make the link repeat a message; the simulator answers at once.)
    EXPECT_EQ(run.sim().CountReceived(QStringLiteral("BEEP&M")), 3)
        << run.sim().Log().right(3000).toStdString();
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
