// The 2x drawings, which screens of device pixel ratio above 1 show: each
// shows what its 1x drawing shows with twice the pixels each way, pure red
// only where the picture is see-through, and the window's outline unchanged.
#include "art_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

namespace {

struct DoubleCase {
    const char* label;
    QString name;
    // Keys are drawn see-through where red, so their corners may follow the
    // cap's curve at the finer grain. The background cuts the window's
    // outline, and the outline is the 1x one at every ratio; the button
    // patterns are pixel art.
    bool finerCorners;
};

void PrintTo(const DoubleCase& c, std::ostream* os) {
    *os << c.label;
}

std::vector<DoubleCase> AllDoubles() {
    std::vector<DoubleCase> cases{{"background", QStringLiteral("background.pixels"), false}};
    for (const QString& name : KeyImageNames()) cases.push_back({nullptr, name, true});
    for (const QString& name : ButtonPictureNames()) cases.push_back({nullptr, name, false});
    return cases;
}

bool HasRed(const QImage& twice, int x, int y) {
    for (int dy = 0; dy < 2; ++dy)
        for (int dx = 0; dx < 2; ++dx)
            if (IsPureRed(twice.pixel(2 * x + dx, 2 * y + dy))) return true;
    return false;
}

// How far the 2x drawing, shrunk by averaging each 2 x 2 block, lies from
// the 1x drawing: the mean of the largest channel difference per pixel, and
// the share of pixels that differ by more than a quarter of the range. Red
// pixels, in either, are left out: they are compared on their own.
struct Distance {
    double mean = 0;
    double farShare = 0;
};

// Drawn from one description, the two differ by less than a grey level on
// average and nowhere by much; a wrong legend differs by several levels.
constexpr double kMostMean = 1.5;
constexpr double kMostFarShare = 0.002;

Distance ShrunkDistance(const QImage& once, const QImage& twice) {
    long sum = 0;
    long far = 0;
    long counted = 0;
    for (int y = 0; y < once.height(); ++y) {
        for (int x = 0; x < once.width(); ++x) {
            if (IsPureRed(once.pixel(x, y)) || HasRed(twice, x, y)) continue;
            int r = 0, g = 0, b = 0;
            for (int dy = 0; dy < 2; ++dy)
                for (int dx = 0; dx < 2; ++dx) {
                    const QRgb c = twice.pixel(2 * x + dx, 2 * y + dy);
                    r += qRed(c);
                    g += qGreen(c);
                    b += qBlue(c);
                }
            const QRgb c = once.pixel(x, y);
            const int d = std::max({std::abs(r / 4 - qRed(c)), std::abs(g / 4 - qGreen(c)),
                                    std::abs(b / 4 - qBlue(c))});
            sum += d;
            far += d > 64;
            ++counted;
        }
    }
    return {double(sum) / double(counted), double(far) / double(counted)};
}

class DoubleDensity : public ::testing::TestWithParam<DoubleCase> {
protected:
    void SetUp() override {
        once = LoadArt(GetParam().name);
        twice = LoadArt(TwiceName(GetParam().name));
        ASSERT_FALSE(once.isNull());
        ASSERT_FALSE(twice.isNull()) << "no " << qPrintable(TwiceName(GetParam().name));
    }
    QImage once;
    QImage twice;
};

// Opaque like the 1x drawing: pure red, not alpha, marks what is cut.
TEST_P(DoubleDensity, HasTwiceThePixelsAndNoAlpha) {
    EXPECT_EQ(twice.size(), once.size() * 2);
    EXPECT_FALSE(twice.hasAlphaChannel());
}

TEST_P(DoubleDensity, ShrunkItShowsTheLayoutOfTheOneX) {
    const Distance d = ShrunkDistance(once, twice);
    EXPECT_LE(d.mean, kMostMean);
    EXPECT_LE(d.farShare, kMostFarShare);
}

// The panel makes the transparent colour, the bottom-left pixel's, see-through.
TEST_P(DoubleDensity, PureRedOnlyWhereThePictureIsSeeThrough) {
    EXPECT_EQ(IsPureRed(twice.pixel(0, twice.height() - 1)),
              IsPureRed(once.pixel(0, once.height() - 1)));
    for (int y = 0; y < twice.height(); ++y) {
        for (int x = 0; x < twice.width(); ++x) {
            const bool red = IsPureRed(twice.pixel(x, y));
            const bool redOnce = IsPureRed(once.pixel(x / 2, y / 2));
            if (!GetParam().finerCorners) {
                ASSERT_EQ(red, redOnce) << x << "," << y;
                continue;
            }
            // A finer curve: red only at or next to the 1x red, and all of
            // a 1x red pixel's outer corner red.
            if (red) {
                bool near = false;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const QPoint p(x / 2 + dx, y / 2 + dy);
                        near = near || (once.rect().contains(p) && IsPureRed(once.pixel(p)));
                    }
                ASSERT_TRUE(near) << "red at " << x << "," << y << " far from the 1x corners";
            }
            if (redOnce) ASSERT_TRUE(HasRed(twice, x / 2, y / 2)) << x << "," << y;
        }
    }
    if (GetParam().finerCorners) {
        size_t inCorners = 0;
        for (bool right : {false, true})
            for (bool bottom : {false, true}) {
                EXPECT_TRUE(IsRoundedCut(twice, right, bottom)) << right << bottom;
                inCorners += RedRegionFrom(twice, QPoint(right ? twice.width() - 1 : 0,
                                                         bottom ? twice.height() - 1 : 0))
                                 .size();
            }
        EXPECT_EQ(inCorners, PureRedPixels(twice).size()) << "red away from the corners";
    }
}

INSTANTIATE_TEST_SUITE_P(AllPictures, DoubleDensity, ::testing::ValuesIn(AllDoubles()),
                         [](const auto& info) { return info.param.name.chopped(7).toStdString(); });

// The comparison sees a wrong legend, even between the two closest digits:
// the 2x drawing of key 8 is not key 9's, nor key 3's.
TEST(DoubleDensityComparison, TellsOneKeyFromAnother) {
    for (const char* other : {"key_19@2x.pixels", "key_07@2x.pixels"}) {
        const Distance d =
            ShrunkDistance(LoadArt(QStringLiteral("key_17.pixels")), LoadArt(QLatin1String(other)));
        EXPECT_TRUE(d.mean > kMostMean || d.farShare > kMostFarShare)
            << other << ": mean " << d.mean << ", far " << d.farShare;
    }
}

}  // namespace
