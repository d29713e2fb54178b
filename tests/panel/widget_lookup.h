#pragma once

#include <QColor>
#include <QImage>
#include <QObject>
#include <QString>
#include <QWidget>
#include <cstdio>
#include <cstdlib>

namespace vantiro {

// A control by the object name that says what it is. A missing one is a
// broken window, not a failed expectation: the test stops there, loudly
// (an exception would end in the application's modal report and hang).
template <class T>
T* Find(const QObject* parent, const QString& name) {
    T* child = parent->findChild<T*>(name);
    if (!child) {
        std::fprintf(stderr, "no %s named \"%s\"\n", T::staticMetaObject.className(),
                     qPrintable(name));
        std::abort();
    }
    return child;
}

// Whether the widget, as it draws itself, shows the colour somewhere: a
// palette colour that a style ignores never reaches the screen.
inline bool DrawsColour(QWidget* widget, const QColor& colour, int tolerance = 24) {
    const QImage image = widget->grab().toImage();
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor shown = image.pixelColor(x, y);
            if (std::abs(shown.red() - colour.red()) <= tolerance &&
                std::abs(shown.green() - colour.green()) <= tolerance &&
                std::abs(shown.blue() - colour.blue()) <= tolerance)
                return true;
        }
    return false;
}

}  // namespace vantiro
