#pragma once

#include <QByteArray>
#include <QImage>

namespace vantiro {
// The program's pictures as they are compiled in: ready to draw, so that a
// start-up decodes nothing. PNG costs about 75 instructions a pixel to read,
// this form none. The bytes are a 16-byte header, "VPIX" and three
// little-endian 32-bit numbers (1 for an opaque picture or 2 for one with
// alpha, the width, the height), then the pixels row after row, each a
// little-endian 32-bit 0xAARRGGBB. The resources compress them, as they
// compress well.

// The bytes of a picture in that form.
QByteArray PictureFileBytes(const QImage& picture);

// Writes a picture in that form to a file; false when it could not.
bool SavePictureFile(const QImage& picture, const QString& path);

// The picture the bytes hold, drawn from them without a copy while they
// last; a null image when they hold none.
QImage PictureFromFileBytes(const QByteArray& bytes);

// The picture of a resource (":/assets/background.pixels"); a null image
// when there is none.
QImage PictureFromResource(const QString& path);

}  // namespace vantiro
