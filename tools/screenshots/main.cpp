// quenbar-screenshots: renders the app's screens, light and dark, to PNG files.
//
//   quenbar-screenshots <output folder> [scene…]   every named scene, or all of them
//   quenbar-screenshots --language <code> <output folder> [scene…]
//                                                   the same in another interface language
//   quenbar-screenshots --theme <light|sepia|dark> [--increased-contrast] <output folder> [scene…]
//                                                   only that theme (the option may repeat), with
//                                                   the desktop's increased contrast when asked
//   quenbar-screenshots --list                      the scene names, one a line, with what each shows
//
// Each scene is written to <folder>/<scene>-light.png and <folder>/<scene>-dark.png
// (<scene>-<theme>.png for a chosen theme, <scene>-<theme>-contrast.png with increased contrast),
// built over a throwaway library and preferences file of its own, never the
// writer's. Run it without a desktop as QT_QPA_PLATFORM=offscreen quenbar-screenshots
// out, or under xvfb-run. It fails (status 1) when a scene cannot be built or a
// picture cannot be saved, and (status 2) on an unknown scene or a bad command line.

#include <QApplication>
#include <QCursor>
#include <QDir>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QTemporaryDir>
#include <QWidget>
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "controls/AlertPresenter.h"
#include "shell/QuenbarApp.h"
#include "theme/AppStyle.h"
#include "theme/Icons.h"

namespace {

constexpr const char* program = "quenbar-screenshots";

void usage(std::FILE* to) {
    std::fprintf(to,
                 "usage: %s [--language <code>] [--theme <light|sepia|dark>]... [--increased-contrast]\n"
                 "          <output folder> [scene...]\n"
                 "       %s --list\n"
                 "Renders each named scene (all when none is named) in the light and dark theme, or in\n"
                 "the themes named, to <folder>/<scene>-<theme>.png (-<theme>-contrast.png with\n"
                 "increased contrast).\n",
                 program, program);
}

const Scene* find(const std::string& name) {
    for (const Scene& scene : scenes())
        if (name == scene.name) return &scene;
    return nullptr;
}

// One picture; the reason it failed, or nothing.
std::optional<std::string> render(const Scene& scene, ThemeChoice choice, bool increasedContrast, const QDir& folder) {
    const QString path = folder.filePath(QString::fromLatin1(scene.name) + "-" + themechoice::rawValue(choice) +
                                         (increasedContrast ? "-contrast" : "") + ".png");
    QImage image;
    try {
        Backstage stage(choice, increasedContrast);
        QWidget& shown = scene.build(stage);
        settle();
        if (const auto alert = stage.alert()) return "the library reported: " + *alert;
        image = shown.grab().toImage();
    } catch (const std::exception& error) {
        return error.what();
    }
    if (image.isNull()) return "the screen drew no picture";
    if (!image.save(path, "PNG")) return "could not save " + QDir::toNativeSeparators(path).toStdString();
    std::printf("%s (%dx%d)\n", qPrintable(QDir::toNativeSeparators(path)), image.width(), image.height());
    std::fflush(stdout);
    return std::nullopt;
}

}  // namespace

int main(int argc, char* argv[]) {
    std::vector<std::string> words(argv + 1, argv + argc);
    if (words.size() == 1 && (words[0] == "--help" || words[0] == "-h")) {
        usage(stdout);
        return 0;
    }
    if (words.size() == 1 && words[0] == "--list") {
        for (const Scene& scene : scenes()) std::printf("%-24s %s\n", scene.name, scene.shows);
        return 0;
    }
    QString language = QStringLiteral("en");
    if (words.size() >= 2 && words[0] == "--language") {
        language = QString::fromStdString(words[1]);
        words.erase(words.begin(), words.begin() + 2);
        const auto languages = quenbar::bindings::interfaceLanguages();
        if (std::none_of(languages.begin(), languages.end(),
                         [&](const quenbar::InterfaceLanguage& entry) { return entry.code == language.toStdString(); })) {
            std::fprintf(stderr, "%s: \"%s\" is not an interface language\n", program, qPrintable(language));
            return 2;
        }
    }
    std::vector<ThemeChoice> themes;
    bool increasedContrast = false;
    while (!words.empty() && (words[0] == "--theme" || words[0] == "--increased-contrast")) {
        if (words[0] == "--increased-contrast") {
            increasedContrast = true;
            words.erase(words.begin());
            continue;
        }
        const QString name = words.size() >= 2 ? QString::fromStdString(words[1]) : QString();
        const ThemeChoice choice = themechoice::fromRawValue(name);
        if (choice == ThemeChoice::system || themechoice::rawValue(choice) != name) {
            std::fprintf(stderr, "%s: the theme is light, sepia or dark\n", program);
            return 2;
        }
        if (std::find(themes.begin(), themes.end(), choice) == themes.end()) themes.push_back(choice);
        words.erase(words.begin(), words.begin() + 2);
    }
    if (themes.empty()) themes = {ThemeChoice::light, ThemeChoice::dark};
    if (words.empty() || words[0].starts_with("-")) {
        usage(stderr);
        return 2;
    }
    std::vector<const Scene*> chosen;
    for (size_t i = 1; i < words.size(); ++i) {
        const Scene* scene = find(words[i]);
        if (!scene) {
            std::fprintf(stderr, "%s: unknown scene \"%s\"; %s --list prints the names\n", program, words[i].c_str(),
                         program);
            return 2;
        }
        if (std::find(chosen.begin(), chosen.end(), scene) == chosen.end()) chosen.push_back(scene);
    }
    if (chosen.empty())
        for (const Scene& scene : scenes()) chosen.push_back(&scene);

    // Whatever reaches for the default locations finds a throwaway home, never the writer's files.
    QTemporaryDir home;
    if (!home.isValid()) {
        std::fprintf(stderr, "%s: no temporary folder: %s\n", program, qPrintable(home.errorString()));
        return 1;
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath("config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath("data")));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(home.filePath("cache")));

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Quenbar"));
    QApplication::setDesktopFileName(QStringLiteral("quenbar"));
    QApplication::setStyle(new AppStyle);
    QuenbarApp::useInterfaceLanguage(language);
    // An alert is a line on the standard error, answered at once, never a dialog waiting for a click.
    AlertPresenter::replace(std::make_unique<StandardErrorPresenter>());
    // On a real display the pointer would hover whatever opens under it; only scenes choose what is hovered.
    if (QScreen* screen = QGuiApplication::primaryScreen()) QCursor::setPos(screen->geometry().bottomRight());
    if (!icons::loadFont())
        std::fprintf(stderr, "%s: the Material Icons font is missing; symbols draw as their names\n", program);

    const QString target = QString::fromLocal8Bit(words[0].c_str());
    QDir folder(target);
    if (!QDir().mkpath(target) || !folder.exists()) {
        std::fprintf(stderr, "%s: cannot make the output folder %s\n", program, qPrintable(target));
        return 1;
    }

    int failures = 0;
    for (const Scene* scene : chosen) {
        for (ThemeChoice choice : themes) {
            if (const auto failure = render(*scene, choice, increasedContrast, folder)) {
                std::fprintf(stderr, "%s: %s (%s): %s\n", program, scene->name, qPrintable(themechoice::rawValue(choice)),
                             failure->c_str());
                ++failures;
            }
        }
    }
    if (failures > 0) {
        std::fprintf(stderr, "%s: %d of %zu pictures failed\n", program, failures, chosen.size() * themes.size());
        return 1;
    }
    return 0;
}
