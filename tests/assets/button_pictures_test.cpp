/*
 * Checks the 10 x 10 button pictures pixel by pixel. The fixture loads the picture named by the
 * test parameter, and a wrong size fails fatally in SetUp, so no test body reads its pixels. A
 * separate test loads the whole set and compares each pair once.
 */
#include "art_support.h"

#include <gtest/gtest.h>

namespace {

class ButtonPictureTest : public ::testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        image = LoadArt(GetParam());
        ASSERT_EQ(image.size(), QSize(10, 10));
    }
    // Coordinates off the picture count as not black, so white in row 0 or column 0, whose stroke
    // would lie at -1, fails as stray.
    bool Black(int x, int y) const {
        return image.rect().contains(x, y) && Is(image, x, y, Qt::black);
    }
    QImage image;
};

TEST_P(ButtonPictureTest, IsOpaqueTrueColour) {
    EXPECT_FALSE(image.hasAlphaChannel());
    EXPECT_TRUE(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_RGB888)
        << image.format();
}

// The button takes its transparent colour from the bottom-left pixel; every
// other pixel is a black stroke or the white shadow one pixel below and right
// of a stroke.
TEST_P(ButtonPictureTest, BlackStrokesWithWhiteShadowOnPureRed) {
    EXPECT_TRUE(IsPureRed(image.pixel(0, 9)));
    int strokes = 0;
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            const QRgb c = image.pixel(x, y);
            if (Black(x, y)) {
                ++strokes;
                // A stroke in the last row or column has its shadow off the picture: (9, 4) would
                // need (10, 5).
                if (x < 9 && y < 9)
                    EXPECT_TRUE(Black(x + 1, y + 1) || Is(image, x + 1, y + 1, Qt::white))
                        << "no shadow below-right of " << x << "," << y;
            } else if (Is(image, x, y, Qt::white)) {
                EXPECT_TRUE(Black(x - 1, y - 1)) << "stray white at " << x << "," << y;
            } else {
                EXPECT_TRUE(IsPureRed(c))
                    << x << "," << y << " is " << qPrintable(QColor(c).name());
            }
        }
    }
    EXPECT_GE(strokes, 8);
}

INSTANTIATE_TEST_SUITE_P(AllButtons, ButtonPictureTest, ::testing::ValuesIn(ButtonPictureNames()),
                         [](const auto& info) {
                             // Cuts seven characters off each end; what remains must be unique and
                             // hold only letters, digits or underscores, as GoogleTest requires.
                             return info.param.mid(7).chopped(7).toStdString();
                         });

TEST(ButtonPictureSetTest, EveryPictureDiffersFromEveryOther) {
    const QStringList names = ButtonPictureNames();
    for (int a = 0; a < names.size(); ++a)
        for (int b = a + 1; b < names.size(); ++b)
            EXPECT_NE(LoadArt(names[a]), LoadArt(names[b]))
                << qPrintable(names[a]) << " " << qPrintable(names[b]);
}

}  // namespace
