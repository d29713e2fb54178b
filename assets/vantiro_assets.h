#pragma once

// Registers the panel's artwork under :/assets/ (background.png,
// key_00.png to key_31.png, button_close.png, button_config.png,
// button_english.png, button_chinese.png, button_9600.png, each also as
// NAME@2x.png at twice the pixels) and the program's
// icon under :/icons/ (vantiro_16.png to vantiro_256.png). The pictures live
// in a static library, so a program calls this once before loading them,
// rather than trusting the linker to keep an unreferenced initialiser.
void InitVantiroAssets();
