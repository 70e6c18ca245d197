#pragma once
// Runs SQL on a library file with the database's own command-line shell, so a
// test can change what the core stored behind the app's back, or read it.

#include <QProcess>
#include <QString>

// The shell's output, trimmed, or "failed: " with what it printed on error.
inline QString runSql(const QString& file, const QString& sql) {
    QProcess process;
    process.start(QStringLiteral(QUENBAR_SQL_SHELL), {file, sql});
    if (!process.waitForFinished(120000) || process.exitCode() != 0) return "failed: " + process.readAllStandardError();
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}
