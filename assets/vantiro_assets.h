#pragma once

// Registers the panel's artwork under :/assets/ (background.pixels,
// key_00.pixels to key_31.pixels, button_close.pixels, button_config.pixels,
// button_english.pixels, button_chinese.pixels, button_9600.pixels, each
// also as NAME@2x.pixels at twice the pixels) and the program's icon under
// :/icons/ (vantiro_16.pixels to vantiro_256.pixels), all in the panel's
// ready-to-draw form. The pictures live
// in a static library, so a program calls this once before loading them,
// rather than trusting the linker to keep an unreferenced initialiser.
void InitVantiroAssets();
