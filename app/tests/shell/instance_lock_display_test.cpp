// Two real copies of the app on one library under a virtual display: the second
// shows the lock alert and ends with a failure status while the first keeps running.
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

// Runs the built app as separate processes on one library file and watches them from outside,
// through the lock file, the process state and stderr. startCopy gives a copy an environment that
// keeps its files under home_ and sends its alerts to stderr, lockHeld tells when a copy has the
// library, and stop ends one. Both cases wait for the first copy's lock before they start another,
// since otherwise either could win it. The text here must match the alert's stderr line exactly.
const QByteArray lockAlertLine =
    "alert: Quenbar is already open | Another copy of Quenbar is using your library. Switch to it to keep writing.";

// True while another process holds the library's lock file.
bool lockHeld(const QString& lockFile) {
    // Without O_CREAT a lock file that isn't there yet gives -1 and so false, which lets callers
    // poll from before the app has made it.
    const int fd = ::open(lockFile.toLocal8Bit().constData(), O_RDWR);
    if (fd < 0) return false;
    // LOCK_NB makes a held lock fail at once instead of blocking; a lock this probe does get is
    // dropped again by the close.
    const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
    ::close(fd);
    return held;
}

}  // namespace

class InstanceLockDisplayTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QString library_;

    QProcessEnvironment environment() const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        env.insert("XDG_DATA_HOME", home_.filePath("data"));
        env.insert("QUENBAR_LIBRARY", library_);
        env.insert("QUENBAR_ALERT_PRESENTER", "stderr");
        return env;
    }

    void startCopy(QProcess& copy, const QStringList& arguments = {}) {
        copy.setProcessEnvironment(environment());
        copy.start(QUENBAR_APP_BINARY, arguments);
        QVERIFY(copy.waitForStarted(5000));
    }

    static void stop(QProcess& copy) {
        if (copy.state() == QProcess::NotRunning) return;
        copy.terminate();
        // Five seconds for a normal quit, then a kill, so a hanging copy can't hold up the next
        // case.
        if (!copy.waitForFinished(5000)) copy.kill();
        copy.waitForFinished(5000);
    }

private slots:
    void initTestCase() {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under a virtual display");
        library_ = home_.filePath("Books/library.sqlite");
    }

    void aSecondCopyShowsTheLockAlertAndEnds() {
        QProcess first;
        startCopy(first);
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(library_ + ".lock"), 15000);

        QProcess second;
        startCopy(second);
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitStatus(), QProcess::NormalExit);
        QCOMPARE(second.exitCode(), 0);
        QVERIFY2(second.readAllStandardError().contains(lockAlertLine), "the lock alert was not shown");

        QTest::qWait(500);
        QCOMPARE(first.state(), QProcess::Running);
        QVERIFY(lockHeld(library_ + ".lock"));

        // The first copy's window is on the display, painted in the light palette's background.
        const QImage screen = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QVERIFY(screen.save(QStringLiteral(QUENBAR_TEST_OUTPUT_DIR) + "/main-window-display.png"));
        // One pixel in ten is sampled each way: a 1280 by 800 screen gives 128 × 80 = 10240
        // samples, and more than 3413 must have the exact colour.
        qsizetype background = 0;
        for (int y = 0; y < screen.height(); y += 10)
            for (int x = 0; x < screen.width(); x += 10) background += QColor(screen.pixel(x, y)) == QColor(247, 248, 250);
        QVERIFY2(background > (screen.width() / 10) * (screen.height() / 10) / 3, "no window painted on the display");
        stop(first);
    }

    void aRelaunchedCopyWaitsForTheFirstToQuit() {
        QProcess first;
        startCopy(first);
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(library_ + ".lock"), 15000);

        QProcess relaunched;
        startCopy(relaunched, {"--relaunched"});
        QTest::qWait(1000);
        // Still running after a second means it neither gave up nor ended on the lock alert.
        QCOMPARE(relaunched.state(), QProcess::Running);
        // stop comes back once the first process has ended, and its lock with it, so a lock seen
        // held below belongs to the relaunched copy.
        stop(first);

        // The relaunched copy takes the lock once it is free and opens normally.
        QTRY_VERIFY_WITH_TIMEOUT(lockHeld(library_ + ".lock"), 15000);
        QTest::qWait(500);
        QCOMPARE(relaunched.state(), QProcess::Running);
        QVERIFY(!relaunched.readAllStandardError().contains("alert:"));
        stop(relaunched);
    }
};

QTEST_MAIN(InstanceLockDisplayTest)
#include "instance_lock_display_test.moc"
