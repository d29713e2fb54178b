#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/system_language.h"

using namespace vantiro;

namespace {

// The name comes whole from the system and fits the 64-character buffer; a
// system whose default language is not Chinese (China) never counts as
// Chinese. (Wine names its languages in English whatever the locale, so
// there the test can never count as Chinese.)
TEST(SystemLanguage, OnlyAChineseChinaSystemCanCountAsChinese) {
    const std::string name = SystemLanguageName();
    EXPECT_FALSE(name.empty());
    EXPECT_LT(name.size(), 64u);
    if (GetSystemDefaultLangID() != MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED)) {
        EXPECT_FALSE(IsChineseSystem()) << name;
    }
}

}  // namespace
