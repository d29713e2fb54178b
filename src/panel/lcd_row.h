#pragma once

#include <QByteArray>
#include <QFont>
#include <QWidget>

namespace vantiro {
// One row of the instrument's 20-column character display. The text is the
// byte string the link hands over: ASCII, or GBK where a double-byte
// character takes two cells, as on the instrument. Drawing on a fixed grid
// keeps the cursor row's glyph exactly over the character it marks, in
// English and Chinese alike. The background stays transparent, so the
// display panel's grey shows between the letters.
class LcdRow : public QWidget {
public:
    static constexpr int kColumns = 20;

    explicit LcdRow(QWidget* parent = nullptr);

    void setText(const QByteArray& bytes);
    QByteArray text() const { return bytes_; }

    // The display's fixed-pitch font and the width of one cell in it.
    static QFont DisplayFont();
    int cellWidth() const { return cellWidth_; }

    // One drawn character: its text and the cells it takes.
    struct Cell {
        QString glyph;
        int column;
        int width;  // 1 or 2 cells
    };
    static std::vector<Cell> Layout(const QByteArray& bytes);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QByteArray bytes_;
    std::vector<Cell> cells_;
    int cellWidth_;
};

}  // namespace vantiro
