#include "shell/ExitWhenMapped.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <cstdio>
#include <unistd.h>

namespace {

class FirstExpose : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // Queued, so the widget paints this expose first; _exit skips the quit steps.
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                ::_exit(0);
            });
        }
        return false;
    }
};

}  // namespace

namespace exitwhenmapped {

bool requested() { return !qEnvironmentVariableIsEmpty("QUENBAR_EXIT_WHEN_MAPPED"); }

void watch(QWidget& window) {
    // Shown already: the expose comes later from the event loop.
    window.windowHandle()->installEventFilter(new FirstExpose(window.windowHandle()));
}

}  // namespace exitwhenmapped
