/*
 * Loads panel pictures from the application's resources, choosing between two drawings by pixel
 * ratio.
 */
#include "panel/artwork.h"

#include <QGuiApplication>

#include "panel/picture_file.h"

namespace vantiro {

QImage ArtPicture(const QString& name, qreal devicePixelRatio) {
    const QString path = QStringLiteral(":/assets/") + name;
    if (devicePixelRatio > 1.0) {
        QImage twice = PictureFromResource(path + QStringLiteral("@2x.pixels"));
        // A 2x drawing that cannot be loaded is no failure: the 1x one below serves instead.
        if (!twice.isNull()) {
            twice.setDevicePixelRatio(2.0);
            return twice;
        }
    }
    return PictureFromResource(path + QStringLiteral(".pixels"));
}

QImage ArtPicture(const QString& name) {
    return ArtPicture(name, qApp->devicePixelRatio());
}

}  // namespace vantiro
