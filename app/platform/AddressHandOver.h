#pragma once
// Addresses of the app's own scheme ("quenbar:") that the desktop opens start a second
// copy of the app; that copy hands the address to the running one over a local socket
// only this user can reach, and ends.

#include <QObject>
#include <QUrl>

class QSocketNotifier;

class AddressHandOver : public QObject {
    Q_OBJECT
public:
    explicit AddressHandOver(QObject* parent = nullptr);
    ~AddressHandOver() override;

    // Starts taking addresses from later copies.
    bool listen();
    // Sends the address to the running copy; false when none takes it.
    static bool send(const QString& address);
    // Whether an argument is an address of the app's own scheme.
    static bool isOwnAddress(const QString& argument);

signals:
    void received(const QUrl& address);

private:
    class Connection;
    static QString socketName();
    void acceptPending();
    void take(const QByteArray& line);

    int listener_ = -1;
    QSocketNotifier* listenerNotifier_ = nullptr;
    // The socket file as bound, so that closing removes it only while it is still ours.
    QByteArray boundPath_;
    quint64 boundDevice_ = 0;
    quint64 boundInode_ = 0;
};
