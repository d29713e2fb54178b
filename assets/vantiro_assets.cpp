#include "vantiro_assets.h"

#include <QtCore/qglobal.h>

void InitVantiroAssets() {
    // Registering twice is harmless: Qt ignores a resource tree it already has.
    Q_INIT_RESOURCE(vantiro_art);
    Q_INIT_RESOURCE(vantiro_icon);
}
