// A real copy of the app under a virtual display, open on the outline board of a
// book with one scene card: a title typed into the card and the window closed
// before the field's own pause runs out is stored all the same.
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <quenbar/bindings.h>

#include "support/sql_shell.h"

namespace {

// The desktop as a window manager and keyboard see it: the main window of one
// process, closing it, clicks and keys.
class Desktop {
public:
    Desktop() : display_(XOpenDisplay(nullptr)) {}
    ~Desktop() {
        if (display_) XCloseDisplay(display_);
    }
    bool open() const { return display_; }

    Window find(qint64 pid, const QString& title) {
        const Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", False);
        Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count);
        Window found = 0;
        for (unsigned i = 0; i < count && !found; ++i) {
            const Window window = children[i];
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable) continue;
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

    // Keys by their X names: "a", "space", "End", "BackSpace".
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

    // Lower-case letters and spaces only: no shift is held.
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

class PlanFieldQuitDisplayTest : public QObject {
    Q_OBJECT

    QTemporaryDir home_;
    QString library_;
    std::string oldTitle_;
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

    QString storedTitle() { return runSql(library_, "SELECT group_concat(title, '|') FROM outline_card;"); }

private slots:
    void initTestCase() {
        QVERIFY2(display_.open(), "run under a virtual display");
        library_ = home_.filePath("Books/library.sqlite");
        QVERIFY(QDir().mkpath(home_.filePath("Books")));
        QVERIFY(QDir().mkpath(home_.filePath("config/Quenbar")));
        // A book left on the plan stage, whose first screen is the outline board, with one scene card.
        quenbar::bindings::BookLibrary library(library_.toStdString());
        const std::string id = library.booksCreate(quenbar::NewBook{"The Lighthouse", "en"}).id;
        library.librarySetStage(id, quenbar::Stage::plan);
        oldTitle_ = library.outlineAddCard(id).title;
        QVERIFY(!oldTitle_.empty());
        QSettings prefs(home_.filePath("config/Quenbar/preferences.ini"), QSettings::IniFormat);
        prefs.setValue("openBookID", QString::fromStdString(id));
    }

    void aTitleTypedJustBeforeClosingIsStored() {
        QProcess app;
        startApp(app);
        Window main = 0;
        QTRY_VERIFY_WITH_TIMEOUT((main = display_.find(app.processId(), "Quenbar")) != 0, 15000);
        QTest::qWait(1000);
        QCOMPARE(storedTitle(), QString::fromStdString(oldTitle_));

        // The card's title field heads the first card on the board.
        display_.click(main, 300, 289);
        QStringList erase{"End"};
        for (size_t i = 0; i < oldTitle_.size(); ++i) erase << "BackSpace";
        display_.keys(main, erase);
        display_.type(main, "the keeper wakes");

        // Well inside the field's pause: only the quit can store the title now.
        QTest::qWait(300);
        display_.close(main);
        QVERIFY(app.waitForFinished(15000));
        QCOMPARE(app.exitStatus(), QProcess::NormalExit);
        QCOMPARE(app.exitCode(), 0);
        QCOMPARE(storedTitle(), QStringLiteral("the keeper wakes"));
    }
};

QTEST_MAIN(PlanFieldQuitDisplayTest)
#include "plan_field_quit_display_test.moc"
