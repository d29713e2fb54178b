/*
 * Checks LanguageName against a table of locales: the byte string compared below must come back
 * for zh_CN and for none of the other six.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <string>

#include "platform/system_language.h"

using namespace vantiro;

namespace {

struct LanguageCase {
    const char* locale;
    bool chinese;
};

class LanguageChoice : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(LanguageChoice, IsChineseOnlyForChineseChina) {
    const std::string name = LanguageName(GetParam().locale);
    // The name is compared byte for byte. These bytes are not valid UTF-8, so a failure prints the
    // name as hex rather than as text.
    EXPECT_EQ(name == "\xD6\xD0\xCE\xC4(\xD6\xD0\xB9\xFA)", GetParam().chinese)
        << QByteArray::fromStdString(name).toHex().constData();
}

INSTANTIATE_TEST_SUITE_P(Table, LanguageChoice,
                         ::testing::Values(LanguageCase{"zh_CN", true},
                                           LanguageCase{"zh_TW", false},
                                           LanguageCase{"zh_SG", false},
                                           LanguageCase{"zh_HK", false},
                                           LanguageCase{"en_US", false},
                                           LanguageCase{"de_DE", false}, LanguageCase{"C", false}));

}  // namespace
