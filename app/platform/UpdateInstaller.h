#pragma once
// Unpacks a downloaded update over the install prefix, file by file: each file is
// written beside its target as ".partial" and renamed over it, so a file is either
// the old one or the new one. An archive holding an absolute path, a ".." step, a
// link or anything but plain files and folders installs nothing at all.

#include <QString>

namespace updateinstaller {

// True when every entry was installed; when the library that unpacks cannot be loaded,
// nothing is installed.
bool install(const QString& archivePath, const QString& prefix);

}  // namespace updateinstaller
