#pragma once

#include <cstdint>
#include <string>

namespace vantiro {
// The instrument's display has two rows of 20 columns. A cursor column past
// the last one, taken unsigned so every negative value counts too, means
// there is no cursor.
inline constexpr int kRowWidth = 20;
inline constexpr uint32_t kNoCursor = 20;

// The panel's three text rows. Texts are byte strings: the instrument's rows
// as received, the program's own texts in GBK.
enum class DisplayRow { Row1, Row2, CursorRow };  // the cursor row lies over row 2

class LcdDisplay {
public:
    virtual ~LcdDisplay() = default;
    virtual void SetRowText(DisplayRow row, const std::string& bytes) = 0;
};

}  // namespace vantiro
