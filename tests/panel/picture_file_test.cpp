#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <ostream>

#include "case_name.h"
#include "panel/picture_file.h"

using namespace vantiro;

namespace {

// A picture whose every pixel differs, so that a swapped channel, row or
// byte order shows.
QImage Pattern(QImage::Format format, int width = 5, int height = 3) {
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y,
                           qRgba(10 * x + 1, 20 * y + 2, 7 * x + 5 * y + 3,
                                 image.hasAlphaChannel() ? 40 * x + y : 255));
    return image;
}

struct RoundTrip {
    const char* name;
    QImage::Format format;
};

// GoogleTest would otherwise print the case's raw bytes, padding included.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class PictureFileRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(PictureFileRoundTrip, GivesBackEveryPixel) {
    const QImage picture = Pattern(GetParam().format);
    const QImage back = PictureFromFileBytes(PictureFileBytes(picture));
    ASSERT_FALSE(back.isNull());
    EXPECT_EQ(back.hasAlphaChannel(), picture.hasAlphaChannel());
    EXPECT_EQ(back.convertToFormat(QImage::Format_ARGB32),
              picture.convertToFormat(QImage::Format_ARGB32));
}

INSTANTIATE_TEST_SUITE_P(Forms, PictureFileRoundTrip,
                         ::testing::Values(RoundTrip{"Opaque", QImage::Format_RGB32},
                                           RoundTrip{"WithAlpha", QImage::Format_ARGB32},
                                           RoundTrip{"Premultiplied",
                                                     QImage::Format_ARGB32_Premultiplied},
                                           RoundTrip{"TwentyFourBit", QImage::Format_RGB888}),
                         CaseName());

// The layout the generators and every build agree on, byte for byte.
TEST(PictureFile, IsItsHeaderThenLittleEndianPixels) {
    QImage one(2, 1, QImage::Format_RGB32);
    one.setPixel(0, 0, 0xFF112233u);
    one.setPixel(1, 0, 0xFFFF0000u);
    const QByteArray expected(
        "VPIX\x01\0\0\0\x02\0\0\0\x01\0\0\0"
        "\x33\x22\x11\xFF\x00\x00\xFF\xFF",
        24);
    EXPECT_EQ(PictureFileBytes(one), expected);
}

// Drawn straight from the bytes it was given; drawing on it leaves them be.
TEST(PictureFile, SharesTheBytesUntilWrittenTo) {
    const QByteArray bytes = PictureFileBytes(Pattern(QImage::Format_RGB32));
    QImage picture = PictureFromFileBytes(bytes);
    EXPECT_EQ(static_cast<const void*>(picture.constBits()),
              static_cast<const void*>(bytes.constData() + 16));
    picture.setPixel(0, 0, 0xFF000000u);
    EXPECT_EQ(PictureFromFileBytes(bytes), Pattern(QImage::Format_RGB32));
}

// A generator that cannot write its picture must know it, or a build would
// go on with a missing or short file.
TEST(PictureFile, IsSavedWholeOrReportedNotSaved) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QImage picture = Pattern(QImage::Format_ARGB32);
    const QString path = dir.filePath(QStringLiteral("p.pixels"));
    ASSERT_TRUE(SavePictureFile(picture, path));
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), PictureFileBytes(picture));
    EXPECT_FALSE(SavePictureFile(picture, dir.filePath(QStringLiteral("no/such/p.pixels"))));
    EXPECT_FALSE(SavePictureFile(picture, QStringLiteral("/dev/full")));
}

QByteArray WithNumber(QByteArray bytes, int at, quint32 number) {
    qToLittleEndian(number, bytes.data() + at);
    return bytes;
}

// Anything but a whole picture in the form gives no picture, never a read
// past the bytes.
TEST(PictureFile, RefusesWhatIsNotAWholePicture) {
    const QByteArray good = PictureFileBytes(Pattern(QImage::Format_RGB32));
    const std::pair<const char*, QByteArray> bad[] = {
        {"empty", QByteArray()},
        {"header only", good.left(16)},
        {"one byte short", good.chopped(1)},
        {"one byte more", good + 'x'},
        {"other magic", QByteArray("PNG!") + good.mid(4)},
        {"unknown form", WithNumber(good, 4, 3)},
        {"no width", WithNumber(good, 8, 0)},
        {"no height", WithNumber(good, 12, 0)},
        {"sides whose product wraps", WithNumber(WithNumber(good, 8, 0x10000), 12, 0x10000)},
        {"too wide", WithNumber(WithNumber(good, 8, 0x40000000), 12, 1)},
    };
    for (const auto& [name, bytes] : bad) EXPECT_TRUE(PictureFromFileBytes(bytes).isNull()) << name;
    EXPECT_TRUE(PictureFromResource(QStringLiteral(":/no/such.pixels")).isNull());
}

}  // namespace
