#pragma once

#include <array>

#include "link/display.h"
#include "panel/lcd_row.h"

namespace vantiro {
// The link's display: the panel's three rows.
class RowsDisplay : public LcdDisplay {
public:
    std::array<LcdRow*, 3> rows{};  // row 1, row 2, the cursor row over row 2

    void SetRowText(DisplayRow row, const std::string& bytes) override {
        if (LcdRow* label = rows[static_cast<int>(row)])
            label->setText(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    }
};

}  // namespace vantiro
