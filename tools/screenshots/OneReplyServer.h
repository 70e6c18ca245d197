#pragma once
// A model server played by a socket on 127.0.0.1: every request gets the same JSON body.

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>

class OneReplyServer : public QTcpServer {
public:
    explicit OneReplyServer(QByteArray body) : body_(std::move(body)) {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = nextPendingConnection()) {
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket] {
                    socket->readAll();
                    socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
                                  QByteArray::number(body_.size()) + "\r\n\r\n" + body_);
                    socket->disconnectFromHost();
                });
            }
        });
        listen(QHostAddress::LocalHost);
    }

    // The body of an Ollama chat reply whose model gives `answer`.
    static QByteArray chatReply(const QString& answer) {
        return QJsonDocument(QJsonObject{{"message", QJsonObject{{"content", answer}}}}).toJson(QJsonDocument::Compact);
    }

private:
    QByteArray body_;
};
