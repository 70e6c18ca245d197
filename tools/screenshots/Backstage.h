#pragma once
// What one picture is made over: a throwaway folder holding the library and a
// preferences file of its own, the theme on the chosen choice, and everything
// the scene built, kept until the picture is saved. A scene that cannot build
// its screen throws SceneError; the program reports it and fails.

#include <QSettings>
#include <QSize>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "library/LibraryModel.h"
#include "theme/SystemColorScheme.h"
#include "theme/Theme.h"

class QWidget;

struct SceneError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

class Backstage {
public:
    // With increased contrast the stage's desktop asks for it, as the settings portal would.
    explicit Backstage(ThemeChoice choice, bool increasedContrast = false);
    // What the scene kept goes first, newest first, then the theme and the folder.
    ~Backstage();
    Backstage(const Backstage&) = delete;
    Backstage& operator=(const Backstage&) = delete;

    QString path(const QString& name) const { return dir_.filePath(name); }
    QSettings& prefs() { return prefs_; }
    Theme& theme() { return theme_; }

    // A library model over library.sqlite in the folder, saving as the app does and
    // opening chapters as the app does unless told otherwise; with backups, its local
    // backups go to a folder beside it.
    LibraryModel& model(bool withBackups = false, LibraryModel::OpenDocument openDocument = nullptr);

    template <class T>
    T& keep(std::unique_ptr<T> object) {
        T& kept = *object;
        kept_.push_back(std::shared_ptr<void>(std::move(object)));
        return kept;
    }
    template <class T, class... Args>
    T& make(Args&&... args) {
        return keep(std::make_unique<T>(std::forward<Args>(args)...));
    }

    // Resizes, shows and lays out a window, as a desktop would before its first paint;
    // without a size the window takes its own, as a dialog does.
    void show(QWidget& window, std::optional<QSize> size);

    // The alerts the library models hold; a scene over a failing library is no picture.
    std::optional<std::string> alert() const;

private:
    QTemporaryDir dir_;
    QSettings prefs_;
    SystemColorScheme system_;
    Theme theme_;
    std::vector<LibraryModel*> models_;
    std::vector<std::shared_ptr<void>> kept_;
};

// Runs the event loop until the condition holds; a scene error naming what was awaited otherwise.
void waitFor(const std::function<bool()>& condition, const char* what, int timeoutMs = 30000);

// Lets queued layout and paint requests run.
void settle(int ms = 50);

// The pointer entering or leaving a widget, for hover looks.
void hover(QWidget* widget, bool inside);

// A plain window in the palette's background, the frame most scenes draw on.
QWidget& sheet(Backstage& stage);

// A scene builds its screen over the backstage and returns the widget to picture.
struct Scene {
    const char* name;
    const char* shows;
    QWidget& (*build)(Backstage& stage);
};

// Every scene, in the order --list prints them.
const std::vector<Scene>& scenes();
