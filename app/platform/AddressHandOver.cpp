#include "platform/AddressHandOver.h"

#include <QDir>
#include <QLocalSocket>
#include <QStandardPaths>

namespace {

// An address is short; anything longer is not one of ours.
constexpr qint64 maxAddressBytes = 16 * 1024;

}  // namespace

AddressHandOver::AddressHandOver(QObject* parent) : QObject(parent) {
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&server_, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* socket = server_.nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                if (socket->bytesAvailable() > maxAddressBytes) return socket->abort();
                if (!socket->canReadLine()) return;
                const QString line = QString::fromUtf8(socket->readLine()).trimmed();
                socket->disconnectFromServer();
                if (isOwnAddress(line)) emit received(QUrl(line, QUrl::StrictMode));
            });
        }
    });
}

QString AddressHandOver::socketName() {
    // The runtime folder belongs to this user alone, so the socket is theirs too.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("quenbar-addresses"));
}

bool AddressHandOver::listen() {
    QLocalServer::removeServer(socketName());
    return server_.listen(socketName());
}

bool AddressHandOver::send(const QString& address) {
    QLocalSocket socket;
    socket.connectToServer(socketName());
    if (!socket.waitForConnected(2000)) return false;
    socket.write(address.toUtf8() + '\n');
    if (!socket.waitForBytesWritten(2000)) return false;
    socket.waitForDisconnected(2000);
    return true;
}

bool AddressHandOver::isOwnAddress(const QString& argument) {
    return argument.startsWith(QLatin1String("quenbar:")) && !argument.contains(u'\n');
}
