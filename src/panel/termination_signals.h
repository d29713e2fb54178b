#pragma once

#include <QObject>

class QSocketNotifier;

namespace vantiro {
// SIGTERM, SIGINT and SIGHUP as events of the event loop. The handler only
// writes a byte to a pipe (all a handler may safely do); the loop reads it
// and asks for the ordinary close, so a logout or a kill saves as the Close
// button does.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    void onReadable();
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vantiro
