// The window chrome in and out of full screen. There is no toolbar here: the
// toolbar rows read the flag the controller hands the window's content.

#include <memory>

#include "selfcheck/Smoke.h"
#include "selfcheck/SmokePhases.h"
#include "platform/WindowChrome.h"

namespace smoke {

namespace {

// A check window with its content's full-screen flag, as the main window keeps it.
struct ChromeWindow {
    ChromeWindow() {
        window.setWindowTitle(QStringLiteral("Quenbar"));
        window.resize(320, 240);
        window.setAttribute(Qt::WA_DontShowOnScreen);
    }
    // The flag is read from the controller once here because the callback reports changes, not the
    // starting state. A window set up in full screen would otherwise begin with its toolbar
    // showing.
    void attach(std::optional<bool> initial, std::function<void(bool)> onChange) {
        controller = std::make_unique<WindowChromeController>(&window, initial, std::move(onChange));
        contentFullScreen = controller->isFullScreen();
    }
    bool toolbarVisible() const { return !contentFullScreen; }
    // Stands in for the platform's will-enter and did-exit notifications.
    void enterFullScreen() { window.setWindowState(window.windowState() | Qt::WindowFullScreen); }
    // Clears the full-screen bit alone, so a maximized window stays maximized; entering likewise
    // adds the bit to the state already there.
    void exitFullScreen() { window.setWindowState(window.windowState() & ~Qt::WindowFullScreen); }

    QWidget window;
    // Declared after the window it points to: members are destroyed in reverse order, so the
    // controller goes while its window still exists.
    std::unique_ptr<WindowChromeController> controller;
    bool contentFullScreen = false;
};

}  // namespace

// False means that the check was skipped for want of a window server, not that it failed; a failed
// expectation throws instead.
bool checkWindowChrome() {
    if (!hasWindowServer()) return false;
    std::vector<bool> reported;
    ChromeWindow one;
    // The callback refers to this very object, so a ChromeWindow must stay where it is once
    // attached.
    one.attach(std::nullopt, [&](bool fullScreen) {
        one.contentFullScreen = fullScreen;
        reported.push_back(fullScreen);
    });
    expect(one.toolbarVisible(), true, "the toolbar a window is given");
    expect(one.controller->isFullScreen(), false, "a window that isn't full screen");
    one.enterFullScreen();
    expect(one.toolbarVisible(), false, "the toolbar when the window goes full screen");
    expect(one.controller->isFullScreen(), true, "the full screen flag when the window goes full screen");
    one.exitFullScreen();
    expect(one.toolbarVisible(), true, "the toolbar when the window leaves full screen");
    expect(one.controller->isFullScreen(), false, "the full screen flag when the window leaves full screen");
    // Exactly one report for each change: the starting state isn't reported, and no change is
    // reported twice.
    expect(reported, {true, false}, "the changes reported to the views");

    // The first window is out of full screen by now, so a change leaking over from the second
    // would turn its flag on.
    ChromeWindow two;
    two.attach(std::nullopt, [&](bool fullScreen) { two.contentFullScreen = fullScreen; });
    two.enterFullScreen();
    expect(one.toolbarVisible(), true, "the toolbar when another window goes full screen");
    expect(one.controller->isFullScreen(), false, "the full screen flag when another window goes full screen");

    // Once the controller is destroyed, its callback must no longer run. The flag was left false,
    // so a late call would hide the toolbar and show up here.
    one.controller.reset();
    one.enterFullScreen();
    expect(one.toolbarVisible(), true, "the toolbar when the window goes full screen after its chrome is let go");

    ChromeWindow three;
    // The given starting state wins over the window's own, which isn't full screen. The callback
    // does nothing, so the flag can only have come from attach.
    three.attach(true, [](bool) {});
    expect(three.toolbarVisible(), false, "the toolbar of a window set up in full screen");
    expect(three.controller->isFullScreen(), true, "the full screen flag of a window set up in full screen");
    return true;
}

}  // namespace smoke
