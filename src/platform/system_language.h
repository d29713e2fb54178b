#pragma once

#include <string>

namespace vantiro {
// The system's own name for its default language, in the system's 8-bit
// code page (GBK on a Chinese system), e.g. "中文(中国)" or "English (United States)".
std::string SystemLanguageName();

// True exactly when that name is "中文(中国)": Chinese (China), named in Chinese.
bool IsChineseSystem();

#ifndef _WIN32
// The same name for a locale given by its POSIX name ("zh_CN", "en_US").
std::string LanguageName(const std::string& localeName);
#endif

}  // namespace vantiro
