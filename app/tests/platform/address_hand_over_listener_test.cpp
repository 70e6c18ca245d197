// The running copy takes one address per connection from later copies; whatever else a
// peer sends, or fails to send, neither blocks it nor stops the next address.

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <chrono>
#include <cstring>
#include <future>
#include <optional>

#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/AddressHandOver.h"

namespace {

// The structure starts zeroed, so the copied path ends in a null byte as long as it is shorter
// than sun_path, which is 108 bytes on Linux. Callers have to keep to that, since the length is
// not checked here.
sockaddr_un addressOf(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray bytes = QFile::encodeName(path);
    std::memcpy(address.sun_path, bytes.constData(), size_t(bytes.size()));
    return address;
}

// A peer that writes what the test tells it, not what a copy of the app would.
class RawPeer {
public:
    explicit RawPeer(const QString& path) : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
        const sockaddr_un address = addressOf(path);
        // For a Unix stream socket, connect succeeds once the connection is in the listener's
        // queue, before it is accepted. That lets the peer connect from the thread whose event
        // loop also serves the listener.
        connected_ = ::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    ~RawPeer() { hangUp(); }
    bool connected() const { return connected_; }
    bool write(const QByteArray& bytes) const {
        // MSG_NOSIGNAL turns a write to a closed connection into an error; without it SIGPIPE
        // would end the whole test program. A partial write counts as a failure too.
        return ::send(fd_, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL) == bytes.size();
    }
    // Bytes written that the listener has not read yet.
    int unread() const {
        // If the ioctl fails the value stays -1, which can never pass for the 0 that the test
        // waits for.
        int queued = -1;
        ::ioctl(fd_, SIOCOUTQ, &queued);
        return queued;
    }
    // Looks without waiting. A result of 0 is an orderly end, EAGAIN means open but silent, and
    // other errors count as closed: a listener that closes with bytes still unread can show up as
    // ECONNRESET.
    bool closedByListener() const {
        char byte;
        const ssize_t got = ::recv(fd_, &byte, 1, MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }
    // Setting the descriptor to -1 makes a second call harmless, so the destructor cannot close a
    // number that has since been given to another file.
    void hangUp() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
    bool connected_ = false;
};

// Sends as a later copy does, from a thread of its own: the listener runs on this one.
std::future<bool> sendLater(const QString& address) {
    // The address is captured by copy because the thread may outlive the caller's string. The
    // future waits for the thread when it is destroyed, so it must not be dropped while the send
    // still needs this thread's event loop.
    return std::async(std::launch::async, [address] { return AddressHandOver::send(address); });
}

// Polls without blocking, so QTRY_VERIFY can run the event loop between looks. Calling get()
// straight away would stop the listener that the sender is waiting for.
bool isReady(const std::future<bool>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

class AddressHandOverListenerTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void takesOneWholeOwnLinePerConnection_data();
    void takesOneWholeOwnLinePerConnection();
    void replacesStaleSocketWithOneOnlyThisUserReaches();
    void sendFailsWhenNoCopyTakesIt_data();
    void sendFailsWhenNoCopyTakesIt();
    void tooLongPathFailsCleanly();

private:
    // Has to match the name that AddressHandOver uses inside XDG_RUNTIME_DIR.
    QString socketPath() const { return folder_->filePath("quenbar-addresses"); }
    // Optional so that init() can replace it: emplace() removes the previous folder and makes an
    // empty one for the next test.
    std::optional<QTemporaryDir> folder_;
};

void AddressHandOverListenerTest::init() {
    folder_.emplace();
    QVERIFY(folder_->isValid());
    // Listener and sender both find the socket through this variable, so it is set before each
    // test, which also undoes the change made by tooLongPathFailsCleanly().
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(folder_->path()));
}

void AddressHandOverListenerTest::takesOneWholeOwnLinePerConnection_data() {
    QTest::addColumn<QByteArrayList>("chunks");
    QTest::addColumn<bool>("hangsUp");
    QTest::addColumn<QStringList>("expected");
    // Says whether the listener ends the connection while the peer still holds it open; it is not
    // looked at in rows where the peer hangs up.
    QTest::addColumn<bool>("listenerCloses");

    const QStringList none;
    // The chunks are joined with nothing between them, and only the newline in the second
    // completes the address.
    QTest::newRow("line in two writes") << QByteArrayList{"quenbar://open", "router/callback?state=a\n"} << false
                                        << QStringList{"quenbar://openrouter/callback?state=a"} << true;
    QTest::newRow("spaces trimmed") << QByteArrayList{" \tquenbar://a \r\n"} << false << QStringList{"quenbar://a"}
                                    << true;
    QTest::newRow("first line only") << QByteArrayList{"quenbar://first\nquenbar://second\n"} << false
                                     << QStringList{"quenbar://first"} << true;
    QTest::newRow("foreign scheme") << QByteArrayList{"https://example.invalid/callback\n"} << false << none << true;
    // 10 + 20480 bytes with no newline: the listener must give up on the length alone and not go
    // on collecting.
    QTest::newRow("over-long line") << QByteArrayList{"quenbar://" + QByteArray(20 * 1024, 'x')} << false << none
                                    << true;
    // 10 + 17408 bytes and then a newline: a complete line is refused as well when it is too long.
    QTest::newRow("over-long before newline") << QByteArrayList{"quenbar://" + QByteArray(17 * 1024, 'x') + "\n"}
                                              << false << none << true;
    QTest::newRow("says nothing") << QByteArrayList{} << false << none << false;
    // Without a newline it is not yet an address, so nothing is reported and the connection stays
    // open.
    QTest::newRow("partial line, waits") << QByteArrayList{"quenbar://half"} << false << none << false;
    QTest::newRow("partial line, gone") << QByteArrayList{"quenbar://half"} << true << none << false;
    QTest::newRow("gone at once") << QByteArrayList{} << true << none << false;
}

void AddressHandOverListenerTest::takesOneWholeOwnLinePerConnection() {
    QFETCH(QByteArrayList, chunks);
    QFETCH(bool, hangsUp);
    QFETCH(QStringList, expected);
    QFETCH(bool, listenerCloses);

    AddressHandOver handOver;
    QStringList received;
    connect(&handOver, &AddressHandOver::received, this, [&](const QUrl& address) { received << address.toString(); });
    QVERIFY(handOver.listen());

    RawPeer peer(socketPath());
    QVERIFY(peer.connected());
    for (const QByteArray& chunk : chunks) {
        QVERIFY(peer.write(chunk));
        // The listener has had this chunk before the next comes.
        QTRY_COMPARE(peer.unread(), 0);
    }
    if (hangsUp) peer.hangUp();

    // Sent while the first peer is still connected, unless it hung up, to show that a silent or
    // half-finished peer does not hold up the next one.
    std::future<bool> next = sendLater("quenbar://next");
    QTRY_VERIFY(isReady(next));
    QVERIFY(next.get());
    // Compares the whole list, so an address that should have been refused, a second line or a
    // wrong order would all fail here.
    QTRY_COMPARE(received, expected + QStringList{"quenbar://next"});
    // After hangUp() the descriptor is -1, and recv on it fails with an error that
    // closedByListener() would take for a close.
    if (hangsUp) return;
    // The close may need another turn of the event loop, so it is waited for. The opposite is
    // checked once, after the next address has been through.
    if (listenerCloses)
        QTRY_VERIFY(peer.closedByListener());
    else
        QVERIFY(!peer.closedByListener());
}

void AddressHandOverListenerTest::replacesStaleSocketWithOneOnlyThisUserReaches() {
    // A copy that ended without cleaning up left its socket file.
    const int stale = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_un address = addressOf(socketPath());
    // bind creates the socket file and closing the descriptor does not remove it. Nobody listens
    // behind it, so a connect is refused while the name stays taken.
    QCOMPARE(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ::close(stale);

    {
        // The inner block ends the listener's life before the checks that follow it.
        AddressHandOver handOver;
        QStringList received;
        connect(&handOver, &AddressHandOver::received, this,
                [&](const QUrl& address) { received << address.toString(); });
        QVERIFY(handOver.listen());
        struct stat file {};
        // lstat describes the entry itself and would not follow a symbolic link to something else.
        QCOMPARE(::lstat(QFile::encodeName(socketPath()).constData(), &file), 0);
        QVERIFY(S_ISSOCK(file.st_mode));
        // The mask drops the file type bits. On Linux, connecting needs write permission on the
        // socket file, so 0600 keeps other ordinary users out.
        QCOMPARE(file.st_mode & 0777, mode_t(0600));
        QCOMPARE(file.st_uid, ::geteuid());
        // Nothing but the socket is left in the folder.
        QCOMPARE(QDir(folder_->path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System),
                 QStringList{"quenbar-addresses"});

        std::future<bool> sent = sendLater("quenbar://after-stale");
        QTRY_VERIFY(isReady(sent));
        QVERIFY(sent.get());
        QTRY_COMPARE(received, QStringList{"quenbar://after-stale"});
    }
    // The copy that ends takes its socket along.
    QVERIFY(!QFileInfo::exists(socketPath()));
    QVERIFY(!AddressHandOver::send("quenbar://too-late"));
}

// The two rows fail differently: with no file there is nothing to connect to, while a stale file
// exists but refuses the connection.
void AddressHandOverListenerTest::sendFailsWhenNoCopyTakesIt_data() {
    QTest::addColumn<bool>("staleSocket");
    QTest::newRow("no socket") << false;
    QTest::newRow("stale socket") << true;
}

void AddressHandOverListenerTest::sendFailsWhenNoCopyTakesIt() {
    QFETCH(bool, staleSocket);
    if (staleSocket) {
        const int stale = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const sockaddr_un address = addressOf(socketPath());
        QCOMPARE(::bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ::close(stale);
    }
    // Can be called on this thread, as there is no listener here that would need its event loop.
    QVERIFY(!AddressHandOver::send("quenbar://nobody"));
}

void AddressHandOverListenerTest::tooLongPathFailsCleanly() {
    // The folder name alone has 120 characters, more than the 108 bytes of sun_path, yet it is
    // still a valid file name.
    const QString deep = folder_->filePath(QString(120, 'd'));
    QVERIFY(QDir().mkpath(deep));
    // Gives the folder to its owner alone, as a runtime folder normally is, so that the length is
    // what is being tested and not the permissions.
    QVERIFY(QFile::setPermissions(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(deep));

    AddressHandOver handOver;
    QVERIFY(!handOver.listen());
    QVERIFY(!AddressHandOver::send("quenbar://too-deep"));
    // The refusal must also leave nothing behind in the folder.
    QCOMPARE(QDir(deep).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System), QStringList{});
}

QTEST_MAIN(AddressHandOverListenerTest)
#include "address_hand_over_listener_test.moc"
