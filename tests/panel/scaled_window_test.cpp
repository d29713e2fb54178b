// The main window on screens of another device pixel ratio. Qt fixes the
// ratio when the application starts, so CTest runs this program once per
// ratio (1, 1.5 and 2) with QT_SCALE_FACTOR set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QToolButton>
#include <cmath>
#include <memory>

#include "fake_transport.h"
#include "panel/artwork.h"
#include "panel/keypad_layout.h"
#include "panel/main_window.h"
#include "panel/window_shape.h"
#include "panel_under_test.h"
#include "widget_lookup.h"

using namespace vantiro;

namespace {

const QSize kWindowSize(424, 506);

qreal AskedRatio() {
    bool ok = false;
    const qreal ratio = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? ratio : 1.0;
}

class ScaledWindow : public ::testing::Test {
protected:
    void SetUp() override {
        panel = std::make_unique<PanelUnderTest>(device);
        window = &panel->window;
        window->show();
        ratio = window->devicePixelRatio();
        shown = window->grab().toImage();
        outline = window->mask();
    }

    // A device pixel of the window lies inside the outline when its centre
    // lies on a pixel that the outline keeps.
    bool Inside(int x, int y) const {
        return outline.contains(
            QPoint(int(std::floor((x + 0.5) / ratio)), int(std::floor((y + 0.5) / ratio))));
    }
    // Inside, beside a device pixel outside: where a fringe would show.
    bool OnTheEdge(int x, int y) const {
        if (!Inside(x, y)) return false;
        for (QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
            const QPoint p = QPoint(x, y) + step;
            if (shown.rect().contains(p) && !Inside(p.x(), p.y())) return true;
        }
        return false;
    }

    FakeTransport device;
    std::unique_ptr<PanelUnderTest> panel;
    MainWindow* window = nullptr;
    qreal ratio = 1;
    QImage shown;  // the window as drawn, one pixel per device pixel
    QRegion outline;
};

// Without this the other tests would pass at ratio 1 whatever was asked.
TEST_F(ScaledWindow, IsDrawnAtTheRatioAsked) {
    EXPECT_DOUBLE_EQ(ratio, AskedRatio());
    EXPECT_EQ(window->size(), kWindowSize);
    EXPECT_EQ(shown.size(), (QSizeF(kWindowSize) * ratio).toSize());
}

// A ratio above 1 shows the 2x drawings, at the size of the 1x ones.
TEST_F(ScaledWindow, ShowsTheDrawingsForItsRatio) {
    const qreal drawn = ratio > 1 ? 2.0 : 1.0;
    const QPixmap background = Find<QLabel>(window, "background")->pixmap();
    EXPECT_EQ(background.devicePixelRatio(), drawn);
    EXPECT_EQ(background.deviceIndependentSize().toSize(), kWindowSize);
    for (const PanelKey& place : kPanelKeys) {
        const QPixmap key = Find<QLabel>(window, KeyObjectName(place))->pixmap();
        EXPECT_EQ(key.devicePixelRatio(), drawn) << place.legend;
        EXPECT_EQ(key.deviceIndependentSize().toSize(), kKeySize) << place.legend;
    }
    // The icon gives the 2x drawing itself, not the 1x one smoothed.
    const QImage icon = Find<QToolButton>(window, "closeButton")
                            ->icon()
                            .pixmap(QSize(10, 10), drawn)
                            .toImage()
                            .convertToFormat(QImage::Format_ARGB32);
    const QImage drawing =
        WithTransparentColour(ArtPicture(QStringLiteral("button_close"), drawn)).toImage();
    EXPECT_EQ(icon, drawing.convertToFormat(QImage::Format_ARGB32));
}

// Pure red is never drawn inside the outline, and along the cut corners the
// window shows the case's dark outer edge: no red, pink or grey fringe.
TEST_F(ScaledWindow, NoRedFringeInsideTheOutline) {
    const QRgb caseEdge = ArtPicture(QStringLiteral("background"), 1.0).pixel(212, 0);
    int edge = 0;
    for (int y = 0; y < shown.height(); ++y) {
        for (int x = 0; x < shown.width(); ++x) {
            if (!Inside(x, y)) continue;
            const QRgb c = shown.pixel(x, y);
            ASSERT_FALSE(IsPureRed(c)) << "pure red at " << x << "," << y;
            const bool corner =
                (y < 18 * ratio || y >= 488 * ratio) && (x < 40 * ratio || x >= 384 * ratio);
            if (!corner || !OnTheEdge(x, y)) continue;
            ++edge;
            EXPECT_LE(qGray(c), qGray(caseEdge) + 32)
                << x << "," << y << " is " << qPrintable(QColor(c).name());
            EXPECT_LE(qRed(c) - std::min(qGreen(c), qBlue(c)), 12)
                << x << "," << y << " is " << qPrintable(QColor(c).name());
        }
    }
    EXPECT_GT(edge, 4 * 18 * ratio);
}

// The outline keeps the window's logical shape: its device pixels grow with
// the square of the ratio, give or take the pixels its edge runs through,
// and all it leaves out lies in the four corners.
TEST_F(ScaledWindow, OutlineAreaScalesWithTheRatio) {
    long area = 0;
    for (const QRect& r : outline) area += long(r.width()) * r.height();
    ASSERT_EQ(area, 424L * 506 - 426);
    long inside = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x) {
            if (Inside(x, y)) {
                ++inside;
                continue;
            }
            ASSERT_TRUE(y < 18 * ratio || y >= 488 * ratio) << x << "," << y;
            ASSERT_TRUE(x < 40 * ratio || x >= 384 * ratio) << x << "," << y;
        }
    const double expected = double(area) * ratio * ratio;
    EXPECT_NEAR(double(inside), expected, 4 * 40 * ratio) << "ratio " << ratio;
}

}  // namespace
