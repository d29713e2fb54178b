// Draws the program's icon into OUTPUT_DIR, one square picture per SIZE
// given: vantiro_SIZE.png for the desktop's icon theme and
// vantiro_SIZE.pixels, the same in the form the program keeps its pictures,
// for its windows. Like the panel's artwork the output depends only on this
// code and Qt.

#include "icon_art.h"
#include "panel/picture_file.h"

#include <QDir>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: icongen OUTPUT_DIR SIZE...\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "icongen: cannot create %s\n", argv[1]);
        return 1;
    }
    bool ok = true;
    for (int i = 2; i < argc; ++i) {
        const int size = std::atoi(argv[i]);
        if (size < 1 || size > 1024) {
            std::fprintf(stderr, "icongen: not a size: %s\n", argv[i]);
            return 2;
        }
        const QImage icon = DrawIcon(size);
        const QString name = dir.filePath(QStringLiteral("vantiro_%1").arg(size));
        if (!icon.save(name + QStringLiteral(".png"), "PNG") ||
            !vantiro::SavePictureFile(icon, name + QStringLiteral(".pixels"))) {
            std::fprintf(stderr, "icongen: cannot write %s\n", qPrintable(name));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
