#pragma once

#include <QLabel>
#include <QMouseEvent>
#include <functional>

namespace vantiro {
// A picture control that hands its mouse events to the window's handlers,
// with positions in the control's own coordinates. Qt keeps delivering moves
// and the release to the control a button went down on, which is the
// pointer capture the drag and the keys rely on.
class PictureBox : public QLabel {
public:
    using QLabel::QLabel;

    std::function<void(int x, int y)> onMouseDown;
    std::function<void(int x, int y)> onMouseMove;
    std::function<void()> onMouseUp;

protected:
    void mousePressEvent(QMouseEvent* event) override {
        if (onMouseDown)
            onMouseDown(event->position().toPoint().x(), event->position().toPoint().y());
    }
    void mouseDoubleClickEvent(QMouseEvent* event) override {
        mousePressEvent(event);  // the second press of a double click is a press too
    }
    void mouseMoveEvent(QMouseEvent* event) override {
        if (onMouseMove)
            onMouseMove(event->position().toPoint().x(), event->position().toPoint().y());
    }
    void mouseReleaseEvent(QMouseEvent*) override {
        if (onMouseUp) onMouseUp();
    }
};

}  // namespace vantiro
