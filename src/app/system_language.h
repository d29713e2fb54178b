#pragma once

#include <QByteArray>

// The system's own name for its default language, in the system's 8-bit
// code page (GBK on a Chinese system), e.g. "中文(中国)" or "English (United States)".
QByteArray SystemLanguageName();

class QLocale;
// The same name for a given locale, where the platform builds it from one.
QByteArray LanguageName(const QLocale& locale);

// True exactly when that name is "中文(中国)": Chinese (China), named in Chinese.
bool IsChineseSystem();
