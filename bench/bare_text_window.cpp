// The draft bench's baseline for reopening a chapter and for its memory: a bare window
// of the app's default size whose QTextEdit shows a chapter's stored HTML. With
// QUENBAR_EXIT_WHEN_MAPPED set it ends right after its first frame, as the app does.
//
//   quenbar_bare_text_window <chapter HTML file>

#include <QApplication>
#include <QFile>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <cstdio>

#include "shell/ExitWhenMapped.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (argc != 2) {
        std::fputs("usage: quenbar_bare_text_window <chapter HTML file>\n", stderr);
        return 2;
    }
    QFile file(QString::fromLocal8Bit(argv[1]));
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "%s: %s\n", argv[1], qPrintable(file.errorString()));
        return 1;
    }
    QWidget window;
    window.resize(1240, 820);
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QTextEdit(&window);
    layout->addWidget(text);
    text->setHtml(QString::fromUtf8(file.readAll()));
    window.show();
    if (exitwhenmapped::requested()) exitwhenmapped::watch(window);
    return QApplication::exec();
}
