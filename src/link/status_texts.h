#pragma once

#include <string>

#include "link/language.h"

namespace vantiro {
// The program's own display texts, as the byte strings the rows show. The
// Chinese ones are GBK; row widths and label lengths are counted in its bytes.
struct StatusTexts {
    const char* searching;  // row 1 while searching (20 bytes in GBK)
    const char* parity[3];  // 6 bytes each: none, odd, even
    const char* errorWord;  // row 1 while the port is not open
    const char* cantOpen;   // row 2 while the port is not open, then the port number
};

inline constexpr StatusTexts kEnglishTexts{
    "Searching for ...",
    {" NONE ", " ODD  ", " EVEN "},
    "Error",
    "Can't Open - COM",
};

inline constexpr StatusTexts kChineseTexts{
    // 正在连接现场变送器..
    "\xD5\xFD\xD4\xDA\xC1\xAC\xBD\xD3\xCF\xD6\xB3\xA1\xB1\xE4\xCB\xCD\xC6\xF7..",
    // 无校验, 奇校验, 偶校验
    {"\xCE\xDE\xD0\xA3\xD1\xE9", "\xC6\xE6\xD0\xA3\xD1\xE9", "\xC5\xBC\xD0\xA3\xD1\xE9"},
    // 错误
    "\xB4\xED\xCE\xF3",
    // 不能打开串口 - COM
    "\xB2\xBB\xC4\xDC\xB4\xF2\xBF\xAA\xB4\xAE\xBF\xDA - COM",
};

inline const StatusTexts& TextsFor(Language language) {
    return language == Language::chinese ? kChineseTexts : kEnglishTexts;
}

inline constexpr const char* kStepLabelEnd = " 2";
inline constexpr const char* kCursorGlyph = "\xA1\xF6";  // ■

}  // namespace vantiro
