#pragma once

#include <QObject>
#include <QString>

class QWidget;

namespace vantiro {
class PanelSession;
struct DisplayReading;

// What a screen reader finds on the panel: each key a button named for its
// legend ("7", "Decimal point", "Up / plus", ...) that it can press, and the
// display a text holding the two rows as they read (GBK decoded), whose
// changes it hears of as the session tells them.
void MakePanelAccessible(QWidget* display, const PanelSession& session);

// The display's text as a screen reader reads it: row 1, a line break, row 2.
QString DisplayText(const QWidget* display);

// Tells of each change of the display's text, as the session tells of
// what the display shows; a moved cursor alone is no change of the text.
// A child of the display.
class DisplayAnnouncer : public QObject {
    Q_OBJECT
public:
    DisplayAnnouncer(QWidget* display, const PanelSession& session);

signals:
    void textChanged(const QString& before, const QString& now);

private:
    void Take(const DisplayReading& reading);

    QString shown_;
};

}  // namespace vantiro
