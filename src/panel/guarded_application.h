#pragma once

#include <QApplication>
#include <exception>

namespace vantiro {
// The application object. An exception escaping an event or timer handler is
// reported in a message box and the event loop goes on.
class GuardedApplication : public QApplication {
public:
    using QApplication::QApplication;
    bool notify(QObject* receiver, QEvent* event) override;
};

// The standard report: the message, with a full stop added when its last
// character sorts after one, captioned with the application title.
void ReportException(const QString& message);
QString ReportText(const QString& message);

}  // namespace vantiro
