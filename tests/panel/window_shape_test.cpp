/*
 * Checks how OutlineFromPicture turns a picture into a window region: pixels of exactly (255,0,0)
 * fall outside it and the rest stay inside. Each ShapeCase paints its points on a small light blue
 * picture, and the region is compared with IsPureRed pixel by pixel, then by area. The last test
 * puts the real background through the same function.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <ostream>

#include "panel/picture_file.h"
#include "panel/window_shape.h"

using namespace vantiro;

namespace {

long Area(const QRegion& region) {
    long area = 0;
    // The rectangles of a QRegion don't overlap, so no pixel is counted twice.
    for (const QRect& r : region) area += long(r.width()) * r.height();
    return area;
}

struct ShapeCase {
    const char* name;
    std::vector<QPoint> red;          // pure-red pixels of an 8 x 4 picture
    std::vector<QPoint> nearlyRed{};  // (254,0,0) and (255,0,1)
};

void PrintTo(const ShapeCase& c, std::ostream* os) {
    *os << c.name << ": " << c.red.size() << " pure red, " << c.nearlyRed.size() << " nearly red";
}

class WindowShape : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(WindowShape, CutsExactlyThePureRedPixels) {
    QImage picture(8, 4, QImage::Format_RGB32);
    picture.fill(QColor(142, 193, 241));
    for (QPoint p : GetParam().red) picture.setPixel(p, qRgb(255, 0, 0));
    // Even indices get (254,0,0) and odd ones (255,0,1), so a case needs two points to try both.
    for (size_t i = 0; i < GetParam().nearlyRed.size(); ++i)
        picture.setPixel(GetParam().nearlyRed[i], i % 2 ? qRgb(255, 0, 1) : qRgb(254, 0, 0));
    const QRegion outline = OutlineFromPicture(picture);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(outline.contains(QPoint(x, y)), !IsPureRed(picture.pixel(x, y)))
                << "at " << x << "," << y;
    // The picture has 8 x 4 = 32 pixels. A case must not list a red point twice; Corners has eight
    // different ones, which leaves 24.
    EXPECT_EQ(Area(outline), 32 - long(GetParam().red.size()));
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowShape,
    ::testing::Values(
        ShapeCase{"NoRed", {}},
        ShapeCase{"Corners", {{0, 0}, {1, 0}, {0, 1}, {7, 0}, {6, 0}, {7, 1}, {0, 3}, {7, 3}}},
        ShapeCase{"RunToTheRightEdge", {{5, 2}, {6, 2}, {7, 2}}},
        ShapeCase{"WholeRow", {{0, 1}, {1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}, {7, 1}}},
        ShapeCase{"SinglePixelInside", {{4, 2}}},
        ShapeCase{"TwoRunsInARow", {{1, 0}, {2, 0}, {5, 0}}},
        ShapeCase{"NearlyRedStays", {}, {{3, 1}, {4, 1}}}),
    [](const ::testing::TestParamInfo<ShapeCase>& info) { return info.param.name; });

TEST(WindowShapeOfThePanel, LosesExactlyItsFourCorners) {
    const QImage background = PictureFromResource(QStringLiteral(":/assets/background.pixels"));
    ASSERT_EQ(background.size(), QSize(424, 506));
    const QRegion outline = OutlineFromPicture(background);
    EXPECT_EQ(Area(outline), 424L * 506 - 426);
    for (QPoint corner : {QPoint(0, 0), QPoint(423, 0), QPoint(0, 505), QPoint(423, 505)})
        EXPECT_FALSE(outline.contains(corner));
    // Leaves out 18 rows at the top and 18 at the bottom, where the corners may cut into the side
    // columns.
    for (int y = 18; y < 488; ++y) {
        ASSERT_TRUE(outline.contains(QPoint(0, y)));
        ASSERT_TRUE(outline.contains(QPoint(423, y)));
    }
}

}  // namespace
