/*
 * Builds the labels, link buttons, rows and rules that the account screen puts together. Each
 * function returns a widget owned by the parent it is given; a null parent leaves ownership to the
 * caller. Where a colour comes from the theme, the widget registers its own followTheme callback,
 * so callers do not recolour it.
 */
#include "account/AccountScreenParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "controls/LeadingEdge.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace account_screen {

QFont callout() { return Type::body(); }

QFont headline() { return Type::headline(); }

QLabel* line(const QString& text, const QFont& font, QWidget* parent, bool secondary, bool selectable) {
    auto* label = new QLabel(text, parent);
    // Markup in the text, such as <b>, appears as typed instead of being rendered.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    if (selectable) label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    if (secondary)
        followTheme(label, [label] {
            // The palette is copied and one role changed, so the label's other colours stay as
            // they were.
            QPalette colours = label->palette();
            colours.setColor(QPalette::WindowText, currentPalette().muted);
            label->setPalette(colours);
        });
    alignToLeadingEdge(label);
    return label;
}

QPushButton* link(const QString& text, QWidget* parent, const QString& symbol) {
    auto* button = new QPushButton(text, parent);
    button->setFont(callout());
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    button->setStyleSheet(QStringLiteral(
        "QPushButton { border: none; padding: 0; margin: 0; text-align: left; background: transparent; }"));
    followTheme(button, [button, symbol] {
        QPalette colours = button->palette();
        colours.setColor(QPalette::ButtonText, currentPalette().link);
        button->setPalette(colours);
        // The icon is drawn in a fixed colour, so it has to be made again with each theme change.
        // An empty symbol leaves the button without one.
        if (!symbol.isEmpty()) button->setIcon(icons::icon(symbol, currentPalette().link, 14));
    });
    return button;
}

QWidget* labelledRow(const QString& label, QWidget* value, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::m);
    QLabel* name = line(label, Type::body(), row);
    // line() turns wrapping on; a row label stays on one line beside its value.
    name->setWordWrap(false);
    layout->addWidget(name);
    layout->addStretch(1);
    // The row takes ownership, so the value may be created without a parent.
    value->setParent(row);
    layout->addWidget(value);
    return row;
}

QWidget* divider(QWidget* parent) {
    auto* rule = new QWidget(parent);
    rule->setFixedHeight(1);
    rule->setAutoFillBackground(true);
    followTheme(rule, [rule] {
        QPalette colours = rule->palette();
        colours.setColor(QPalette::Window, currentPalette().border);
        rule->setPalette(colours);
    });
    return rule;
}

}  // namespace account_screen
