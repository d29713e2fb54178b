#pragma once

#include <string_view>

namespace sim {

enum class Language { English, Chinese };

// One display text in both languages. The Chinese texts are GBK bytes (two
// per character, two columns on the display); the characters are named in
// the comments.
struct Text {
    std::string_view english;
    std::string_view chinese;

    std::string_view In(Language language) const {
        return language == Language::Chinese ? chinese : english;
    }
};

namespace texts {
// Labels of the measurement screen, 4 columns each.
inline constexpr Text kProcessValue{"PV  ", "\xD1\xB9\xC1\xA6"};  // 压力
inline constexpr Text kOutput{"OUT ", "\xB5\xE7\xC1\xF7"};        // 电流

// Menu parameters.
inline constexpr Text kUnit{"UNIT", "\xB5\xA5\xCE\xBB"};                           // 单位
inline constexpr Text kDamping{"DAMPING", "\xD7\xE8\xC4\xE1"};                     // 阻尼
inline constexpr Text kRangeLow{"RANGE LO", "\xC1\xBF\xB3\xCC\xCF\xC2\xCF\xDE"};   // 量程下限
inline constexpr Text kRangeHigh{"RANGE HI", "\xC1\xBF\xB3\xCC\xC9\xCF\xCF\xDE"};  // 量程上限
inline constexpr Text kTag{"TAG", "\xCE\xBB\xBA\xC5"};                             // 位号
inline constexpr Text kAddress{"ADDRESS", "\xB5\xD8\xD6\xB7"};                     // 地址
inline constexpr Text kBaudRate{"BAUD RATE", "\xB2\xA8\xCC\xD8\xC2\xCA"};          // 波特率
inline constexpr Text kLanguage{"LANGUAGE", "\xD3\xEF\xD1\xD4"};                   // 语言

// Marks at the right end of row 1 while a parameter is edited, 4 columns.
inline constexpr Text kEditing{"SET ", "\xC9\xE8\xB6\xA8"};   // 设定
inline constexpr Text kRejected{"ERR ", "\xB4\xED\xCE\xF3"};  // 错误

// The language parameter's two values, each named in its own language.
inline constexpr std::string_view kEnglishName = "English";
inline constexpr std::string_view kChineseName = "\xD6\xD0\xCE\xC4";  // 中文
}  // namespace texts

}  // namespace sim
