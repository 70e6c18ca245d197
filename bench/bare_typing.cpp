// The draft bench's baseline for typing: a bare QTextEdit holding a chapter's stored
// HTML takes the inputs of `quenbar --perf` at its pacing (500 inputs at 12 a second
// at the end, then in the middle), each timed to the window's repaint, and prints
// their p50 and p95 in the measurement's own words.
//
//   quenbar_bare_typing <chapter HTML file>

#include <QApplication>
#include <QElapsedTimer>
#include <QTextCursor>
#include <QTextEdit>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "chapter_html_argument.h"

namespace {

constexpr int typedInputs = 500;
constexpr double typingIntervalMs = 1000.0 / 12;

double elapsedMs(const QElapsedTimer& clock) { return static_cast<double>(clock.nsecsElapsed()) / 1e6; }

void typeAt(QWidget& window, QTextEdit& text, bool atEnd) {
    QTextCursor caret(text.document());
    const int length = text.document()->characterCount() - 1;
    caret.setPosition(atEnd ? length : length / 2);
    text.setTextCursor(caret);
    text.ensureCursorVisible();
    std::vector<double> samples;
    QElapsedTimer clock;
    clock.start();
    for (int i = 0; i < typedInputs; ++i) {
        const double start = elapsedMs(clock);
        text.insertPlainText(QStringLiteral("a"));
        window.repaint();
        const double sample = elapsedMs(clock) - start;
        samples.push_back(sample);
        // The rest of the interval, with the event loop running as the app's does.
        QElapsedTimer rest;
        rest.start();
        const double restMs = std::max(0.0, typingIntervalMs - sample);
        while (elapsedMs(rest) < restMs) {
            QApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::usleep(500);
        }
    }
    std::sort(samples.begin(), samples.end());
    std::printf("500 text inputs, %s | p50 %.1f ms p95 %.1f ms\n", atEnd ? "end" : "middle", samples[249],
                samples[474]);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QString html;
    if (const int status = readChapterHtmlArgument(argc, argv, "quenbar_bare_typing", html)) return status;
    QWidget window;
    window.resize(1024, 740);
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(28, 16, 28, 12);
    auto* text = new QTextEdit(&window);
    layout->addWidget(text);
    text->setHtml(html);
    window.show();
    text->setFocus();
    QApplication::processEvents();
    window.repaint();
    typeAt(window, *text, true);
    typeAt(window, *text, false);
    return 0;
}
