/*
 * Registers substitutes that Qt turns to when a named Windows font is missing, and builds the
 * interface font after making sure they are registered.
 */
#include "panel/ui_fonts.h"

#include <QStringList>

namespace vantiro {
void InstallFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitutions(QStringLiteral("MS Sans Serif"),
                               QStringList{QStringLiteral("Liberation Sans"),
                                           QStringLiteral("Arial"), QStringLiteral("DejaVu Sans")});
}

QFont ClassicUiFont() {
    InstallFontSubstitutes();  // adds only what is not there yet
    QFont font(QStringLiteral("MS Sans Serif"));
    font.setStyleHint(QFont::SansSerif);
    // Set in pixels, so the screen's DPI setting does not change it.
    font.setPixelSize(11);
    return font;
}

}  // namespace vantiro
