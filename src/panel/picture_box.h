#pragma once

#include <QLabel>
#include <QMouseEvent>
#include <functional>

namespace vantiro {
// A picture control that hands its mouse events on, with positions in the
// control's own coordinates and whatever button was used. Qt keeps
// delivering moves and the release to the control a button went down on,
// which is the pointer capture the drag and the keys rely on.
class PictureBox : public QLabel {
public:
    using QLabel::QLabel;

    std::function<void(QPoint at)> onPressed;
    std::function<void(QPoint to)> onMoved;
    std::function<void()> onReleased;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (onPressed) onPressed(event->position().toPoint());
    }
    // Qt turns the second press of a double click into this event alone; it
    // is a press all the same.
    void mouseDoubleClickEvent(QMouseEvent* event) override { mousePressEvent(event); }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (onMoved) onMoved(event->position().toPoint());
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onReleased) onReleased();
    }
};

}  // namespace vantiro
