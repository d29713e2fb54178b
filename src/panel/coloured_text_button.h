#pragma once

#include <QPushButton>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace vantiro {
// A push button whose text has a colour of its own. A palette of its own
// would do the same, but the style keeps the bevels it draws in the
// application's pixmap cache under the identity of the palette, and each
// button given a palette gets a new one: every dialog made and freed would
// leave its buttons' bevels in the cache, until the cache is full. So the
// style draws the button as it is, text left out, and the text follows in
// its colour.
class ColouredTextButton : public QPushButton {
public:
    ColouredTextButton(const QString& text, const QColor& colour, QWidget* parent)
        : QPushButton(text, parent), textColour(colour) {}

protected:
    void paintEvent(QPaintEvent*) override {
        QStylePainter painter(this);
        QStyleOptionButton option;
        initStyleOption(&option);
        QStyleOptionButton label = option;
        option.text.clear();
        painter.drawControl(QStyle::CE_PushButton, option);
        label.rect = style()->subElementRect(QStyle::SE_PushButtonContents, &label, this);
        label.palette.setColor(QPalette::ButtonText, textColour);
        painter.drawControl(QStyle::CE_PushButtonLabel, label);
    }

private:
    QColor textColour;
};

}  // namespace vantiro
