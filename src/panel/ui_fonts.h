#pragma once

#include <QFont>

namespace vantiro {
// The panel and the setup dialog are laid out for Windows fonts. Where those
// are missing, faces of about their metrics keep the texts in their fixed
// boxes and the display's 20 columns within its rows.
void InstallFontSubstitutes();

// "MS Sans Serif", 11 px: the panel's and the dialog's own texts.
QFont ClassicUiFont();

}  // namespace vantiro
