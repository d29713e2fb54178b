// Draws the panel's artwork into the directory given as the only argument:
// background.png, key_00.png to key_31.png (image 2k shows key k pressed,
// 2k + 1 released) and the five title-bar button pictures. The output depends
// only on this code, Qt and the Liberation fonts, never on time or chance, so
// every build draws the same pixels.

#include "art_fonts.h"
#include "background_art.h"
#include "button_art.h"
#include "key_art.h"

#include <QDir>
#include <QGuiApplication>
#include <cstdio>

namespace {

bool Save(const QImage& image, const QDir& dir, const QString& name) {
    const QString path = dir.filePath(name);
    if (image.save(path, "PNG")) return true;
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

    bool ok = Save(DrawBackground(), dir, QStringLiteral("background.png"));
    for (int key = 0; key < kKeyCount; ++key) {
        ok = Save(DrawKey(key, true), dir,
                  QStringLiteral("key_%1.png").arg(2 * key, 2, 10, QChar('0'))) &&
             ok;
        ok = Save(DrawKey(key, false), dir,
                  QStringLiteral("key_%1.png").arg(2 * key + 1, 2, 10, QChar('0'))) &&
             ok;
    }
    for (const ButtonPattern& button : kButtonPatterns)
        ok = Save(DrawButton(button), dir, QString::fromLatin1(button.fileName)) && ok;
    return ok ? 0 : 1;
}
