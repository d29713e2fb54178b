// Draws the program's icon into OUTPUT_DIR as vantiro_SIZE.png, one square
// picture per SIZE given. Like the panel's artwork the output depends only on
// this code and Qt.

#include "icon_art.h"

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
        const QString path = dir.filePath(QStringLiteral("vantiro_%1.png").arg(size));
        if (!DrawIcon(size).save(path, "PNG")) {
            std::fprintf(stderr, "icongen: cannot write %s\n", qPrintable(path));
            ok = false;
        }
    }
    return ok ? 0 : 1;
}
