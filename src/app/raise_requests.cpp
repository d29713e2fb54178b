/*
 * Lets a second copy bring the running copy's window forward over a local socket, where connecting
 * is the whole message.
 */
#include "app/raise_requests.h"

#include <QLocalSocket>
#include <QWidget>

namespace vantiro {

RaiseRequests::RaiseRequests(const QString& socketPath, QWidget& window) {
    // On Unix a socket file left by a crashed copy would make listen fail.
    QLocalServer::removeServer(socketPath);
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    server_.listen(socketPath);
    connect(&server_, &QLocalServer::newConnection, this, [this, &window] {
        // Several connections can be waiting behind one signal, so the queue is emptied before the
        // window is raised once.
        while (QLocalSocket* request = server_.nextPendingConnection()) {
            request->disconnectFromServer();
            request->deleteLater();
        }
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
}

void AskToRaise(const QString& socketPath) {
    QLocalSocket request;
    request.connectToServer(socketPath);
    if (request.waitForConnected(1000)) request.disconnectFromServer();
}

}  // namespace vantiro
