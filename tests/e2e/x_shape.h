#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

#include <QRegion>
#include <QString>

// The bounding shape of an X window as the X server holds it (the shape
// extension's rectangles, in the window's own pixels); an empty region if
// the window has none or cannot be asked.
inline QRegion XWindowShape(const QString& display, unsigned long window) {
    Display* connection = XOpenDisplay(display.toLatin1().constData());
    if (!connection) return {};
    QRegion shape;
    int count = 0;
    int ordering = 0;
    if (XRectangle* rects =
            XShapeGetRectangles(connection, window, ShapeBounding, &count, &ordering)) {
        for (int i = 0; i < count; ++i)
            shape += QRect(rects[i].x, rects[i].y, rects[i].width, rects[i].height);
        XFree(rects);
    }
    XCloseDisplay(connection);
    return shape;
}
