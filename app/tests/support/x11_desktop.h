/*
 * Connects to an X server as a second client beside the app under test, finds the app's windows by
 * process and title, and sends them made-up close, button and key events. One connection, opened
 * on construction, serves the whole object; it stays null when no display can be reached, so
 * open() has to be checked before anything else is called. The usual path is find() for a window
 * id, then close(), click(), keys() or type() with that id. Input moves the focus first, and
 * requests end with a flush because Xlib otherwise holds them in its own buffer.
 */
#pragma once
// Driving a real copy of the app under a virtual X display from a test.

#include <QString>
#include <QStringList>
#include <QtTest>

#include <X11/Xatom.h>
#include <X11/Xlib.h>

// The desktop as a window manager and keyboard see it: the viewable top-level
// windows of one process by title, closing them, clicks and keys.
class Desktop {
public:
    // A null name makes Xlib take the display from the DISPLAY variable.
    Desktop() : display_(XOpenDisplay(nullptr)) {}
    ~Desktop() {
        if (display_) XCloseDisplay(display_);
    }
    bool open() const { return display_; }

    // Looks only at direct children of the root window, so windows that a window manager has
    // wrapped in frames are not reached. Passing a known window as other skips it, which finds a
    // second window with the same title. The answer is 0 when nothing matches now; there is no
    // waiting here, so a caller expecting a new window has to ask again.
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
            // A window without the property still gives Success, only with no data, hence the
            // second test.
            if (XGetWindowProperty(display_, window, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                                   &data) != Success || !data)
                continue;
            // Xlib hands back 32-bit property items as unsigned longs, even where a long has 64
            // bits, so the value has to be read as one.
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
        // The first long names the protocol: a request to close, which the app handles itself and
        // may refuse, unlike destroying the window.
        event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
        event.xclient.data.l[1] = CurrentTime;
        // With an empty event mask the server delivers to the client that created the window,
        // whatever events it has selected.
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
            // The state field tells which buttons were down just before the event: none for the
            // press, the first button for the release.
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
            // The keycode names a physical key and the event's state stays 0, so "A" would arrive
            // as "a".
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
            // Runs this process's event loop for a moment, giving the app time to take each key
            // before the next.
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
        // The X server refuses focus for a window that is not viewable; find() returns only
        // viewable ones.
        XSetInputFocus(display_, window, RevertToParent, CurrentTime);
        XFlush(display_);
        QTest::qWait(100);
    }

    ::Display* display_;
};
