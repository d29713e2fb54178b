/*
 * Compares the system's language name with one fixed GBK byte string.
 */
#include "app/system_language.h"

bool IsChineseSystem() {
    static const QByteArray kChineseChina("\xD6\xD0\xCE\xC4(\xD6\xD0\xB9\xFA)");  // 中文(中国)
    return SystemLanguageName() == kChineseChina;
}
