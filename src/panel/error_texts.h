#pragma once

namespace vantiro {
// The program's own message boxes: caption and texts, as the user sees them.
inline constexpr char kErrorCaption[] = "Vantiro Error";

// SaveConfig could not write the configuration file.
inline constexpr char kSaveFailedText[] = "Open file failed, can not save this data.        ";

// What a second copy says before it ends.
inline constexpr char kRunningEnglish[] = "\"Vantiro\" has been running...    ";
// "Vantiro" 已经运行，不能重复运行......, in GBK
inline constexpr char kRunningChinese[] =
    "\"Vantiro\" "
    "\xD2\xD1\xBE\xAD\xD4\xCB\xD0\xD0\xA3\xAC\xB2\xBB\xC4\xDC\xD6\xD8\xB8\xB4\xD4\xCB\xD0\xD0"
    "......    ";

}  // namespace vantiro
