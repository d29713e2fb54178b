// Draws the panel's artwork into the directory given as the only argument, in
// the form the program keeps its pictures (panel/picture_file.h):
// background.pixels, key_00.pixels to key_31.pixels (image 2k shows key k
// pressed, 2k + 1 released) and the five title-bar button pictures, each
// once more at twice the pixels as NAME@2x.pixels, for screens of device
// pixel ratio above 1. Only 2x is drawn: Qt takes the next larger @Nx
// picture for a ratio in between, so 1.25 and 1.5 shrink the 2x one, which
// stays sharper than a 1x one blown up. The output depends only on this
// code, Qt and the Liberation fonts, never on time or chance, so every build
// draws the same pixels.

#include "art_fonts.h"
#include "background_art.h"
#include "button_art.h"
#include "key_art.h"
#include "panel/picture_file.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

namespace {

bool Save(const QImage& image, const QDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    if (vantiro::SavePictureFile(image, path)) return true;
    std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(path));
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Drawing needs the font database but never a screen.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen OUTPUT_DIR\n");
        return 2;
    }
    if (const QString problem = ArtFontProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "artgen: %s (install fonts-liberation)\n", qPrintable(problem));
        return 1;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(dir.path())) {
        std::fprintf(stderr, "artgen: cannot create %s\n", argv[1]);
        return 1;
    }

    bool ok = true;
    for (int scale : {1, 2}) {
        const auto save = [&](const QImage& image, const QString& name) {
            ok = Save(image, dir, name + (scale == 1 ? ".pixels" : "@2x.pixels")) && ok;
        };
        save(DrawBackground(scale), QStringLiteral("background"));
        for (int key = 0; key < kKeyCount; ++key) {
            save(DrawKey(key, true, scale),
                 QStringLiteral("key_%1").arg(2 * key, 2, 10, QChar('0')));
            save(DrawKey(key, false, scale),
                 QStringLiteral("key_%1").arg(2 * key + 1, 2, 10, QChar('0')));
        }
        for (const ButtonPattern& button : kButtonPatterns)
            save(DrawButton(button, scale), QString::fromLatin1(button.baseName));
    }
    return ok ? 0 : 1;
}
