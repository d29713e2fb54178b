#include "panel/artwork.h"

#include <QGuiApplication>

namespace vantiro {

QImage ArtPicture(const QString& name, qreal devicePixelRatio) {
    const QString path = QStringLiteral(":/assets/") + name;
    // A plain name never brings the @2x picture, whatever the screen: Qt
    // looks for @Nx files only when an icon is made from a file.
    if (devicePixelRatio > 1.0) {
        QImage twice(path + QStringLiteral("@2x.png"));
        if (!twice.isNull()) return twice;
    }
    return QImage(path + QStringLiteral(".png"));
}

QImage ArtPicture(const QString& name) {
    return ArtPicture(name, qApp->devicePixelRatio());
}

}  // namespace vantiro
