// The real program under a private X server at device pixel ratios 1 and 2
// (QT_SCALE_FACTOR), against the simulator: the window's X shape is the
// panel's outline scaled, nothing red shows inside it, the panel and its
// setup dialog open centred on the screen, a key click reaches the wire and
// the case drags the window. Each run leaves a screenshot of
// the English panel in build/artifacts/, its cut corners see-through.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <QCoreApplication>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "panel/picture_file.h"
#include "sim_process.h"
#include "vantiro_assets.h"
#include "x_session.h"
#include "x_shape.h"

namespace {

const QString kArtifacts = QStringLiteral(VANTIRO_ARTIFACTS_DIR);
const QString kPoll = QStringLiteral("\\r\\nLCD\\r");
const QSize kPanelSize(424, 506);
constexpr int kWindowMs = 60000;
constexpr int kLinkMs = 60000;
constexpr int kWireMs = 30000;

bool IsPureRed(QRgb c) {
    return qRed(c) == 255 && qGreen(c) == 0 && qBlue(c) == 0;
}

class ScaledPanel : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        ASSERT_TRUE(x.ok()) << "no Xvfb";
        // A dock along the top, as a desktop's panel leaves it: the work
        // area is the screen less its top 150 pixels.
        int code = -1;
        x.Run(
            "xprop",
            {"-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", "0, 150, 1600, 1050"},
            &code);
        ASSERT_EQ(code, 0) << "xprop cannot set the work area";
        QFile::copy(QStringLiteral(VANTIRO_PATH), dir.filePath("vantiro"));
        sim = std::make_unique<SimProcess>(dir.filePath("sim.log"),
                                           QStringList{"--link", dir.filePath("COM1")});
        ASSERT_FALSE(sim->device().isEmpty());

        QProcessEnvironment env = x.Environment();
        env.insert("QT_SCALE_FACTOR", QString::number(GetParam()));
        env.insert("LANG", "en_US.UTF-8");
        env.insert("LC_ALL", "en_US.UTF-8");
        panel.setProcessEnvironment(env);
        panel.setProcessChannelMode(QProcess::ForwardedChannels);
        panel.start(dir.filePath("vantiro"), {});
        const QSize size = kPanelSize * GetParam();
        ASSERT_TRUE(WaitFor(
            [&] {
                for (const QString& shown : x.WindowsOf(panel.processId()))
                    if (x.Geometry(shown).size() == size) window = shown;
                return !window.isEmpty();
            },
            kWindowMs))
            << "no window of " << size.width() << " x " << size.height();
        frame = x.Geometry(window);
        ASSERT_TRUE(WaitFor([&] { return sim->CountReceived(kPoll) >= 3; }, kLinkMs))
            << sim->Log().right(3000).toStdString();
    }
    void TearDown() override {
        panel.kill();
        panel.waitForFinished();
    }

    // A point of the panel, in the panel's own pixels, on the screen.
    QPoint At(int px, int py) const { return frame.topLeft() + QPoint(px, py) * GetParam(); }

    XSession x{QSize(1600, 1200)};
    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    QProcess panel;
    QString window;
    QRect frame;
};

TEST_P(ScaledPanel, ShapeIsTheOutlineScaledAndKeysAndCaseWork) {
    const int ratio = GetParam();
    const QImage background =
        vantiro::PictureFromResource(QStringLiteral(":/assets/background.pixels"));
    ASSERT_EQ(background.size(), kPanelSize);

    // Every device pixel is in the X shape exactly when the panel pixel it
    // shows is not cut: no fringe of red, no case pixel lost at a corner.
    const QRegion shape = XWindowShape(x.display(), window.toULong());
    ASSERT_FALSE(shape.isEmpty()) << "no shape on window " << window.toStdString();
    long kept = 0;
    for (int y = 0; y < frame.height(); ++y)
        for (int xx = 0; xx < frame.width(); ++xx) {
            const bool cut = IsPureRed(background.pixel(xx / ratio, y / ratio));
            ASSERT_EQ(shape.contains(QPoint(xx, y)), !cut) << xx << "," << y;
            kept += !cut;
        }
    EXPECT_EQ(kept, (424L * 506 - 426) * ratio * ratio);

    // Nothing red inside the shape; outside it the screenshot keeps nothing.
    QImage shown = x.Grab(frame).convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(shown.size(), frame.size());
    for (int y = 0; y < shown.height(); ++y)
        for (int xx = 0; xx < shown.width(); ++xx) {
            if (!shape.contains(QPoint(xx, y))) {
                shown.setPixel(xx, y, 0);
                continue;
            }
            ASSERT_FALSE(IsPureRed(shown.pixel(xx, y))) << xx << "," << y;
        }
    QDir().mkpath(kArtifacts);
    EXPECT_TRUE(shown.save(kArtifacts + QStringLiteral("/panel-en-scale%1.png").arg(ratio)));

    // Both windows open centred on the whole screen, not on the work area.
    const QPoint screenCentre(800, 600);
    EXPECT_LE((frame.center() - screenCentre).manhattanLength(), 2 * ratio)
        << frame.x() << "," << frame.y();
    x.Click(At(374 + 7, 19));  // Config
    QString dialog;
    ASSERT_TRUE(WaitFor([&] { return !(dialog = x.FindWindow("^Communication Setup$")).isEmpty(); },
                        kWindowMs));
    const QRect dialogFrame = x.Geometry(dialog);
    EXPECT_EQ(dialogFrame.size(), QSize(203, 276) * ratio);
    EXPECT_LE((dialogFrame.center() - screenCentre).manhattanLength(), 2 * ratio)
        << dialogFrame.x() << "," << dialogFrame.y();
    x.Xdotool({"windowfocus", "--sync", dialog});
    x.Xdotool({"key", "alt+c"});  // Cancel
    ASSERT_TRUE(
        WaitFor([&] { return x.FindWindow("^Communication Setup$").isEmpty(); }, kWindowMs));

    x.Click(At(60 + 32, 232 + 22));  // key 7
    EXPECT_TRUE(WaitFor([&] { return sim->CountReceived("\\r\\nBEEP&M7&LCD\\r") >= 1; }, kWireMs));

    // No window manager here offers a move of its own: the panel moves
    // itself, by the pointer's way in device pixels.
    x.Drag(At(8, 250), At(8, 250) + QPoint(60, 30));
    EXPECT_TRUE(WaitFor([&] { return x.Geometry(window).topLeft() != frame.topLeft(); }, kWireMs));
    EXPECT_EQ(x.Geometry(window).topLeft(), frame.topLeft() + QPoint(60, 30));
}

INSTANTIATE_TEST_SUITE_P(Ratios, ScaledPanel, ::testing::Values(1, 2),
                         [](const auto& info) { return "scale" + std::to_string(info.param); });

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InitVantiroAssets();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
