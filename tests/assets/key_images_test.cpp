#include "art_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

const QColor kGreyCap(201, 201, 201);
const QColor kEnterCap(92, 184, 102);
const QColor kMenuCap(255, 86, 21);
const QColor kPressedLegend(200, 1, 1);

// Image 2k shows key k pressed, 2k + 1 the same key released; key 12 is ENT
// and key 14 MENU.
QColor CapOf(int image) {
    switch (image / 2) {
        case 12: return kEnterCap;
        case 14: return kMenuCap;
        default: return kGreyCap;
    }
}

bool IsPressed(int image) {
    return image % 2 == 0;
}

QColor LegendOf(int image) {
    return IsPressed(image) ? kPressedLegend : QColor(Qt::black);
}

// The colour of the face the keys lie on, as the background shows it at a
// key's place.
QRgb FaceUnderTheKeys() {
    return LoadArt(QStringLiteral("background.pixels")).pixel(60, 232);
}

// A shade between the face and black, as the rim's soft outer edge is: each
// channel the same fraction of the face's.
bool IsFaceFadingToBlack(QRgb c, QRgb face) {
    const double t = double(qBlue(c)) / qBlue(face);
    return t <= 1.0 && std::abs(qRed(c) - t * qRed(face)) <= 3 &&
           std::abs(qGreen(c) - t * qGreen(face)) <= 3;
}

bool IsBlack(QRgb c) {
    return qRed(c) <= 16 && qGreen(c) <= 16 && qBlue(c) <= 16;
}

// Rim, bevel and corners: all that is not the flat cap, reached from the
// image's edge. What the cap's colour does not enclose is the legend.
std::vector<bool> FrameOf(const QImage& image, const QColor& cap) {
    std::vector<QPoint> edge;
    for (int x = 0; x < image.width(); ++x) edge.insert(edge.end(), {{x, 0}, {x, 44}});
    for (int y = 0; y < image.height(); ++y) edge.insert(edge.end(), {{0, y}, {64, y}});
    return RegionFrom(image, edge, [&](QPoint p) { return !Is(image, p.x(), p.y(), cap); });
}

// The legend's firm pixels: at least half legend colour over the cap.
std::vector<bool> LegendOf(const QImage& image, int index) {
    const QColor cap = CapOf(index);
    const QColor legend = LegendOf(index);
    const double dr = legend.red() - cap.red();
    const double dg = legend.green() - cap.green();
    const double db = legend.blue() - cap.blue();
    const std::vector<bool> frame = FrameOf(image, cap);
    std::vector<bool> firm(frame.size());
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QColor c(image.pixel(x, y));
            const double share = ((c.red() - cap.red()) * dr + (c.green() - cap.green()) * dg +
                                  (c.blue() - cap.blue()) * db) /
                                 (dr * dr + dg * dg + db * db);
            const size_t i = IndexOf(image, x, y);
            firm[i] = !frame[i] && share >= 0.5;
        }
    }
    return firm;
}

// How well two legends of key images cover each other, the second moved by
// up to two pixels each way: shared pixels over pixels of either, at the
// best move.
double Overlap(const std::vector<bool>& a, const std::vector<bool>& b) {
    const QImage key(65, 45, QImage::Format_RGB32);
    double best = 0;
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            int both = 0;
            int either = 0;
            for (int y = 0; y < 45; ++y) {
                for (int x = 0; x < 65; ++x) {
                    const bool inA = a[IndexOf(key, x, y)];
                    const bool inB = x + dx >= 0 && x + dx < 65 && y + dy >= 0 && y + dy < 45 &&
                                     b[IndexOf(key, x + dx, y + dy)];
                    both += inA && inB;
                    either += inA || inB;
                }
            }
            if (either > 0) best = std::max(best, double(both) / either);
        }
    }
    return best;
}

class KeyImageTest : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override {
        image = LoadArt(KeyImageNames()[GetParam()]);
        ASSERT_EQ(image.size(), QSize(65, 45));
    }
    QImage image;
};

TEST_P(KeyImageTest, IsOpaqueTrueColour) {
    EXPECT_FALSE(image.hasAlphaChannel());
    EXPECT_TRUE(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_RGB888)
        << image.format();
}

// The key control takes its transparent colour from the bottom-left pixel and
// drops every pixel of that colour, so red must be exactly the four corners
// outside the cap.
TEST_P(KeyImageTest, PureRedFillsExactlyTheFourCornersOutsideTheCap) {
    EXPECT_TRUE(IsPureRed(image.pixel(0, 44)));
    EXPECT_EQ(PureRedPixels(image).size(), 84u);
    for (bool right : {false, true}) {
        for (bool bottom : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %2")
                             .arg(bottom ? "bottom" : "top", right ? "right" : "left")
                             .toStdString());
            const auto region = RedRegionFrom(image, QPoint(right ? 64 : 0, bottom ? 44 : 0));
            EXPECT_EQ(region.size(), 21u);
            EXPECT_TRUE(IsRoundedCut(image, right, bottom));
        }
    }
}

// Pure red only outside the cap: going from any red pixel towards the key's
// centre, the black rim comes before anything of the cap, and all that lies
// between is the rim's soft edge fading from the face the key lies on, so
// the key shows no halo of another colour on the panel.
TEST_P(KeyImageTest, PureRedLiesOutsideTheRimWhichFadesIntoTheFace) {
    const QRgb face = FaceUnderTheKeys();
    for (const QPoint red : PureRedPixels(image)) {
        const double length = std::hypot(32.0 - red.x(), 22.0 - red.y());
        bool rim = false;
        for (double s = 0; s <= length && !rim; s += 0.25) {
            const QRgb c = image.pixel(int(std::lround(red.x() + (32 - red.x()) * s / length)),
                                       int(std::lround(red.y() + (22 - red.y()) * s / length)));
            if (IsPureRed(c)) continue;
            rim = IsBlack(c);
            if (!rim && !IsFaceFadingToBlack(c, face)) break;
        }
        EXPECT_TRUE(rim) << "no rim between the red at " << red.x() << "," << red.y()
                         << " and the cap";
        for (int dy = -1; dy <= 1; ++dy) {
            for (int dx = -1; dx <= 1; ++dx) {
                const QPoint next = red + QPoint(dx, dy);
                if (!image.rect().contains(next) || IsPureRed(image.pixel(next))) continue;
                EXPECT_TRUE(IsFaceFadingToBlack(image.pixel(next), face))
                    << next.x() << "," << next.y() << " is "
                    << qPrintable(QColor(image.pixel(next)).name());
            }
        }
    }
}

// The legend stands on the flat cap, clear of the bevel by a pixel of cap
// all round, and about centred: a legend drawn in a wider substitute font
// would run into the bevel.
TEST_P(KeyImageTest, LegendFitsOnTheFlatCap) {
    const std::vector<bool> frame = FrameOf(image, CapOf(GetParam()));
    QRect legend;
    for (int y = 0; y < 45; ++y) {
        for (int x = 0; x < 65; ++x) {
            const size_t i = IndexOf(image, x, y);
            if (frame[i] || Is(image, x, y, CapOf(GetParam()))) continue;
            legend |= QRect(x, y, 1, 1);
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    EXPECT_FALSE(frame[IndexOf(image, x + dx, y + dy)])
                        << "the legend at " << x << "," << y << " touches the bevel";
        }
    }
    ASSERT_FALSE(legend.isEmpty()) << "no legend";
    EXPECT_LE(std::abs(legend.center().x() - 32), 2) << legend.left() << ".." << legend.right();
    EXPECT_LE(std::abs(legend.center().y() - 22), 2) << legend.top() << ".." << legend.bottom();
}

TEST_P(KeyImageTest, CapHasItsColourBetweenBevelAndLegend) {
    const QColor cap = CapOf(GetParam());
    for (QPoint p : {QPoint(6, 22), QPoint(58, 22), QPoint(32, 5), QPoint(32, 39), QPoint(8, 8)})
        EXPECT_TRUE(Is(image, p.x(), p.y(), cap))
            << p.x() << "," << p.y() << " is " << qPrintable(QColor(image.pixel(p)).name());
}

TEST_P(KeyImageTest, RimIsBlackTwoPixelsWide) {
    for (QPoint p : {QPoint(0, 22), QPoint(1, 22), QPoint(64, 22), QPoint(63, 22), QPoint(32, 0),
                     QPoint(32, 1), QPoint(32, 44), QPoint(32, 43)})
        EXPECT_TRUE(Is(image, p.x(), p.y(), Qt::black)) << p.x() << "," << p.y();
}

// Released keys are lit from the upper left; pressed ones look sunken.
TEST_P(KeyImageTest, BevelIsRaisedWhenReleasedAndSunkenWhenPressed) {
    for (int d : {2, 3}) {
        const int top = qGray(image.pixel(32, d));
        const int left = qGray(image.pixel(d, 22));
        const int bottom = qGray(image.pixel(32, 44 - d));
        const int right = qGray(image.pixel(64 - d, 22));
        if (IsPressed(GetParam())) {
            EXPECT_LT(top, bottom);
            EXPECT_LT(left, right);
        } else {
            EXPECT_GT(top, bottom);
            EXPECT_GT(left, right);
        }
    }
}

TEST_P(KeyImageTest, LegendIsBlackWhenReleasedAndDarkRedWhenPressed) {
    int black = 0;
    int darkRed = 0;
    for (int y = 6; y < 39; ++y)
        for (int x = 6; x < 59; ++x) {
            black += Is(image, x, y, Qt::black) ? 1 : 0;
            darkRed += Is(image, x, y, kPressedLegend) ? 1 : 0;
        }
    if (IsPressed(GetParam())) {
        EXPECT_GE(darkRed, 12);
        EXPECT_EQ(black, 0);
    } else {
        EXPECT_GE(black, 12);
        EXPECT_EQ(darkRed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(AllKeyImages, KeyImageTest, ::testing::Range(0, 32),
                         [](const auto& info) { return "key_" + std::to_string(info.param); });

// Every image has one outline, rim and bevel, so a key does not change its
// shape when pressed, and no legend has run into a bevel.
TEST(KeyImageSetTest, AllShareOneOutlineRimAndBevel) {
    const std::vector<bool> first = FrameOf(LoadArt(KeyImageNames()[0]), CapOf(0));
    for (int index = 1; index < 32; ++index)
        EXPECT_TRUE(FrameOf(LoadArt(KeyImageNames()[index]), CapOf(index)) == first)
            << qPrintable(KeyImageNames()[index]);
}

// The pressed image of a key shows the legend of its released one (moved a
// little at most), and no other key's.
TEST(KeyImageSetTest, PressedAndReleasedShowOneLegend) {
    std::vector<std::vector<bool>> legends;
    legends.reserve(32);
    for (int index = 0; index < 32; ++index)
        legends.push_back(LegendOf(LoadArt(KeyImageNames()[index]), index));
    for (size_t key = 0; key < 16; ++key) {
        EXPECT_GE(Overlap(legends[2 * key + 1], legends[2 * key]), 0.9) << "key " << key;
        for (size_t other = 0; other < 16; ++other)
            if (other != key)
                EXPECT_LT(Overlap(legends[2 * key + 1], legends[2 * other]), 0.9)
                    << "key " << key << " pressed looks like key " << other;
    }
}

// A mix-up of legends or of the pressed/released order shows as two equal
// images.
TEST(KeyImageSetTest, EveryImageDiffersFromEveryOther) {
    const QStringList names = KeyImageNames();
    for (int a = 0; a < names.size(); ++a)
        for (int b = a + 1; b < names.size(); ++b)
            EXPECT_NE(LoadArt(names[a]), LoadArt(names[b]))
                << qPrintable(names[a]) << " " << qPrintable(names[b]);
}

}  // namespace
