#pragma once
// The desktop's colour scheme and contrast setting, from the settings portal when
// the session offers one, else from the lightness of the window colour.

#include <QObject>
#include <QDBusVariant>
#include <optional>

#include "theme/ThemeChoice.h"

class SystemColorScheme : public QObject {
    Q_OBJECT
public:
    // Reads the window colour at once, before the app installs a palette of its own.
    // Takes the portal's answer that readAhead asked for, or asks the portal itself.
    explicit SystemColorScheme(QObject* parent = nullptr);

    // Asks the portal on a thread of its own, once the application object exists, so
    // the next scheme made need not wait for the session bus.
    static void readAhead();

    ColorScheme scheme() const { return scheme_; }
    bool increasedContrast() const { return increasedContrast_; }

    // The portal's color-scheme value: 1 prefers dark, 2 prefers light, 0 has no preference.
    static std::optional<ColorScheme> fromPortalValue(uint value);
    static ColorScheme fromWindowColor(const QColor& window);

signals:
    void changed();

private slots:
    void portalSettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

private:
    void apply(std::optional<ColorScheme> portal, std::optional<bool> contrast);

    ColorScheme windowScheme_;
    ColorScheme scheme_;
    bool increasedContrast_ = false;
};
