/*
 * Works out whether the desktop is dark or light and whether it wants more contrast. readAhead may
 * start the portal query on another thread; the constructor collects that result or runs the query
 * itself, then subscribes to the portal's change signal. Both the first values and later signals
 * end in apply, which fills gaps and emits changed only on a real difference. The pending query is
 * shared between threads under aheadLock.
 */
#include "theme/SystemColorScheme.h"

#include <QDBusConnection>
#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QPalette>
#include <future>
#include <mutex>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearance = QStringLiteral("org.freedesktop.appearance");

// The portal wraps each value in one or two variants depending on its version.
QVariant unwrap(QVariant value) {
    // Looping copes with either depth of wrapping, and a bare value passes straight through.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

// Empty means that no usable answer came, which differs from an answer of 0.
std::optional<uint> readPortal(const QString& key) {
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) return std::nullopt;
    QDBusInterface settings(portalService, portalPath, settingsInterface, bus);
    // In milliseconds, set before the call so that a silent portal holds up each read for a second
    // at most.
    settings.setTimeout(1000);
    if (!settings.isValid()) return std::nullopt;
    QDBusReply<QVariant> reply = settings.call(QStringLiteral("Read"), appearance, key);
    if (!reply.isValid()) return std::nullopt;
    bool ok = false;
    const uint value = unwrap(reply.value()).toUInt(&ok);
    if (!ok) return std::nullopt;
    return value;
}

struct PortalValues {
    std::optional<uint> scheme;
    std::optional<uint> contrast;
};

PortalValues readPortalValues() {
    return {readPortal(QStringLiteral("color-scheme")), readPortal(QStringLiteral("contrast"))};
}

std::mutex aheadLock;
std::optional<std::future<PortalValues>> ahead;

// Swapping the future out under the lock means it is consumed once, as get allows. The wait itself
// happens after the lock is released, so readAhead is not blocked by it.
PortalValues takeOrRead() {
    std::optional<std::future<PortalValues>> taken;
    {
        const std::lock_guard guard(aheadLock);
        taken.swap(ahead);
    }
    return taken ? taken->get() : readPortalValues();
}

}  // namespace

void SystemColorScheme::readAhead() {
    const std::lock_guard guard(aheadLock);
    // A second call while a query is still waiting to be collected starts nothing new.
    if (!ahead) ahead = std::async(std::launch::async, readPortalValues);
}

// scheme_ copies windowScheme_, so windowScheme_ must stay declared first in the class.
SystemColorScheme::SystemColorScheme(QObject* parent)
    : QObject(parent),
      windowScheme_(fromWindowColor(QGuiApplication::palette().color(QPalette::Window))),
      scheme_(windowScheme_) {
    const PortalValues values = takeOrRead();
    std::optional<ColorScheme> portal;
    if (values.scheme) portal = fromPortalValue(*values.scheme);
    std::optional<bool> contrast;
    if (values.contrast) contrast = *values.contrast == 1;
    apply(portal, contrast);
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The slot is named by a string resolved at run time, so its parameter list here has to change
    // together with the declaration.
    if (bus.isConnected())
        bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                    SLOT(portalSettingChanged(QString, QString, QDBusVariant)));
}

// Values other than 1 and 2 give no preference, which apply turns into the window colour's scheme.
std::optional<ColorScheme> SystemColorScheme::fromPortalValue(uint value) {
    if (value == 1) return ColorScheme::dark;
    if (value == 2) return ColorScheme::light;
    return std::nullopt;
}

ColorScheme SystemColorScheme::fromWindowColor(const QColor& window) {
    // Lightness runs from 0 to 255, so the split is at the middle: 127 is dark and 128 is light.
    return window.lightness() < 128 ? ColorScheme::dark : ColorScheme::light;
}

void SystemColorScheme::portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value) {
    if (group != appearance) return;
    // A value that is not a number becomes 0: no scheme preference, or normal contrast.
    const uint number = unwrap(value.variant()).toUInt();
    if (key == QStringLiteral("color-scheme"))
        apply(fromPortalValue(number), increasedContrast_);
    else if (key == QStringLiteral("contrast"))
        apply(scheme_, number == 1);
}

// The fallback is the window colour saved at construction, since Theme later replaces the
// application palette. Both fields are set before the signal, so listeners read a matching pair.
void SystemColorScheme::apply(std::optional<ColorScheme> portal, std::optional<bool> contrast) {
    const ColorScheme scheme = portal.value_or(windowScheme_);
    const bool increased = contrast.value_or(false);
    if (scheme == scheme_ && increased == increasedContrast_) return;
    scheme_ = scheme;
    increasedContrast_ = increased;
    emit changed();
}
