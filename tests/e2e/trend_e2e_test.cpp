// The real program started with "--trend" against the simulator under a
// private X server: the trend window opens beside the panel, and its lines
// of the process value and the output move as the simulator's pressure
// drifts. It leaves a picture of the two in build/artifacts/.
#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QTest>
#include <utility>

#include "line_pixels.h"
#include "panel_run.h"

namespace {

const QString kArtifacts = QStringLiteral(VANTIRO_ARTIFACTS_DIR);
// The colours of the trend's first three lines: PV kPa, OUT mA, OUT %.
const QColor kLineColours[] = {{31, 95, 191}, {217, 72, 15}, {43, 138, 62}};

// The rows a line of the colour covers in the picture, right of the
// scales' labels and below the lines' names; an empty range for none.
std::pair<int, int> RowsCovered(const QImage& image, const QColor& colour) {
    int top = image.height(), bottom = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 150; x < image.width(); ++x) {
            if (vantiro::OnLine(image.pixelColor(x, y), colour)) {
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    return {top, bottom};
}

TEST(TrendE2E, OpensWithThePanelAndItsLinesMoveWithTheSimulatorsPressure) {
    XSession x(QSize(1600, 900));
    ASSERT_TRUE(x.ok()) << "no Xvfb";
    PanelRun run(x);
    ASSERT_TRUE(run.Start({"--trend"})) << run.Why();
    QString trend;
    ASSERT_TRUE(WaitFor([&] { return !(trend = x.FindWindow("Vantiro trend")).isEmpty(); },
                        PanelRun::kWindowMs))
        << run.Why();
    // Side by side, for the picture.
    x.Xdotool({"windowmove", trend, "20", "60"});
    x.Xdotool({"windowmove", run.window(), "1010", "60"});
    ASSERT_TRUE(WaitFor([&] { return x.Geometry(trend).topLeft() == QPoint(20, 60); }, 10000));

    // Twenty seconds of the measurement: the lines, each spread over rows
    // of its band as the pressure drifts, which a line of one value would
    // not be.
    ASSERT_TRUE(
        WaitFor([&] { return run.sim().CountReceived(QStringLiteral("\\r\\nLCD\\r")) >= 40; },
                PanelRun::kWindowMs))
        << run.Why();
    QTest::qWait(20000);
    const QRect area = x.Geometry(trend);
    const QImage first = x.Grab(area);
    ASSERT_FALSE(first.isNull());
    for (const QColor& colour : kLineColours) {
        const auto [top, bottom] = RowsCovered(first, colour);
        EXPECT_GT(bottom - top, 8)
            << "a line of " << colour.name().toStdString() << " that does not move";
    }
    x.Screenshot(area.united(x.Geometry(run.window())), kArtifacts + "/trend-en.png");

    // And they go on moving.
    QTest::qWait(3000);
    EXPECT_NE(x.Grab(area), first);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
