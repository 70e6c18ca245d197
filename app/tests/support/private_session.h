#pragma once
// A child copy of the test program in a throwaway home: inside a private session bus
// (the script can start a keyring daemon there), or with a bus address nothing listens
// on. The script finds the program in $QUENBAR_TEST_BINARY.

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QString>

inline int runInPrivateSession(const QString& home, const QString& script, bool bus = true,
                               QByteArray* out = nullptr) {
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_DATA_HOME", home + "/.local/share");
    env.insert("XDG_CONFIG_HOME", home + "/.config");
    env.insert("XDG_RUNTIME_DIR", home + "/run");
    env.insert("QUENBAR_TEST_BINARY", QCoreApplication::applicationFilePath());
    env.remove("DBUS_SESSION_BUS_ADDRESS");
    if (!bus) env.insert("DBUS_SESSION_BUS_ADDRESS", "unix:path=" + home + "/run/no-bus");
    QDir(home).mkpath("run");
    QFile::setPermissions(home + "/run", QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    process.setProcessEnvironment(env);
    if (bus)
        process.start("dbus-run-session", {"--", "sh", "-c", script});
    else
        process.start("sh", {"-c", script});
    if (!process.waitForFinished(120'000)) return -1;
    if (out) *out = process.readAllStandardOutput().trimmed();
    qInfo().noquote() << process.readAllStandardError();
    return process.exitCode();
}

// grep's own search: status 1 means no file under the folder holds the text.
inline bool anyFileHolds(const QString& folder, const QString& needle) {
    QProcess grep;
    grep.start("grep", {"-r", "-F", "-q", "-a", "--", needle, folder});
    grep.waitForFinished(30'000);
    return grep.exitCode() != 1;
}
