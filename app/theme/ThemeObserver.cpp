/*
 * Runs the callback at once, then on theme changes for as long as the widget lives.
 */
#include "theme/ThemeObserver.h"

#include "theme/Theme.h"

void followTheme(QWidget* widget, std::function<void()> restyle) {
    restyle();
    if (Theme* theme = Theme::app()) QObject::connect(theme, &Theme::changed, widget, restyle);
}
