// "--smoke" as a real copy of the app under a virtual display: with a window
// server the editor, the page title and the window chrome are checked too.

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

class SmokeDisplayTest : public QObject {
    Q_OBJECT
private slots:
    void everyCheckRunsWithAWindowServer() {
        QVERIFY2(qEnvironmentVariableIsSet("DISPLAY"), "run under a virtual display");
        QTemporaryDir home;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("TMPDIR", home.path());
        QProcess app;
        app.setProcessEnvironment(env);
        app.start(QUENBAR_APP_BINARY, {"--smoke"});
        QVERIFY(app.waitForFinished(240000));
        const QByteArray errors = app.readAllStandardError();
        QCOMPARE(app.readAllStandardOutput(),
                 QByteArray("quenbar-core 0.1.0 ok: 4 words, text \"She was *not* amused.\", document ok, 4 stages, "
                            "shell ok, saving ok, chapters ok, editor ok, window chrome ok\n"));
        QVERIFY2(app.exitCode() == 0, errors.constData());
        QCOMPARE(QDir(home.path()).entryList({"quenbar-smoke-*"}, QDir::AllEntries | QDir::System), QStringList());
    }
};

QTEST_MAIN(SmokeDisplayTest)
#include "smoke_display_test.moc"
