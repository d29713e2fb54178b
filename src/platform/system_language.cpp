/*
 * Compares the name with escaped GBK bytes, whatever this source's encoding.
 */
#include "platform/system_language.h"

namespace vantiro {
bool IsChineseSystem() {
    return SystemLanguageName() == "\xD6\xD0\xCE\xC4(\xD6\xD0\xB9\xFA)";  // 中文(中国)
}

}  // namespace vantiro
