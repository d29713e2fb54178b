#pragma once

#include <QImage>
#include <QString>

namespace vantiro {
// One of the panel's pictures (name without ".png", e.g. "key_07"), drawn for
// a device pixel ratio: its @2x drawing above a ratio of 1, else its 1x one.
// Qt's own rule for @Nx pictures takes the next larger drawing, so 1.25 and
// 1.5 shrink the 2x drawing, which stays sharper than a 1x one blown up.
// QImage reads a picture's ratio from the "@2x" in its name and keeps it, so
// the picture has the same size in window coordinates at every ratio.
QImage ArtPicture(const QString& name, qreal devicePixelRatio);

// The same for the application's screens. Qt knows their highest ratio once
// the application object exists, and looks for @Nx pictures by it too.
QImage ArtPicture(const QString& name);

}  // namespace vantiro
