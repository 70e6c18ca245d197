#pragma once
// What widget tests share: a theme over a throwaway preferences file, starting
// light, a pointer entering or leaving a widget, and a header shown at a width.

#include <QCoreApplication>
#include <QEnterEvent>
#include <QEvent>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QWidget>

#include "controls/AppHeader.h"

#include "theme/Theme.h"
#include "theme/SystemColorScheme.h"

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

// Shows a header bar at a width, laid out, the way a window would.
inline void showHeaderAt(QWidget& header, int width) {
    header.resize(width, AppHeader::barHeight);
    header.show();
    QVERIFY(QTest::qWaitForWindowExposed(&header));
    QCoreApplication::processEvents();
    header.layout()->activate();
}
