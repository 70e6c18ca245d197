// The start-up bench's baseline: an empty Qt window of the app's default size,
// ending right after its first frame, as the app does with QUENBAR_EXIT_WHEN_MAPPED.

#include <QApplication>
#include <QWidget>

#include "shell/ExitWhenMapped.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.resize(1240, 820);
    window.show();
    exitwhenmapped::watch(window);
    return QApplication::exec();
}
