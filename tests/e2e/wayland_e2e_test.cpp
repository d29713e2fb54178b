// The real program on the Wayland platform of a private weston, against the
// simulator. Headless, weston has no input devices: there the panel is seen
// to start, mirror the instrument and show its cut corners see-through. On
// a private X display weston takes xdotool's pointer, so there a key click
// reaches the wire and a press on the case hands the move to the
// compositor, which no manual move could do: Wayland ignores a client's
// request to place its window.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QImage>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "panel/picture_file.h"
#include "sim_process.h"
#include "vantiro_assets.h"
#include "weston_session.h"
#include "x_session.h"

namespace {

const QString kArtifacts = QStringLiteral(VANTIRO_ARTIFACTS_DIR);
const QString kPoll = QStringLiteral("\\r\\nLCD\\r");
constexpr int kLinkMs = 60000;
constexpr int kScreenMs = 30000;
constexpr int kWireMs = 30000;

// The panel's face is light blue (142, 193, 241) in columns 21 to 402 and
// rows 41 to 479 of the panel, a colour found nowhere else on weston's
// screen; the panel's top-left corner on the screen, in device pixels, if it
// is there.
std::optional<QPoint> FindPanel(const QImage& screen, int scale) {
    QRect face;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if ((screen.pixel(x, y) & 0xFFFFFFu) == 0x8EC1F1u) face |= QRect(x, y, 1, 1);
    if (face.size() != QSize(382, 439) * scale) return std::nullopt;
    return face.topLeft() - QPoint(21, 41) * scale;
}

bool ShowsSomething(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != image.pixel(0, 0)) return true;
    return false;
}

bool IsPureRed(QRgb c) {
    return qRed(c) == 255 && qGreen(c) == 0 && qBlue(c) == 0;
}

class WaylandPanel : public ::testing::Test {
protected:
    void SetUp() override {
        QFile::copy(QStringLiteral(VANTIRO_PATH), dir.filePath("vantiro"));
        sim = std::make_unique<SimProcess>(dir.filePath("sim.log"),
                                           QStringList{"--link", dir.filePath("COM1")});
        ASSERT_FALSE(sim->device().isEmpty());
    }
    void TearDown() override {
        panel.kill();
        panel.waitForFinished();
    }

    // Starts the panel on weston's Wayland and waits until it mirrors the
    // instrument, which it starts doing once its window is shown, and until
    // the screenshot shows it with the rows drawn.
    void StartPanel() {
        QProcessEnvironment env = weston->ClientEnvironment();
        env.insert("LANG", "en_US.UTF-8");
        env.insert("LC_ALL", "en_US.UTF-8");
        panel.setProcessEnvironment(env);
        panel.setProcessChannelMode(QProcess::ForwardedChannels);
        panel.start(dir.filePath("vantiro"), {});
        ASSERT_TRUE(WaitFor([&] { return sim->CountReceived(kPoll) >= 3; }, kLinkMs))
            << "panel " << (panel.state() == QProcess::Running ? "running" : "ended") << "\n"
            << weston->Log().right(2000).toStdString();
        ASSERT_TRUE(WaitFor(
            [&] {
                screen = weston->Screenshot();
                const auto found = FindPanel(screen, scale);
                if (found) origin = *found;
                return found && ShowsSomething(screen.copy(Row(1))) &&
                       ShowsSomething(screen.copy(Row(2)));
            },
            kScreenMs))
            << "no panel with its rows in weston's screenshot";
    }

    // Display row n on the screen.
    QRect Row(int n) const {
        return QRect(origin + QPoint(72, n == 1 ? 130 : 159) * scale, QSize(286, 27) * scale);
    }

    // Ended in reverse order: the panel before its compositor.
    std::unique_ptr<XSession> x;
    std::unique_ptr<WestonSession> weston;
    QTemporaryDir dir;
    std::unique_ptr<SimProcess> sim;
    QProcess panel;
    int scale = 1;  // the output's
    QImage screen;
    QPoint origin;  // the panel's top-left corner on the screen, in device pixels
};

class WaylandPanelAtScale : public WaylandPanel, public ::testing::WithParamInterface<int> {};

TEST_P(WaylandPanelAtScale, StartsOnWaylandMirrorsTheInstrumentAndShowsItsShape) {
    scale = GetParam();
    weston = std::make_unique<WestonSession>(QString(), scale);
    ASSERT_TRUE(weston->ok()) << weston->Log().toStdString();
    StartPanel();
    const QImage shown = screen.copy(QRect(origin, QSize(424, 506) * scale));
    // Wayland shapes a window by what its pixels cover: the cut corners show
    // weston's desktop, not the case's dark edge, and red nowhere.
    const QRgb caseEdge = shown.pixel(212 * scale, 0);
    EXPECT_LT(qGray(caseEdge), 96);
    const int right = shown.width() - 1, bottom = shown.height() - 1;
    for (QPoint corner : {QPoint(0, 0), QPoint(right, 0), QPoint(0, bottom), QPoint(right, bottom)})
        EXPECT_NE(shown.pixel(corner), caseEdge) << corner.x() << "," << corner.y();
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            ASSERT_FALSE(IsPureRed(shown.pixel(x, y))) << x << "," << y;
    // The lettering is the drawing for the scale, pixel for pixel: at 2 the
    // 2x drawing, not the 1x one enlarged.
    const QImage drawing =
        vantiro::PictureFromResource(scale == 1 ? QStringLiteral(":/assets/background.pixels")
                                                : QStringLiteral(":/assets/background@2x.pixels"));
    const QRect name(QPoint(59, 75) * scale, QSize(184, 19) * scale);
    EXPECT_EQ(shown.copy(name).convertToFormat(QImage::Format_RGB32),
              drawing.copy(name).convertToFormat(QImage::Format_RGB32));
    QDir().mkpath(kArtifacts);
    EXPECT_TRUE(
        shown.save(kArtifacts + QStringLiteral("/panel-en-wayland-scale%1.png").arg(scale)));
}

INSTANTIATE_TEST_SUITE_P(Scales, WaylandPanelAtScale, ::testing::Values(1, 2),
                         [](const auto& info) { return "scale" + std::to_string(info.param); });

TEST_F(WaylandPanel, KeysReachTheWireAndTheCaseMovesByTheCompositor) {
    x = std::make_unique<XSession>();
    ASSERT_TRUE(x->ok()) << "no Xvfb";
    weston = std::make_unique<WestonSession>(x->display());
    ASSERT_TRUE(weston->ok()) << weston->Log().toStdString();
    StartPanel();
    // weston's output fills its X window.
    const QPoint output = x->Geometry(x->FindWindow("Weston Compositor")).topLeft();
    const QPoint at = output + origin;

    x->Click(at + QPoint(60 + 32, 232 + 22));  // key 7
    EXPECT_TRUE(WaitFor([&] { return sim->CountReceived("\\r\\nBEEP&M7&LCD\\r") >= 1; }, kWireMs));

    // Towards the middle of the output, so the panel stays on it. The press
    // must reach the panel before the pointer moves on.
    const QPoint way(origin.x() > 300 ? -120 : 120, origin.y() > 130 ? -60 : 60);
    const QPoint from = at + QPoint(8, 250);
    const QPoint to = from + way;
    x->Xdotool({"mousemove", QString::number(from.x()), QString::number(from.y()), "mousedown", "1",
                "sleep", "0.5", "mousemove", QString::number(from.x() + way.x() / 2),
                QString::number(from.y() + way.y() / 2), "sleep", "0.2", "mousemove",
                QString::number(to.x()), QString::number(to.y()), "sleep", "0.2", "mouseup", "1"});
    const QPoint before = origin;
    EXPECT_TRUE(WaitFor(
        [&] {
            const auto found = FindPanel(weston->Screenshot(), scale);
            if (found) origin = *found;
            return origin != before;
        },
        kScreenMs))
        << "the panel did not move";
    EXPECT_EQ(origin, before + way);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    InitVantiroAssets();
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
