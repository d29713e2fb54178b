#pragma once

#include "panel/display_menu_texts.h"

namespace vantiro {
// The trend window's texts in the panel's two languages, kept as the
// display's menu keeps its own: English in UTF-8, Chinese in GBK.

// Vantiro 趋势
inline constexpr MenuText kTrendTitleText{"Vantiro trend", "Vantiro \xC7\xF7\xCA\xC6"};
// 时间跨度
inline constexpr MenuText kSpanText{"Time span", "\xCA\xB1\xBC\xE4\xBF\xE7\xB6\xC8"};
// The spans offered, shortest first: 1 分钟, 5 分钟, 15 分钟, 1 小时, 6 小时, 24 小时.
struct SpanChoice {
    qint64 ms;
    MenuText text;
};
inline constexpr SpanChoice kSpanChoices[] = {
    {60'000, {"1 min", "1 \xB7\xD6\xD6\xD3"}},    {300'000, {"5 min", "5 \xB7\xD6\xD6\xD3"}},
    {900'000, {"15 min", "15 \xB7\xD6\xD6\xD3"}}, {3'600'000, {"1 h", "1 \xD0\xA1\xCA\xB1"}},
    {21'600'000, {"6 h", "6 \xD0\xA1\xCA\xB1"}},  {86'400'000, {"24 h", "24 \xD0\xA1\xCA\xB1"}},
};
// 跟随最新
inline constexpr MenuText kFollowText{"Follow latest", "\xB8\xFA\xCB\xE6\xD7\xEE\xD0\xC2"};
// 暂停
inline constexpr MenuText kPauseText{"Pause", "\xD4\xDD\xCD\xA3"};
// 归一化
inline constexpr MenuText kNormaliseText{"Normalised", "\xB9\xE9\xD2\xBB\xBB\xAF"};
// 清除
inline constexpr MenuText kClearText{"Clear", "\xC7\xE5\xB3\xFD"};
// 保存图片…
inline constexpr MenuText kSaveTrendPictureText{"Save picture\xE2\x80\xA6",
                                                "\xB1\xA3\xB4\xE6\xCD\xBC\xC6\xAC\xA1\xAD"};
// 导出 CSV…
inline constexpr MenuText kExportCsvText{"Export CSV\xE2\x80\xA6", "\xB5\xBC\xB3\xF6 CSV\xA1\xAD"};
// 显示数值趋势
inline constexpr MenuText kTrendPlotText{"Trend of the display's values",
                                         "\xCF\xD4\xCA\xBE\xCA\xFD\xD6\xB5\xC7\xF7\xCA\xC6"};
// 数值: the list of the values seen, ticked to be drawn.
inline constexpr MenuText kLinesText{"Values", "\xCA\xFD\xD6\xB5"};
// 尚无数值
inline constexpr MenuText kNoValuesYetText{"No values yet", "\xC9\xD0\xCE\xDE\xCA\xFD\xD6\xB5"};
// 无数值
inline constexpr MenuText kNoValueText{"no value", "\xCE\xDE\xCA\xFD\xD6\xB5"};
// The lines' names: 压力 for the process value, 电流 for the output, as the
// instrument's Chinese display labels them.
inline constexpr MenuText kProcessValueName{"PV", "\xD1\xB9\xC1\xA6"};
inline constexpr MenuText kOutputName{"OUT", "\xB5\xE7\xC1\xF7"};

// What the error box says when the picture or the values cannot be written;
// %1 is the file, %2 the reason. English in either language.
inline constexpr char kTrendPictureFailedText[] = "Cannot save the picture of the trend to %1: %2";
inline constexpr char kTrendExportFailedText[] = "Cannot export the trend's values to %1: %2";

}  // namespace vantiro
