#pragma once
// What widget tests share: a theme over a throwaway preferences file, starting
// light, and a pointer entering or leaving a widget.

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QWidget>

#include "Theme.h"
#include "platform/SystemColorScheme.h"

struct ThemeFixture {
    QTemporaryDir dir;
    QSettings prefs{dir.filePath("prefs.ini"), QSettings::IniFormat};
    SystemColorScheme system;
    Theme theme{prefs, system};

    ThemeFixture() { theme.setChoice(ThemeChoice::light); }
};

inline void hover(QWidget* widget, bool inside) {
    if (inside) {
        QEnterEvent enter(QPointF(2, 2), QPointF(2, 2), QPointF(2, 2));
        QCoreApplication::sendEvent(widget, &enter);
    } else {
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(widget, &leave);
    }
}
