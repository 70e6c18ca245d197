#include "platform/UpdateInstaller.h"

#include "archive_module/UpdateArchive.h"
#include "platform/AppModule.h"

namespace updateinstaller {

bool install(const QString& archivePath, const QString& prefix, const char* module) {
    QString error;
    const auto unpack = app_module::entryAs<UpdateArchiveEntry>(module, "quenbar_archive_install", &error);
    if (!unpack) {
        qWarning("The update could not be unpacked: %s", qPrintable(error));
        return false;
    }
    return unpack(archivePath, prefix);
}

}  // namespace updateinstaller
