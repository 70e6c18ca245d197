#include "platform/AddressHandOver.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// An address is short; anything longer is not one of ours.
constexpr qsizetype maxAddressBytes = 16 * 1024;
constexpr int waitMs = 2000;

// Closes the descriptor it holds unless released.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0) ::close(fd);
    }
    int release() { return std::exchange(fd, -1); }
};

bool toAddress(const QByteArray& path, sockaddr_un& address) {
    address = {};
    address.sun_family = AF_UNIX;
    if (path.isEmpty() || path.size() >= qsizetype(sizeof address.sun_path)) return false;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    return true;
}

const sockaddr* asSocketAddress(const sockaddr_un& address) { return reinterpret_cast<const sockaddr*>(&address); }

int newSocket() { return ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0); }

// Whether the other end of a connected socket runs as this user.
bool peerIsThisUser(int socket) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && size == sizeof peer &&
           peer.uid == ::geteuid();
}

// Whether the socket has one of the events before the deadline (errors and hang-ups count).
bool waitFor(int socket, short events, const QDeadlineTimer& deadline) {
    for (;;) {
        pollfd watched{socket, events, 0};
        const int ready = ::poll(&watched, 1, int(deadline.remainingTime()));
        if (ready >= 0) return ready > 0;
        if (errno != EINTR) return false;
    }
}

bool connectWithin(int socket, const sockaddr_un& address, const QDeadlineTimer& deadline) {
    for (;;) {
        if (::connect(socket, asSocketAddress(address), sizeof address) == 0) return true;
        if (errno == EAGAIN) {
            // The running copy's queue is full; it empties as that copy accepts.
            if (deadline.hasExpired()) return false;
            ::poll(nullptr, 0, int(std::min<qint64>(10, deadline.remainingTime())));
            continue;
        }
        if (errno != EINPROGRESS && errno != EINTR) return false;
        if (!waitFor(socket, POLLOUT, deadline)) return false;
        int error = 0;
        socklen_t size = sizeof error;
        return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0;
    }
}

bool writeWithin(int socket, QByteArrayView data, const QDeadlineTimer& deadline) {
    while (!data.isEmpty()) {
        const ssize_t written = ::send(socket, data.data(), size_t(data.size()), MSG_NOSIGNAL);
        if (written >= 0) {
            data = data.sliced(written);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            if (!waitFor(socket, POLLOUT, deadline)) return false;
        } else if (errno != EINTR) {
            return false;
        }
    }
    return true;
}

void waitForClose(int socket, const QDeadlineTimer& deadline) {
    char scrap[256];
    while (waitFor(socket, POLLIN, deadline)) {
        const ssize_t got = ::recv(socket, scrap, sizeof scrap, 0);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK)) return;
    }
}

}  // namespace

// One later copy's connection: reads up to the first newline, closes, and hands the line on.
class AddressHandOver::Connection : public QObject {
public:
    Connection(int socket, AddressHandOver* owner)
        : QObject(owner), socket_(socket), notifier_(socket, QSocketNotifier::Read) {
        connect(&notifier_, &QSocketNotifier::activated, this, [this, owner] { read(owner); });
    }
    ~Connection() override { close(); }

private:
    void read(AddressHandOver* owner) {
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::recv(socket_, chunk, sizeof chunk, 0);
            if (got > 0) {
                buffer_.append(chunk, got);
                const qsizetype end = buffer_.indexOf('\n', buffer_.size() - got);
                if (end >= 0 && end <= maxAddressBytes) {
                    const QByteArray line = buffer_.left(end);
                    finish();
                    return owner->take(line);
                }
                if (buffer_.size() > maxAddressBytes) return finish();
            } else if (got < 0 && errno == EINTR) {
                continue;
            } else if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                return;
            } else {
                // Gone before a whole line, or broken.
                return finish();
            }
        }
    }
    void finish() {
        close();
        deleteLater();
    }
    void close() {
        if (socket_ < 0) return;
        notifier_.setEnabled(false);
        ::close(socket_);
        socket_ = -1;
    }

    int socket_;
    QSocketNotifier notifier_;
    QByteArray buffer_;
};

AddressHandOver::AddressHandOver(QObject* parent) : QObject(parent) {}

AddressHandOver::~AddressHandOver() {
    if (listener_ < 0) return;
    listenerNotifier_->setEnabled(false);
    ::close(listener_);
    // A copy started since may have put its own socket there.
    struct stat now {};
    if (::lstat(boundPath_.constData(), &now) == 0 && now.st_dev == boundDevice_ && now.st_ino == boundInode_)
        ::unlink(boundPath_.constData());
}

QString AddressHandOver::socketName() {
    // The runtime folder belongs to this user alone, so the socket is theirs too.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (folder.isEmpty()) folder = QDir::tempPath();
    return QDir(folder).filePath(QStringLiteral("quenbar-addresses"));
}

bool AddressHandOver::listen() {
    if (listener_ >= 0) return false;
    const QByteArray path = QFile::encodeName(socketName());
    sockaddr_un address;
    if (!toAddress(path, address)) return false;
    // Bound in a fresh folder only this user can enter, then moved into place: the socket
    // is never open to others, and a stale one is replaced in one step.
    QByteArray folder = path + ".XXXXXX";
    if (!::mkdtemp(folder.data())) return false;
    const QByteArray bound = folder + "/s";
    Descriptor socket{newSocket()};
    const bool placed = socket.fd >= 0 && toAddress(bound, address) &&
                        ::bind(socket.fd, asSocketAddress(address), sizeof address) == 0 &&
                        ::chmod(bound.constData(), S_IRUSR | S_IWUSR) == 0 && ::listen(socket.fd, SOMAXCONN) == 0 &&
                        ::rename(bound.constData(), path.constData()) == 0;
    if (!placed) ::unlink(bound.constData());
    ::rmdir(folder.constData());
    struct stat file {};
    if (!placed || ::lstat(path.constData(), &file) != 0) return false;

    boundPath_ = path;
    boundDevice_ = file.st_dev;
    boundInode_ = file.st_ino;
    listener_ = socket.release();
    listenerNotifier_ = new QSocketNotifier(listener_, QSocketNotifier::Read, this);
    connect(listenerNotifier_, &QSocketNotifier::activated, this, &AddressHandOver::acceptPending);
    return true;
}

void AddressHandOver::acceptPending() {
    for (;;) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        if (!peerIsThisUser(socket)) {
            ::close(socket);
            continue;
        }
        new Connection(socket, this);
    }
}

void AddressHandOver::take(const QByteArray& line) {
    const QString address = QString::fromUtf8(line).trimmed();
    if (isOwnAddress(address)) emit received(QUrl(address, QUrl::StrictMode));
}

bool AddressHandOver::send(const QString& address) {
    sockaddr_un target;
    if (!toAddress(QFile::encodeName(socketName()), target)) return false;
    Descriptor socket{newSocket()};
    // Only a copy run by this user gets the address: a folder shared with others may hold
    // a socket of theirs under the same name.
    if (socket.fd < 0 || !connectWithin(socket.fd, target, QDeadlineTimer(waitMs)) || !peerIsThisUser(socket.fd))
        return false;
    if (!writeWithin(socket.fd, address.toUtf8() + '\n', QDeadlineTimer(waitMs))) return false;
    waitForClose(socket.fd, QDeadlineTimer(waitMs));
    return true;
}

bool AddressHandOver::isOwnAddress(const QString& argument) {
    return argument.startsWith(QLatin1String("quenbar:")) && !argument.contains(u'\n');
}
