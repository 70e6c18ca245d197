// The draft bench's baseline for reopening a chapter and for its memory: a bare window
// of the app's default size whose QTextEdit shows a chapter's stored HTML. With
// QUENBAR_EXIT_WHEN_MAPPED set it ends right after its first frame, as the app does.
//
//   quenbar_bare_text_window <chapter HTML file>

#include <QApplication>
#include <QTextEdit>
#include <QVBoxLayout>
#include <QWidget>

#include "chapter_html_argument.h"
#include "shell/ExitWhenMapped.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QString html;
    if (const int status = readChapterHtmlArgument(argc, argv, "quenbar_bare_text_window", html)) return status;
    QWidget window;
    window.resize(1240, 820);
    auto* layout = new QVBoxLayout(&window);
    auto* text = new QTextEdit(&window);
    layout->addWidget(text);
    text->setHtml(html);
    window.show();
    if (exitwhenmapped::requested()) exitwhenmapped::watch(window);
    return QApplication::exec();
}
