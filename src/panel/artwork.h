#pragma once

#include <QImage>
#include <QString>

namespace vantiro {
// One of the panel's pictures (a name such as "key_07"), drawn for a device
// pixel ratio: its @2x drawing above a ratio of 1, else its 1x one. Qt's own
// rule for @Nx pictures takes the next larger drawing, so 1.25 and 1.5
// shrink the 2x drawing, which stays sharper than a 1x one blown up. The 2x
// drawing carries its ratio, so the picture has the same size in window
// coordinates at every ratio.
QImage ArtPicture(const QString& name, qreal devicePixelRatio);

// The same for the application's screens. Qt knows their highest ratio once
// the application object exists, and looks for @Nx pictures by it too.
QImage ArtPicture(const QString& name);

}  // namespace vantiro
