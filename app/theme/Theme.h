#pragma once
// The app's theme object: the stored choice under the system's colour scheme,
// giving every view its current palette. One per process, shared by all windows.

#include <QObject>
#include <QPalette>

#include "theme/ThemeChoice.h"

class QSettings;
class QWidget;
class SystemColorScheme;

class Theme : public QObject {
    Q_OBJECT
public:
    // Reads the choice stored under "theme"; the first theme made becomes the app's.
    Theme(QSettings& preferences, SystemColorScheme& system, QObject* parent = nullptr);
    ~Theme() override;

    ThemeChoice choice() const { return choice_; }
    // Stores the raw value under "theme" at once.
    void setChoice(ThemeChoice choice);

    ColorScheme colorScheme() const;
    const Palette& palette() const { return themechoice::palette(choice_, systemScheme()); }
    QString editorThemeName() const { return themechoice::editorThemeName(choice_, systemScheme()); }
    bool increasedContrast() const;

    // The platform palette for the forced scheme: system controls follow the theme, tinted with accent.
    static QPalette widgetPalette(const Palette& palette);

    static Theme* app();

signals:
    void choiceChanged(ThemeChoice choice);
    // The palette, the colour scheme or the contrast setting changed.
    void changed();

private:
    ColorScheme systemScheme() const;
    void install();

    QSettings& preferences_;
    SystemColorScheme& system_;
    ThemeChoice choice_;
};

// The app theme's palette; light when no theme exists (outside every window).
const Palette& currentPalette();

// Text of a label or button in one colour, in every state it draws.
void setTextColor(QWidget* widget, const QColor& color);
