/*
 * Asks Windows to name its default language, cut to 63 bytes.
 */
#include <windows.h>

#include "platform/system_language.h"

namespace vantiro {
std::string SystemLanguageName() {
    char name[64] = {};
    VerLanguageNameA(GetSystemDefaultLangID(), name, sizeof name);
    return name;
}

}  // namespace vantiro
