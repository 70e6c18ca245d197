/*
 * Builds a tool button whose menu offers one checkable entry per theme choice. Picking an entry
 * calls Theme::setChoice, and the theme's changed signal comes back to restyle, which redraws the
 * icon. The menu belongs to the button and the action group to the menu, so they are destroyed
 * together.
 */
#include "theme/ThemeMenu.h"

#include <QActionGroup>
#include <QMenu>

#include "theme/Icons.h"
#include "theme/Theme.h"
#include "text/UiText.h"

ThemeMenu::ThemeMenu(Theme& theme, QWidget* parent) : QToolButton(parent), theme_(theme) {
    const QString label = uiText("Theme");
    setAccessibleName(label);
    setObjectName(QStringLiteral("manuscript-theme"));
    setToolTip(label);
    setAutoRaise(true);
    setPopupMode(QToolButton::InstantPopup);
    setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px; } "
                                 "QToolButton::menu-indicator { image: none; width: 0; }"));
    setIconSize(QSize(18, 18));

    auto* menu = new QMenu(this);
    menu->addSection(label);
    auto* choices = new QActionGroup(menu);
    for (ThemeChoice choice : themechoice::allCases) {
        QAction* item = menu->addAction(themechoice::title(choice));
        item->setCheckable(true);
        item->setData(static_cast<int>(choice));
        choices->addAction(item);
        // triggered does not fire for setChecked, so ticking the entries when the menu opens does
        // not set the choice again.
        connect(item, &QAction::triggered, this, [this, choice] { theme_.setChoice(choice); });
    }
    setMenu(menu);
    // Ticks are worked out at each opening, as the choice may have changed elsewhere since the
    // last one.
    connect(menu, &QMenu::aboutToShow, this, [this, choices] {
        for (QAction* item : choices->actions())
            item->setChecked(item->data().toInt() == static_cast<int>(theme_.choice()));
    });
    connect(&theme_, &Theme::changed, this, &ThemeMenu::restyle);
    restyle();
}

// The colour is fixed into the icon when it is made, so a new palette needs a new icon.
void ThemeMenu::restyle() { setIcon(icons::icon(QStringLiteral("circle.lefthalf.filled"), theme_.palette().ink2, 18)); }
