// On Linux the system's default language is its locale (LC_ALL, LC_MESSAGES,
// LANG). Its name is built as Windows forms it for the same language:
// the language's own name, then the country's own name in parentheses. Qt's
// locale data holds those native names.
#include <QLocale>
#include <QStringEncoder>

#include "platform/system_language.h"

namespace vantiro {
namespace {

std::string NameOf(const QLocale& locale) {
    // Windows calls Chinese "中文" whatever its script; the locale data folds
    // the script into the name ("简体中文"), and the country already tells.
    const QString language = locale.language() == QLocale::Chinese
                                 ? QString::fromUtf8("\u4E2D\u6587")  // 中文
                                 : locale.nativeLanguageName();
    const QString name =
        language + QLatin1Char('(') + locale.nativeTerritoryName() + QLatin1Char(')');
    QStringEncoder gbk("GBK");
    return QByteArray(gbk.encode(name)).toStdString();
}

}  // namespace

std::string LanguageName(const std::string& localeName) {
    return NameOf(QLocale(QString::fromStdString(localeName)));
}

std::string SystemLanguageName() {
    return NameOf(QLocale::system());
}

}  // namespace vantiro
