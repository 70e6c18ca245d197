#pragma once
// Unpacking a downloaded update with libarchive, in a library of its own that the app
// loads only when it installs an update.

#include <QString>

// Installs the archive's files over `prefix`; true when every entry was installed.
extern "C" Q_DECL_EXPORT bool quenbar_archive_install(const QString& archivePath, const QString& prefix);
using UpdateArchiveEntry = bool (*)(const QString& archivePath, const QString& prefix);
