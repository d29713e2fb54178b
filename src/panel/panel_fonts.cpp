/*
 * Maps two Windows font names to Liberation fonts that Qt uses when those are missing.
 */
#include "panel/panel_fonts.h"

#include <QFont>

void InstallFontSubstitutes() {
    QFont::insertSubstitution(QStringLiteral("Courier New"), QStringLiteral("Liberation Mono"));
    QFont::insertSubstitution(QStringLiteral("MS Sans Serif"), QStringLiteral("Liberation Sans"));
}
