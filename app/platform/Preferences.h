#pragma once
// The process-wide preferences store (an INI file under the XDG config folder;
// a suite is a file of its own) and the launch values held in memory for this process.

#include <QSettings>
#include <QString>
#include <optional>

namespace preferences {

// The suite named by QUENBAR_PREFERENCES_SUITE, else the standard store; made on first use.
QSettings& shared();

// The file of a store: the standard one for no suite, or none for a name that is not
// a plain file name (so the variable can never point the store elsewhere).
std::optional<QString> storeFile(const QString& configFolder, const QString& suite);

}  // namespace preferences

// Decided once at start and never written to disk; the next process decides again.
struct LaunchValues {
    QString language;               // the interface language of this process
    QString launchLanguageSetting;  // "system" or the code stored in the library at start

    static LaunchValues& current();
};
