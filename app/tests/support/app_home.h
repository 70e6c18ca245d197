#pragma once
// A throwaway home for a real copy of the app under a virtual display: its config
// and data folders, a library in a folder of its own, the book the app opens again
// at start, and the app started on all of it with alerts shown as the app shows them.

#include <QDir>
#include <QProcess>
#include <QSettings>
#include <QString>
#include <QTemporaryDir>

#include <string>

struct AppHome {
    QTemporaryDir home;
    QString library = home.filePath("Books/library.sqlite");

    bool makeFolders() const {
        return QDir().mkpath(home.filePath("Books")) && QDir().mkpath(home.filePath("config/Quenbar"));
    }

    void reopenAtStart(const std::string& bookId) const {
        QSettings prefs(home.filePath("config/Quenbar/preferences.ini"), QSettings::IniFormat);
        prefs.setValue("openBookID", QString::fromStdString(bookId));
    }

    // True once the app is running.
    bool start(QProcess& app) const {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.filePath("config"));
        env.insert("XDG_DATA_HOME", home.filePath("data"));
        env.insert("QUENBAR_LIBRARY", library);
        env.remove("QUENBAR_ALERT_PRESENTER");
        app.setProcessEnvironment(env);
        app.start(QUENBAR_APP_BINARY, {});
        return app.waitForStarted(5000);
    }
};
