/*
 * Runs a job at once, or parks it in an event filter on the window until an expose event finds the
 * window exposed; the filter then queues the job and deletes itself.
 */
#include "controls/AfterFirstFrame.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWindow>

namespace {

class FirstExposeWait : public QObject {
public:
    FirstExposeWait(QWindow* window, QWidget& widget, std::function<void()> job)
        : QObject(window), widget_(&widget), job_(std::move(job)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Expose && static_cast<QWindow*>(watched)->isExposed()) {
            // Taken off before the deferred delete, so a second expose cannot queue the job again.
            watched->removeEventFilter(this);
            // Two turns later: the window paints this expose, and what the expose queued
            // runs, before the job.
            if (QWidget* widget = widget_.data())
                QTimer::singleShot(0, widget, [widget, job = job_] { QTimer::singleShot(0, widget, job); });
            deleteLater();
        }
        // The event still goes on to the window, which has to paint.
        return false;
    }

private:
    // Turns null when the widget is destroyed; the job is then dropped.
    QPointer<QWidget> widget_;
    std::function<void()> job_;
};

}  // namespace

void afterFirstFrame(QWidget& widget, std::function<void()> job) {
    QWidget* top = widget.window();
    QWindow* handle = top->windowHandle();
    if (!top->isVisible() || !handle || handle->isExposed()) {
        job();
        return;
    }
    handle->installEventFilter(new FirstExposeWait(handle, widget, std::move(job)));
}
