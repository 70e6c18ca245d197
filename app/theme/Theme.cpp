/*
 * Combines the stored choice with the system's scheme and pushes the resulting palette into the
 * application. A change comes either from setChoice or from SystemColorScheme's signal; both
 * install the palette first and emit changed afterwards, so listeners already find the new
 * colours. The first Theme made is held in appTheme, which install and currentPalette rely on.
 */
#include "theme/Theme.h"

#include <QApplication>
#include <QSettings>
#include <QWidget>

#include "theme/SystemColorScheme.h"

namespace {

Theme* appTheme = nullptr;
const QString themeKey = QStringLiteral("theme");

}  // namespace

// Both references are kept, so the settings and the system scheme must outlive the theme. A
// missing or unknown stored value gives the system choice.
Theme::Theme(QSettings& preferences, SystemColorScheme& system, QObject* parent)
    : QObject(parent),
      preferences_(preferences),
      system_(system),
      choice_(themechoice::fromRawValue(preferences.value(themeKey).toString())) {
    // Has to come before install, which does nothing for a theme that is not the app's.
    if (!appTheme) appTheme = this;
    // Runs under a forced choice as well, because the contrast setting may be what changed.
    connect(&system_, &SystemColorScheme::changed, this, [this] {
        install();
        emit changed();
    });
    install();
}

Theme::~Theme() {
    // Destroying a second theme leaves the app's one in place. Once the app's own is gone,
    // currentPalette falls back to light.
    if (appTheme == this) appTheme = nullptr;
}

void Theme::setChoice(ThemeChoice choice) {
    // Written only when it differs, as every start confirms the library's choice.
    const QString raw = themechoice::rawValue(choice);
    // Compares with the stored text, not with choice_: an unknown stored value already reads as
    // system, so choosing system replaces the text yet returns below without signals.
    if (preferences_.value(themeKey).toString() != raw) preferences_.setValue(themeKey, raw);
    if (choice == choice_) return;
    choice_ = choice;
    install();
    emit choiceChanged(choice);
    emit changed();
}

ColorScheme Theme::systemScheme() const { return system_.scheme(); }

ColorScheme Theme::colorScheme() const {
    // Sepia counts as light here; only the system choice lets the desktop decide.
    return themechoice::preferredColorScheme(choice_).value_or(systemScheme());
}

bool Theme::increasedContrast() const { return system_.increasedContrast(); }

Theme* Theme::app() { return appTheme; }

QPalette Theme::widgetPalette(const Palette& p) {
    QPalette result;
    result.setColor(QPalette::Window, p.bg);
    result.setColor(QPalette::WindowText, p.ink);
    result.setColor(QPalette::Base, p.surface);
    result.setColor(QPalette::AlternateBase, p.bgSunken);
    result.setColor(QPalette::ToolTipBase, p.surfaceRaised);
    result.setColor(QPalette::ToolTipText, p.ink);
    result.setColor(QPalette::PlaceholderText, p.muted);
    result.setColor(QPalette::Text, p.ink);
    result.setColor(QPalette::Button, p.surface);
    result.setColor(QPalette::ButtonText, p.ink);
    result.setColor(QPalette::BrightText, p.accentInk);
    result.setColor(QPalette::Light, p.surfaceRaised);
    result.setColor(QPalette::Midlight, p.border);
    result.setColor(QPalette::Mid, p.borderStrong);
    result.setColor(QPalette::Dark, p.borderStrong);
    result.setColor(QPalette::Shadow, p.ink);
    result.setColor(QPalette::Highlight, p.accent);
    result.setColor(QPalette::HighlightedText, p.accentInk);
    result.setColor(QPalette::Link, p.link);
    result.setColor(QPalette::LinkVisited, p.link);
    // The calls above set a role for every group, so the disabled text colours must come after
    // them or they would be overwritten.
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        result.setColor(QPalette::Disabled, role, p.muted);
    return result;
}

void Theme::install() {
    // Widget palettes need a QApplication, so under a plainer application object the theme still
    // answers queries but installs nothing.
    if (appTheme != this || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
    QApplication::setPalette(widgetPalette(palette()));
    // The contrast setting leaves the palette as it is, so nothing else would redraw the
    // standard controls, whose outlines the style strengthens for it.
    for (QWidget* window : QApplication::topLevelWidgets()) window->update();
}

// The reference is to one fixed palette and does not follow later theme changes, so ask again
// after each.
const Palette& currentPalette() {
    if (Theme* theme = Theme::app()) return theme->palette();
    return Palette::light();
}

// Sets the disabled colour too, overriding the muted one from widgetPalette. The colour stays on
// the widget when the app palette changes, so a themed colour must be set again then.
void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    for (auto role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) palette.setColor(role, color);
    widget->setPalette(palette);
}
