// The start-up bench's baseline: an empty Qt window of the app's default size,
// ending right after its first frame, as the app does with QUENBAR_EXIT_WHEN_MAPPED.

#include <QApplication>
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
            QTimer::singleShot(0, [] {
                std::fflush(nullptr);
                ::_exit(0);
            });
        }
        return false;
    }
};

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1240, 820);
    window.show();
    window.windowHandle()->installEventFilter(new FirstExpose(window.windowHandle()));
    return QApplication::exec();
}
