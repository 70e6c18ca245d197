/*
 * Maps a suite name to an INI file and opens that file once for the process, so a later change of
 * the environment variable has no effect.
 */
#include "platform/Preferences.h"

#include <QDir>
#include <QStandardPaths>

namespace preferences {

std::optional<QString> storeFile(const QString& configFolder, const QString& suite) {
    const QString folder = configFolder + QStringLiteral("/Quenbar/");
    if (suite.isEmpty()) return folder + QStringLiteral("preferences.ini");
    // The name "demo" gives suites/demo.ini, while "a/b" or ".." gives none.
    const bool plainName = suite != QStringLiteral(".") && suite != QStringLiteral("..") &&
                           !suite.contains('/') && !suite.contains(QChar(0));
    if (!plainName) return std::nullopt;
    return folder + QStringLiteral("suites/") + suite + QStringLiteral(".ini");
}

QSettings& shared() {
    static QSettings store = [] {
        const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
        const QString suite = qEnvironmentVariable("QUENBAR_PREFERENCES_SUITE");
        // A refused name falls back to the standard file. The inner call passes no suite, so it
        // has a value to dereference.
        const QString file = storeFile(config, suite).value_or(*storeFile(config, QString()));
        return QSettings(file, QSettings::IniFormat);
    }();
    return store;
}

}  // namespace preferences

LaunchValues& LaunchValues::current() {
    static LaunchValues values;
    return values;
}
