/*
 * Looks up the archive module's entry point on each call and passes both paths on; without the
 * entry the answer is false.
 */
#include "platform/UpdateInstaller.h"

#include "archive_module/UpdateArchive.h"
#include "platform/AppModule.h"

namespace updateinstaller {

bool install(const QString& archivePath, const QString& prefix) {
    const auto unpack = app_module::entryAs<UpdateArchiveEntry>("archive", "quenbar_archive_install");
    return unpack && unpack(archivePath, prefix);
}

}  // namespace updateinstaller
