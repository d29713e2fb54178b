#pragma once

#include <QLocalServer>
#include <QString>

class QWidget;

namespace vantiro {
// How a refused copy brings the running copy's window to the front, as
// desktop programs do: a local socket in the user's private runtime
// directory, which no other user can reach. A connection is the whole
// request; nothing is read from it. The window system may still keep the
// window where it is (Wayland gives the focus to no program that asks for
// it unprompted).
class RaiseRequests : public QObject {
public:
    // The running copy, which holds the one-copy guard and so may take the
    // socket's name over from a copy that ended without removing it.
    RaiseRequests(const QString& socketPath, QWidget& window);

private:
    QLocalServer server_;
};

// The refused copy: asks the copy listening at socketPath, waiting a second
// at most for it to take the request.
void AskToRaise(const QString& socketPath);

}  // namespace vantiro
