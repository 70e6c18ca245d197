#include "selfcheck/MemoryDefaults.h"

#include <QAtomicInteger>

namespace {

// Nothing is ever read from or written to a device: the values live in the store's cache.
bool readNothing(QIODevice&, QSettings::SettingsMap&) { return true; }
bool writeNothing(QIODevice&, const QSettings::SettingsMap&) { return false; }

}  // namespace

QSettings::Format MemoryDefaults::format() {
    static const QSettings::Format registered = QSettings::registerFormat(QStringLiteral("memory"), readNothing, writeNothing);
    return registered;
}

namespace {

// A name below the null device, which is no folder: every sync fails before it can
// touch the disk, so the values stay in the store's cache. Qt shares that cache
// between stores of one name, so each store gets a name of its own.
QString unopenableName() {
    static QAtomicInteger<quint64> made = 0;
    return QStringLiteral("/dev/null/quenbar-memory-") + QString::number(++made);
}

}  // namespace

MemoryDefaults::MemoryDefaults() : QSettings(unopenableName(), format()) {}
