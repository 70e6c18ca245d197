// A real copy of the app under a virtual display, on a library that refuses every
// chapter save: closing the window with unsaved text asks first; "Cancel" keeps the
// app and the text, "Quit Anyway" quits without it.
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <quenbar/bindings.h>

#include "support/sql_shell.h"

namespace {

const char* const quitTitle = "Your latest changes couldn't be saved";
const QString refuseSaves =
    "CREATE TRIGGER refuse_saves BEFORE UPDATE OF content_html ON chapter BEGIN SELECT RAISE(ABORT, 'disk full'); END;";

// The desktop as a window manager and keyboard see it: the viewable top-level
// windows of one process by title, closing them, clicks and keys.
class Desktop {
public:
    Desktop() : display_(XOpenDisplay(nullptr)) {}
    ~Desktop() {
        if (display_) XCloseDisplay(display_);
    }
    bool open() const { return display_; }

    Window find(qint64 pid, const QString& title, Window other = 0) {
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            const Window window = children[i];
            XWindowAttributes attributes;
            if (window == other || !XGetWindowAttributes(display_, window, &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &data) != Success || !data)
                continue;
            const bool ours = items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid);
            XFree(data);
            char* name = nullptr;
            if (ours && XFetchName(display_, window, &name) && name) {
                if (QString::fromUtf8(name) == title) found = window;
                XFree(name);
            }
        }
        if (children) XFree(children);
        return found;
    }

    // What a window manager sends when the writer closes the window.
    void close(Window window) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display_, window, False, NoEventMask, &event);
        XFlush(display_);
    }

    void click(Window window, int x, int y) {
        focus(window);
        for (int type : {ButtonPress, ButtonRelease}) {
            XEvent event{};
            event.xbutton.type = type;
            event.xbutton.window = window;
            event.xbutton.root = DefaultRootWindow(display_);
            event.xbutton.x = x;
            event.xbutton.y = y;
            event.xbutton.button = Button1;
            event.xbutton.state = type == ButtonRelease ? Button1Mask : 0;
            event.xbutton.same_screen = True;
            event.xbutton.time = CurrentTime;
            XSendEvent(display_, window, True, type == ButtonPress ? ButtonPressMask : ButtonReleaseMask, &event);
        }
        XFlush(display_);
    }

    // Keys by their X names: "a", "space", "Return", "Tab".
    void keys(Window window, const QStringList& names) {
        focus(window);
        for (const QString& name : names) {
            const KeyCode code = XKeysymToKeycode(display_, XStringToKeysym(name.toLatin1().constData()));
            for (int type : {KeyPress, KeyRelease}) {
                XEvent event{};
                event.xkey.type = type;
                event.xkey.window = window;
                event.xkey.root = DefaultRootWindow(display_);
                event.xkey.keycode = code;
                event.xkey.same_screen = True;
                event.xkey.time = CurrentTime;
                XSendEvent(display_, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &event);
            }
            XFlush(display_);
            QTest::qWait(20);
        }
    }

    void type(Window window, const QString& text) {
        QStringList names;
        for (QChar c : text) names << (c == ' ' ? QStringLiteral("space") : QString(c));
        keys(window, names);
    }

private:
    void focus(Window window) {
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XFlush(display_);
        QTest::qWait(100);
    }

    ::Display* display_;
};

}  // namespace

class QuitDisplayTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QString library_;
    Desktop display_;

    void startApp(QProcess& app) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home_.path());
        env.insert("XDG_CONFIG_HOME", home_.filePath("config"));
        env.insert("XDG_DATA_HOME", home_.filePath("data"));
        env.insert("QUENBAR_LIBRARY", library_);
        env.remove("QUENBAR_ALERT_PRESENTER");
        app.setProcessEnvironment(env);
        app.start(QUENBAR_APP_BINARY, {});
        QVERIFY(app.waitForStarted(5000));
    }

    // Types into the open chapter of a library that refuses the save, and answers
    // the app's own alert about it; the main window is returned.
    void typeUnsavable(QProcess& app, const QString& text, Window& main) {
        QTRY_VERIFY_WITH_TIMEOUT((main = display_.find(app.processId(), "Quenbar")) != 0, 15000);
        QTest::qWait(500);
        QVERIFY(!runSql(library_, refuseSaves).startsWith("failed"));
        // The editor lies right of the chapter list, below the title.
        display_.click(main, 745, 420);
        display_.type(main, text);
        Window saveAlert = 0;
        QTRY_VERIFY_WITH_TIMEOUT((saveAlert = display_.find(app.processId(), "Quenbar", main)) != 0, 15000);
        display_.keys(saveAlert, {"Return"});
        QTRY_VERIFY_WITH_TIMEOUT(!display_.find(app.processId(), "Quenbar", main), 5000);
    }

    QString storedText() { return runSql(library_, "SELECT group_concat(content_html, '') FROM chapter;"); }

private slots:
    void initTestCase() {
        QVERIFY2(display_.open(), "run under a virtual display");
        library_ = home_.filePath("Books/library.sqlite");
        QVERIFY(QDir().mkpath(home_.filePath("Books")));
        QVERIFY(QDir().mkpath(home_.filePath("config/Quenbar")));
        // A book of one chapter, opened again at start.
        const std::string id = quenbar::bindings::BookLibrary(library_.toStdString())
                                   .booksCreate(quenbar::NewBook{"The Lighthouse", "en"})
                                   .id;
        QSettings prefs(home_.filePath("config/Quenbar/preferences.ini"), QSettings::IniFormat);
        prefs.setValue("openBookID", QString::fromStdString(id));
    }

    void cleanup() { runSql(library_, "DROP TRIGGER IF EXISTS refuse_saves;"); }

    void cancelKeepsTheAppAndTheText() {
        QProcess app;
        startApp(app);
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
        QVERIFY(!runSql(library_, "DROP TRIGGER refuse_saves;").startsWith("failed"));
        display_.close(main);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QVERIFY(storedText().contains("lost at sea"));
    }

    void quitAnywayQuitsWithoutTheText() {
        QProcess app;
        startApp(app);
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
};

QTEST_MAIN(QuitDisplayTest)
#include "quit_display_test.moc"
