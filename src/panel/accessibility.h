#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

class QTimer;
class QWidget;

namespace vantiro {
// What a screen reader finds on the panel: each key a button named for its
// legend ("7", "Decimal point", "Up / plus", ...) that it can press, and the
// display a text holding the two rows as they read (GBK decoded), whose
// changes it hears of at the tick that brings them.
void MakePanelAccessible(QWidget* display, const QTimer* tick);

// The display's text as a screen reader reads it: row 1, a line break, row 2.
QString DisplayText(const QWidget* display);

// Tells of each change of the display's text at the tick that brings it;
// the rows are written at every tick, mostly with what they held. A child
// of the display.
class DisplayAnnouncer : public QObject {
    Q_OBJECT
public:
    DisplayAnnouncer(QWidget* display, const QTimer* tick);

signals:
    void textChanged(const QString& before, const QString& now);

private:
    QByteArray bytes_[2];
    QString shown_;
};

}  // namespace vantiro
