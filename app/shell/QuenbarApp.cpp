#include <QApplication>

#include "selfcheck/SmokeRun.h"
#include "shell/QuenbarApp.h"
#include "theme/AppStyle.h"
#include "theme/FontWarmUp.h"
#include "theme/Icons.h"
#include "theme/SystemColorScheme.h"

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 0; i < argc; ++i) arguments.append(QString::fromLocal8Bit(argv[i]));
    const StartupOptions options = StartupOptions::parse(arguments);
    if (options.mode == StartupOptions::Mode::measurementNoArgument) return 2;
    if (options.mode == StartupOptions::Mode::selfCheck) smoke::chooseOffscreenWithoutDisplay();

    // The library and the font configuration load while the toolkit starts.
    fontwarmup::start();
    QuenbarApp::Start start = QuenbarApp::prepare(options);
    QApplication application(argc, argv);
    // The desktop's colour scheme is asked for while the fonts load; the window takes it.
    if (options.mode == StartupOptions::Mode::app && start.lock) SystemColorScheme::readAhead();
    QApplication::setApplicationName(QStringLiteral("Quenbar"));
    QApplication::setDesktopFileName(QStringLiteral("quenbar"));
    QApplication::setStyle(new AppStyle);
    // Before any text is laid out: adding a font drops every font engine made so far.
    icons::loadFont();
    return QuenbarApp::launch(options, std::move(start));
}
