#include <windows.h>

#include "platform/system_language.h"

std::string SystemLanguageName() {
    char name[64] = {};
    VerLanguageNameA(GetSystemDefaultLangID(), name, sizeof name);
    return name;
}
