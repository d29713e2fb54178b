#pragma once

#include <QImage>

// The program's icon: the instrument's front in miniature (grey case, blue
// face, the two-row display and the 4 x 4 keypad with its orange MENU and
// green ENT keys), on a truly transparent ground. Unlike the panel's artwork
// it has an alpha channel and no transparent colour: a desktop blends it.
//
// The icon drawn for a square of size x size pixels. Small sizes leave out
// what would only blur: the display's characters below 32 pixels and the
// keys' edges below 48.
QImage DrawIcon(int size);
