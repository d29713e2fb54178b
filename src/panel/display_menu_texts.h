#pragma once

#include <QByteArray>
#include <QDir>
#include <QString>

#include "panel/error_box.h"

namespace vantiro {
// The display's menu in the panel's two languages: English in UTF-8, Chinese
// in GBK as the program keeps its Chinese texts.
struct MenuText {
    const char* english;
    const char* chinese;
};

// 复制显示
inline constexpr MenuText kCopyDisplayText{"Copy display", "\xB8\xB4\xD6\xC6\xCF\xD4\xCA\xBE"};
// 保存面板图片…
inline constexpr MenuText kSavePictureText{
    "Save picture of the panel\xE2\x80\xA6",
    "\xB1\xA3\xB4\xE6\xC3\xE6\xB0\xE5\xCD\xBC\xC6\xAC\xA1\xAD"};
// 记录显示…
inline constexpr MenuText kRecordDisplayText{"Record display\xE2\x80\xA6",
                                             "\xBC\xC7\xC2\xBC\xCF\xD4\xCA\xBE\xA1\xAD"};
// 停止记录
inline constexpr MenuText kStopRecordingText{"Stop recording", "\xCD\xA3\xD6\xB9\xBC\xC7\xC2\xBC"};
// 跟踪线路…
inline constexpr MenuText kTraceLineText{"Trace line\xE2\x80\xA6",
                                         "\xB8\xFA\xD7\xD9\xCF\xDF\xC2\xB7\xA1\xAD"};
// 停止跟踪
inline constexpr MenuText kStopTraceText{"Stop trace", "\xCD\xA3\xD6\xB9\xB8\xFA\xD7\xD9"};
// 趋势…
inline constexpr MenuText kTrendText{"Trend\xE2\x80\xA6", "\xC7\xF7\xCA\xC6\xA1\xAD"};

// The text in the panel's language.
inline QString Shown(const MenuText& text, Language language) {
    return language == Language::chinese ? FromGbk(QByteArray(text.chinese))
                                         : QString::fromUtf8(text.english);
}

// One of the texts below that say a file could not be written, filled in.
inline QString FileProblem(const char* text, const QString& path, const QString& reason) {
    return QString::fromLatin1(text).arg(QDir::toNativeSeparators(path), reason);
}

// What the error box says when the picture cannot be saved; %1 is the file,
// %2 the reason. English in either language.
inline constexpr char kPictureFailedText[] = "Cannot save the picture of the panel to %1: %2";

}  // namespace vantiro
