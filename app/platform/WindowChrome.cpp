/*
 * An event filter on the window turns its state changes into one flag, and the callback runs when
 * that flag flips. Minimising or maximising raises the same event but leaves the flag alone.
 */
#include "platform/WindowChrome.h"

#include <QEvent>

WindowChromeController::WindowChromeController(QWidget* window, std::optional<bool> initial,
                                               std::function<void(bool)> onChange)
    : QObject(window), window_(window), onChange_(std::move(onChange)) {
    isFullScreen_ = initial.value_or(window && window->isFullScreen());
    if (window) window->installEventFilter(this);
}

void WindowChromeController::setFullScreen(bool fullScreen) {
    if (fullScreen == isFullScreen_) return;
    // Stored before the callback runs, so a callback that asks for the state gets the new one.
    isFullScreen_ = fullScreen;
    if (onChange_) onChange_(fullScreen);
}

bool WindowChromeController::eventFilter(QObject* watched, QEvent* event) {
    if (watched == window_ && event->type() == QEvent::WindowStateChange)
        setFullScreen(window_->windowState().testFlag(Qt::WindowFullScreen));
    return QObject::eventFilter(watched, event);
}
