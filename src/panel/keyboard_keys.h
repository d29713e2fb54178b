#pragma once

#include <Qt>
#include <array>

namespace vantiro {
// Which of the PC's keys press which of the panel's, by the code character
// of the panel key's command (keypad_layout.h). A key of the numeric keypad
// comes with Qt::KeypadModifier and counts as its main-row twin; the
// keypad's decimal key is a comma on some layouts.
struct KeyboardKey {
    Qt::Key key;
    char code;
    bool keypadOnly = false;
};

inline constexpr std::array<KeyboardKey, 22> kKeyboardKeys = {{
    {Qt::Key_0, '0'},         {Qt::Key_1, '1'},      {Qt::Key_2, '2'},
    {Qt::Key_3, '3'},         {Qt::Key_4, '4'},      {Qt::Key_5, '5'},
    {Qt::Key_6, '6'},         {Qt::Key_7, '7'},      {Qt::Key_8, '8'},
    {Qt::Key_9, '9'},         {Qt::Key_Period, ':'}, {Qt::Key_Comma, ':', true},
    {Qt::Key_Backspace, ';'}, {Qt::Key_Left, ';'},   {Qt::Key_Up, '>'},
    {Qt::Key_Plus, '>'},      {Qt::Key_Down, '?'},   {Qt::Key_Minus, '?'},
    {Qt::Key_Enter, '='},     {Qt::Key_Return, '='}, {Qt::Key_Escape, '<'},
    {Qt::Key_M, '<'},
}};

// The code character the PC's key presses, or '\0' for none. Keys held with
// Ctrl, Alt or Meta are the desktop's and press nothing; Shift is allowed,
// since "+" needs it on many layouts.
inline char PanelCodeForKeyboard(int key, Qt::KeyboardModifiers modifiers) {
    if (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) return '\0';
    for (const KeyboardKey& entry : kKeyboardKeys)
        if (entry.key == key && (!entry.keypadOnly || modifiers & Qt::KeypadModifier))
            return entry.code;
    return '\0';
}

}  // namespace vantiro
