/*
 * Turns pictures into a flat byte form and back. Writing goes through PictureFileBytes, reading
 * through PictureFromFileBytes, and both lean on the same magic, header size and form numbers, so
 * a change of layout must be made on both sides. The reader checks the header and the total size
 * before it touches a pixel.
 */
#include "panel/picture_file.h"

#include <QFile>
#include <QResource>
#include <QSysInfo>
#include <QtEndian>
#include <array>

namespace vantiro {
namespace {

constexpr std::array<char, 4> kMagic{'V', 'P', 'I', 'X'};
constexpr qsizetype kHeaderSize = 16;
constexpr quint32 kOpaque = 1, kWithAlpha = 2;
// Keeps the sizes small enough to reckon with: 16384 x 16384 x 4 is 2^30 bytes, and each side fits
// an int.
constexpr quint32 kLargestSide = 16384;

quint32 NumberAt(const QByteArray& bytes, qsizetype at) {
    return qFromLittleEndian<quint32>(bytes.constData() + at);
}

void AppendNumber(QByteArray& bytes, quint32 number) {
    char little[4];
    qToLittleEndian(number, little);
    bytes.append(little, 4);
}

}  // namespace

QByteArray PictureFileBytes(const QImage& picture) {
    const bool alpha = picture.hasAlphaChannel();
    // Either format holds one QRgb per pixel, which the scan line cast below needs. A null picture
    // yields a bare header with zero sides, which the reader turns down.
    const QImage image =
        picture.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    QByteArray bytes;
    bytes.reserve(kHeaderSize + qsizetype(image.width()) * image.height() * 4);
    bytes.append(kMagic.data(), kMagic.size());
    AppendNumber(bytes, alpha ? kWithAlpha : kOpaque);
    AppendNumber(bytes, quint32(image.width()));
    AppendNumber(bytes, quint32(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) AppendNumber(bytes, line[x]);
    }
    return bytes;
}

bool SavePictureFile(const QImage& picture, const QString& path) {
    const QByteArray bytes = PictureFileBytes(picture);
    QFile file(path);
    // The flush pushes buffered bytes out now, so that a write failing there still makes the
    // result false.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
}

QImage PictureFromFileBytes(const QByteArray& bytes) {
    // The size comes first: NumberAt checks no bounds, and the header reads below need all 16
    // bytes.
    if (bytes.size() < kHeaderSize || !bytes.startsWith(QByteArrayView(kMagic.data(), 4)))
        return QImage();
    const quint32 form = NumberAt(bytes, 4), width = NumberAt(bytes, 8),
                  height = NumberAt(bytes, 12);
    // The size must match exactly: a 2 x 3 picture takes 16 + 2 * 3 * 4 = 40 bytes, and 39 or 41
    // are refused.
    if ((form != kOpaque && form != kWithAlpha) || width == 0 || height == 0 ||
        width > kLargestSide || height > kLargestSide ||
        bytes.size() != kHeaderSize + qsizetype(width) * height * 4)
        return QImage();
    const QImage::Format format = form == kOpaque ? QImage::Format_RGB32 : QImage::Format_ARGB32;
    const char* pixels = bytes.constData() + kHeaderSize;
    // QImage reads its pixels as 32-bit numbers in the machine's own order, so bytes that are
    // big-endian's opposite or off a 4-byte boundary must be copied number by number.
    const bool aligned = reinterpret_cast<quintptr>(pixels) % alignof(QRgb) == 0;
    if (QSysInfo::ByteOrder == QSysInfo::BigEndian || !aligned) {
        QImage copy(int(width), int(height), format);
        for (int y = 0; y < copy.height(); ++y) {
            auto* line = reinterpret_cast<QRgb*>(copy.scanLine(y));
            for (int x = 0; x < copy.width(); ++x)
                line[x] = qFromLittleEndian<quint32>(pixels + (qsizetype(y) * width + x) * 4);
        }
        return copy;
    }
    // The image keeps its own reference to the bytes for as long as it
    // draws from them; writing to it makes it copy them first.
    auto* kept = new QByteArray(bytes);
    // constData, unlike data, never detaches, so the pixels stay where the alignment was checked.
    // The cleanup function frees the held array once the last image sharing it is gone.
    return QImage(
        reinterpret_cast<const uchar*>(kept->constData() + kHeaderSize), int(width), int(height),
        qsizetype(width) * 4, format, [](void* held) { delete static_cast<QByteArray*>(held); },
        kept);
}

QImage PictureFromResource(const QString& path) {
    const QResource resource(path);
    if (!resource.isValid()) return QImage();
    return PictureFromFileBytes(resource.uncompressedData());
}

}  // namespace vantiro
