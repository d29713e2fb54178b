#include "art_support.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QColor kFace(142, 193, 241);
const QColor kDisplayGrey(100, 100, 100);

class BackgroundTest : public ::testing::Test {
protected:
    void SetUp() override {
        image = LoadArt(QStringLiteral("background.pixels"));
        ASSERT_EQ(image.size(), QSize(424, 506));
    }
    QImage image;
};

TEST_F(BackgroundTest, IsOpaqueTrueColour) {
    EXPECT_FALSE(image.hasAlphaChannel());
    EXPECT_TRUE(image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_RGB888)
        << image.format();
}

// The window's outline is cut wherever the picture is pure red, so stray red
// anywhere would punch a hole in the panel.
TEST_F(BackgroundTest, PureRedOnlyInTheFourRoundedCorners) {
    const auto red = PureRedPixels(image);
    EXPECT_EQ(red.size(), 426u);
    for (QPoint p : red) {
        EXPECT_TRUE(p.y() <= 17 || p.y() >= 488) << p.x() << "," << p.y();
        EXPECT_TRUE(p.x() < 40 || p.x() >= 384) << p.x() << "," << p.y();
    }

    size_t inCorners = 0;
    for (bool right : {false, true}) {
        for (bool bottom : {false, true}) {
            SCOPED_TRACE(QStringLiteral("%1 %2")
                             .arg(bottom ? "bottom" : "top", right ? "right" : "left")
                             .toStdString());
            const QPoint corner(right ? 423 : 0, bottom ? 505 : 0);
            const auto region = RedRegionFrom(image, corner);
            EXPECT_GT(region.size(), 20u);
            EXPECT_TRUE(IsRoundedCut(image, right, bottom));
            inCorners += region.size();
        }
    }
    EXPECT_EQ(inCorners, red.size()) << "some red is not connected to an image corner";
}

TEST_F(BackgroundTest, LeftAndRightCornersMirrorEachOther) {
    for (int y : {0, 1, 5, 10, 17, 488, 495, 500, 505})
        for (int x = 0; x < 40; ++x)
            EXPECT_EQ(IsPureRed(image.pixel(x, y)), IsPureRed(image.pixel(423 - x, y)))
                << x << "," << y;
}

// The keys' transparent corners and the version label show what lies under
// them, so their places must be plain face.
TEST_F(BackgroundTest, KeyPlacesAndVersionLabelArePlainFace) {
    std::vector<QRect> plain{QRect(298, 83, 62, 13)};
    for (int left : {60, 140, 220, 300})
        for (int top : {232, 288, 344, 400}) plain.emplace_back(left, top, 65, 45);
    for (const QRect& r : plain)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ASSERT_TRUE(Is(image, x, y, kFace)) << x << "," << y;
}

TEST_F(BackgroundTest, FaceIsBlueWithBlackOutline) {
    for (QPoint p : {QPoint(22, 42), QPoint(401, 478), QPoint(40, 220), QPoint(212, 210),
                     QPoint(380, 300), QPoint(212, 460), QPoint(260, 100), QPoint(130, 222)})
        EXPECT_TRUE(Is(image, p.x(), p.y(), kFace)) << p.x() << "," << p.y();
    for (int x : {20, 100, 300, 403}) {
        EXPECT_TRUE(Is(image, x, 40, Qt::black)) << x;
        EXPECT_TRUE(Is(image, x, 480, Qt::black)) << x;
    }
    for (int y : {40, 200, 400, 480}) {
        EXPECT_TRUE(Is(image, 20, y, Qt::black)) << y;
        EXPECT_TRUE(Is(image, 403, y, Qt::black)) << y;
    }
}

// The display panel (68, 124, 290 x 63 on the window) lies on the recess and
// has exactly its grey: any other shade, or a recess that ends under the
// panel, would show as a seam around the mirrored rows. The grey ends at the
// recess's frame all round and nowhere else.
TEST_F(BackgroundTest, DisplayPanelLiesOnARecessOfExactlyItsGrey) {
    const QRect panel(68, 124, 290, 63);
    const std::vector<bool> grey = RegionFrom(
        image, {panel.center()}, [&](QPoint p) { return Is(image, p.x(), p.y(), kDisplayGrey); });
    const QRect recess(QPoint(67, 123), QPoint(359, 187));
    ASSERT_TRUE(recess.contains(panel));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_EQ(grey[IndexOf(image, x, y)], recess.contains(x, y)) << x << "," << y;
}

// The window's outline is wherever the picture turns pure red or ends; the
// case's dark edge must run along all of it, unbroken, and the window must
// be one piece.
TEST_F(BackgroundTest, CaseEdgeRunsAllAlongTheOutline) {
    const QRgb caseEdge = image.pixel(212, 0);
    ASSERT_LT(qGray(caseEdge), 96) << "the top edge is not dark";
    int outline = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            if (IsPureRed(image.pixel(x, y))) continue;
            bool onOutline = x == 0 || y == 0 || x == image.width() - 1 || y == image.height() - 1;
            for (QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint q = QPoint(x, y) + step;
                onOutline = onOutline || (image.rect().contains(q) && IsPureRed(image.pixel(q)));
            }
            if (!onOutline) continue;
            ++outline;
            EXPECT_LE(qGray(image.pixel(x, y)), qGray(caseEdge) + 8)
                << x << "," << y << " is " << qPrintable(QColor(image.pixel(x, y)).name());
        }
    }
    EXPECT_GT(outline, 2 * (image.width() + image.height()) - 200);

    const std::vector<bool> window =
        RegionFrom(image, {QPoint(212, 253)}, [&](QPoint p) { return !IsPureRed(image.pixel(p)); });
    const auto pieces = static_cast<size_t>(std::count(window.begin(), window.end(), true));
    EXPECT_EQ(pieces, IndexOf(image, 0, image.height()) - PureRedPixels(image).size())
        << "the window falls apart";
}

TEST_F(BackgroundTest, DisplayRecessFrameIsWhiteOutsideBlackInside) {
    for (int y : {116, 150, 191}) {
        EXPECT_TRUE(Is(image, 60, y, Qt::white)) << y;
        EXPECT_TRUE(Is(image, 363, y, Qt::white)) << y;
    }
    for (int x : {60, 200, 363}) {
        EXPECT_TRUE(Is(image, x, 116, Qt::white)) << x;
        EXPECT_TRUE(Is(image, x, 191, Qt::white)) << x;
    }
    for (int y : {122, 150, 188}) {
        EXPECT_TRUE(Is(image, 66, y, Qt::black)) << y;
        EXPECT_TRUE(Is(image, 360, y, Qt::black)) << y;
    }
    for (int x : {66, 200, 360}) {
        EXPECT_TRUE(Is(image, x, 122, Qt::black)) << x;
        EXPECT_TRUE(Is(image, x, 188, Qt::black)) << x;
    }
}

// Each engraved line is a dark groove over a lit lip, on both segments.
TEST_F(BackgroundTest, TitleStripHasEngravedDoubleLines) {
    for (auto [left, right] : {std::pair{22, 302}, std::pair{351, 369}}) {
        for (int x = left; x <= right; ++x) {
            for (int groove : {15, 20}) {
                const int plain = qGray(image.pixel(x, 18));
                EXPECT_LT(qGray(image.pixel(x, groove)), plain - 40) << x << "," << groove;
                EXPECT_GT(qGray(image.pixel(x, groove + 1)), plain + 20) << x << "," << groove + 1;
            }
        }
    }
}

// The title-bar buttons are transparent but for their strokes: where they
// sit (columns 307 to 348 and 374 to 401, rows 11 to 26) the strip must be
// plain, its shading running only from top to bottom, or an engraved line
// would show through them.
TEST_F(BackgroundTest, TitleButtonPlacesArePlainStrip) {
    for (const QRect& place :
         {QRect(QPoint(307, 11), QPoint(348, 26)), QRect(QPoint(374, 11), QPoint(401, 26))})
        for (int y = place.top(); y <= place.bottom(); ++y)
            for (int x = place.left(); x <= place.right(); ++x)
                ASSERT_EQ(image.pixel(x, y), image.pixel(place.left(), y)) << x << "," << y;
}

int CountWhitish(const QImage& image, const QRect& area) {
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            n += qGray(image.pixel(x, y)) >= 235 ? 1 : 0;
    return n;
}

// Lettering that a missing font or a misplaced box would lose.
TEST_F(BackgroundTest, ProductNameAndFooterAreLetteredInTheirPlaces) {
    EXPECT_GT(CountWhitish(image, QRect(QPoint(59, 75), QPoint(242, 93))), 600);
    EXPECT_EQ(CountWhitish(image, QRect(QPoint(30, 60), QPoint(56, 110))), 0);
    EXPECT_GT(CountWhitish(image, QRect(QPoint(148, 489), QPoint(393, 499))), 300);
    EXPECT_EQ(CountWhitish(image, QRect(QPoint(40, 489), QPoint(140, 499))), 0);
}

}  // namespace
