// The start-up bench's way out: with QUENBAR_EXIT_WHEN_MAPPED set, a real copy of
// the app under a virtual display ends by itself once its window is up, with
// status 0 and the library's lock given back.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

class ExitWhenMappedDisplayTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;

private slots:
    void initTestCase() { QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under a virtual display"); }

    void theAppEndsOnceItsWindowIsMapped() {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        env.insert("XDG_DATA_HOME", home_.filePath("data"));
        env.insert("QUENBAR_LIBRARY", home_.filePath("library.sqlite"));
        env.insert("QUENBAR_BACKUPS", home_.filePath("backups"));
        env.insert("QUENBAR_EXIT_WHEN_MAPPED", "1");
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QUENBAR_APP_BINARY, {});
        QVERIFY(app.waitForStarted(5000));
        // A bound against hanging only: without the variable the app would run on.
        QVERIFY(app.waitForFinished(60000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);

        // The library was opened and its lock is free again.
        const QByteArray lockFile = home_.filePath("library.sqlite.lock").toLocal8Bit();
        const int fd = ::open(lockFile.constData(), O_RDWR);
        QVERIFY(fd >= 0);
        const int locked = ::flock(fd, LOCK_EX | LOCK_NB);
        ::close(fd);
        QCOMPARE(locked, 0);
        QVERIFY(QFile::exists(home_.filePath("library.sqlite")));
    }
};

QTEST_GUILESS_MAIN(ExitWhenMappedDisplayTest)
#include "exit_when_mapped_display_test.moc"
