#pragma once

// The panel is drawn for Windows fonts; Liberation's are their metric twins,
// so rows and labels keep their widths.
void InstallFontSubstitutes();
