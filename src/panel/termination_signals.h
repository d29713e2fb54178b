#pragma once

#include <QObject>

class QSocketNotifier;

namespace vantiro {
// SIGTERM, SIGINT and SIGHUP as events of the event loop. The handler only
// writes a byte to a pipe (all a handler may safely do); the loop reads it
// and asks for the ordinary close, so a logout or a kill saves as the Close
// button does. A logout or a service manager waits for the end, so it comes
// within kGraceSeconds whatever holds the loop: a second signal, or the
// grace's end, ends the process at once with status 1, saying so on
// standard error (the settings file is then left as it was: a save is
// never half done).
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    static constexpr unsigned kGraceSeconds = 5;

    explicit TerminationSignals(QObject* parent = nullptr);
    ~TerminationSignals() override;

signals:
    void terminationRequested();

private:
    void onReadable();
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace vantiro
