#pragma once

namespace vantiro {
// The language of the program's own texts and of the instrument's display:
// the panel offers these two.
enum class Language { english, chinese };

}  // namespace vantiro
