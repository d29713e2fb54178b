#pragma once

#include <QByteArray>
#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QWidget>
#include <vector>

#include "session/display_cells.h"

namespace vantiro {
// One row of the instrument's 20-column character display. The text is the
// byte string the link hands over: ASCII, or GBK where a double-byte
// character takes two cells, as on the instrument. Drawing on a fixed grid
// keeps the cursor row's glyph exactly over the character it marks, in
// English and Chinese alike. The background stays transparent, so the
// display panel's grey shows between the letters.
//
// The link hands over every row on every tick, changed or not. A row that
// did not change costs a comparison; of one that did, only the cells that
// differ are drawn again, and each character is laid out once in the row's
// life: a reading that changes twice a second shows the same few digits.
class LcdRow : public QWidget {
public:
    static constexpr int kColumns = 20;

    explicit LcdRow(QWidget* parent = nullptr);

    void setText(QByteArrayView bytes);
    QByteArray text() const { return bytes_; }

    // The display's fixed-pitch font and the width of one cell in it.
    static QFont DisplayFont();
    int cellWidth() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    // A visible character as it is drawn: laid out when first drawn, kept
    // while it stays. Blank cells are not kept: they draw nothing.
    struct Glyph {
        DisplayCell cell;
        QStaticText text;
        QPointF at;  // the top left of the text, centred in its box
        bool laidOut = false;
    };
    // A character laid out in the row's font: the text ready to draw and
    // its advance.
    struct Shape {
        QStaticText text;
        qreal advance;
    };
    void LayOut(Glyph& glyph);
    // The cells are measured in the row's font when first needed, not when
    // the row is made: measuring loads the font database, whose fonts, the
    // Chinese one among them, would otherwise be read before the window
    // first shows. Until then a changed text redraws the whole row.
    bool Measured() const { return cellWidth_ > 0; }
    void MeasureCells() const;
    QRect Box(const DisplayCell& cell) const;

    QByteArray bytes_;
    QHash<QString, Shape> shapes_;
    std::vector<Glyph> glyphs_;  // by column
    mutable int cellWidth_ = 0;
    mutable int lineHeight_ = 0;
};

}  // namespace vantiro
