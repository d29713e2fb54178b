/*
 * Asks Windows for its default language's name; a failed lookup gives "".
 */
#include <windows.h>

#include "app/system_language.h"

QByteArray SystemLanguageName() {
    char name[64] = {};
    VerLanguageNameA(GetSystemDefaultLangID(), name, sizeof name);
    return QByteArray(name);
}
