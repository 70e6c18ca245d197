// A real copy of the app under a virtual display, on a library that refuses every
// chapter save: closing the window with unsaved text asks first; "Cancel" keeps the
// app and the text, "Close Anyway" quits without it; a terminate signal
// writes the text just typed and ends without asking.
#include <QProcess>
#include <QtTest>

#include <quenbar/bindings.h>

#include "support/app_home.h"
#include "support/sql_shell.h"
#include "support/x11_desktop.h"

namespace {

const char* const quitTitle = "Your latest changes couldn't be saved";
const QString refuseSaves =
    "CREATE TRIGGER refuse_saves BEFORE UPDATE OF content_html ON chapter BEGIN SELECT RAISE(ABORT, 'disk full'); END;";

}  // namespace

class QuitDisplayTest : public QObject {
    Q_OBJECT

    AppHome home_;
    Desktop display_;

    // Types into the open chapter of a library that refuses the save, and answers
    // the app's own alert about it; the main window is returned.
    void typeUnsavable(QProcess& app, const QString& text, Window& main) {
        QTRY_VERIFY_WITH_TIMEOUT((main = display_.find(app.processId(), "Quenbar")) != 0, 15000);
        QTest::qWait(500);
        QVERIFY(!runSql(home_.library, refuseSaves).startsWith("failed"));
        // The editor lies right of the chapter list, below the title.
        display_.click(main, 745, 420);
        display_.type(main, text);
        Window saveAlert = 0;
        QTRY_VERIFY_WITH_TIMEOUT((saveAlert = display_.find(app.processId(), "Quenbar", main)) != 0, 15000);
        display_.keys(saveAlert, {"Return"});
        QTRY_VERIFY_WITH_TIMEOUT(!display_.find(app.processId(), "Quenbar", main), 5000);
    }

    QString storedText() { return runSql(home_.library, "SELECT group_concat(content_html, '') FROM chapter;"); }

private slots:
    void initTestCase() {
        QVERIFY2(display_.open(), "run under a virtual display");
        QVERIFY(home_.makeFolders());
        // A book of one chapter, opened again at start.
        home_.reopenAtStart(quenbar::bindings::BookLibrary(home_.library.toStdString())
                                .booksCreate(quenbar::NewBook{"The Lighthouse", "en"})
                                .id);
    }

    void cleanup() { runSql(home_.library, "DROP TRIGGER IF EXISTS refuse_saves;"); }

    void cancelKeepsTheAppAndTheText() {
        QProcess app;
        QVERIFY(home_.start(app));
        Window main = 0;
        typeUnsavable(app, "lost at sea", main);
        if (QTest::currentTestFailed()) return;

        display_.close(main);
        Window asked = 0;
        QTRY_VERIFY_WITH_TIMEOUT((asked = display_.find(app.processId(), quitTitle)) != 0, 10000);
        QTest::qWait(300);
        const QImage shot = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
        QVERIFY(shot.save(QStringLiteral(QUENBAR_TEST_OUTPUT_DIR) + "/quit-alert-display.png"));
        // Return answers the default button, "Cancel".
        display_.keys(asked, {"Return"});
        QTRY_VERIFY_WITH_TIMEOUT(!display_.find(app.processId(), quitTitle), 5000);
        QTest::qWait(500);
        QCOMPARE(app.state(), QProcess::Running);
        QVERIFY(display_.find(app.processId(), "Quenbar"));
        QVERIFY(!storedText().contains("lost at sea"));

        // Once the library takes saves again, closing writes the text and quits.
        QVERIFY(!runSql(home_.library, "DROP TRIGGER refuse_saves;").startsWith("failed"));
        display_.close(main);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(storedText().contains("lost at sea"));
    }

    void closeAnywayQuitsWithoutTheText() {
        QProcess app;
        QVERIFY(home_.start(app));
        Window main = 0;
        typeUnsavable(app, "gone with the tide", main);
        if (QTest::currentTestFailed()) return;
        display_.close(main);
        Window asked = 0;
        QTRY_VERIFY_WITH_TIMEOUT((asked = display_.find(app.processId(), quitTitle)) != 0, 10000);
        // From "Cancel" the one other button is a Tab away.
        display_.keys(asked, {"Tab", "space"});
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(!storedText().contains("gone with the tide"));
    }

    void aTerminateSignalWritesTheTextWithoutAsking() {
        QProcess app;
        QVERIFY(home_.start(app));
        Window main = 0;
        QTRY_VERIFY_WITH_TIMEOUT((main = display_.find(app.processId(), "Quenbar")) != 0, 15000);
        QTest::qWait(500);
        display_.click(main, 745, 420);
        display_.type(main, "salt and rope");
        // Well inside the save's pause after typing.
        QTest::qWait(200);
        app.terminate();
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(storedText().contains("salt and rope"));
    }
};

QTEST_MAIN(QuitDisplayTest)
#include "quit_display_test.moc"
