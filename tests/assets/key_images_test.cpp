#include "art_support.h"

#include <gtest/gtest.h>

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

TEST_P(KeyImageTest, NoPureRedOnTheCap) {
    // Outside the four 10 x 10 corner squares everything belongs to the cap.
    for (int y = 0; y < 45; ++y)
        for (int x = 0; x < 65; ++x) {
            const bool inCornerSquare = (x < 10 || x >= 55) && (y < 10 || y >= 35);
            if (!inCornerSquare) ASSERT_FALSE(IsPureRed(image.pixel(x, y))) << x << "," << y;
        }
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
