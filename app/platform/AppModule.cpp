/*
 * Keeps one handle for each library file in a map guarded by a mutex, and looks entries up in it
 * afresh without keeping them. A failed load is kept too, as a null handle, so it is logged once
 * and not tried again in this process.
 */
#include "platform/AppModule.h"

#include <dlfcn.h>

#include <atomic>
#include <cstring>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include "text/UiText.h"

namespace app_module {
namespace {

// The caller's pointer is kept, not a copy, so the text must outlive its use here.
std::atomic<const char*> missingModule{nullptr};

}  // namespace

void* entry(const char* module, const char* entryName) {
    // Tested before the map, so a module that is already loaded reads as missing too.
    if (const char* missing = missingModule.load(); missing && std::strcmp(missing, module) == 0) return nullptr;
    static QMutex mutex;
    static QHash<QByteArray, void*> loaded;
    QMutexLocker lock(&mutex);
    const QByteArray file = QByteArray("libquenbar_") + module + ".so";
    auto found = loaded.find(file);
    if (found == loaded.end()) {
        // A bare name: the dynamic loader searches this program's run path only.
        void* handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) qWarning("A module of the app could not be loaded: %s", dlerror());
        found = loaded.insert(file, handle);
    }
    if (!*found) return nullptr;
    void* function = dlsym(*found, entryName);
    if (!function) qWarning("A module of the app lacks its entry: %s", dlerror());
    return function;
}

void treatAsMissingForTesting(const char* module) { missingModule = module; }

QString unavailableText() {
    return uiText("Quenbar could not load one of its parts. Reinstalling Quenbar mends this.");
}

}  // namespace app_module
