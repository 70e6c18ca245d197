#include "platform/AppModule.h"

#include <dlfcn.h>

#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include "text/UiText.h"

namespace app_module {
namespace {

struct Loaded {
    void* handle = nullptr;
    QString error;
};

}  // namespace

void* entry(const char* module, const char* entryName, QString* error) {
    static QMutex mutex;
    static QHash<QByteArray, Loaded> loaded;
    QMutexLocker lock(&mutex);
    const QByteArray file = QByteArray("libquenbar_") + module + ".so";
    auto found = loaded.find(file);
    if (found == loaded.end()) {
        Loaded result;
        // A bare name: the dynamic loader searches this program's run path only.
        result.handle = dlopen(file.constData(), RTLD_NOW | RTLD_LOCAL);
        if (!result.handle) result.error = QString::fromLocal8Bit(dlerror());
        found = loaded.insert(file, result);
    }
    if (!found->handle) {
        if (error) *error = found->error;
        return nullptr;
    }
    void* function = dlsym(found->handle, entryName);
    if (!function && error) *error = QString::fromLocal8Bit(dlerror());
    return function;
}

QString unavailableText() {
    return uiText("Quenbar could not load one of its parts. Reinstalling Quenbar mends this.");
}

}  // namespace app_module
