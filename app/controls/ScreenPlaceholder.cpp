/*
 * Centres a screen's label and a fixed line of copy in the space it is given. The labels take
 * their colours from style sheets and the background is painted from the palette, so a theme
 * change has to renew the first and repaint the second.
 */
#include "controls/ScreenPlaceholder.h"

#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

ScreenPlaceholder::ScreenPlaceholder(const quenbar::Screen& screen, QWidget* parent)
    : QWidget(parent),
      name_(new QLabel(QString::fromStdString(screen.label), this)),
      line_(new QLabel(QString::fromStdString(quenbar::bindings::copyText(quenbar::CopyKey::notBuiltYet)), this)) {
    auto* column = new QVBoxLayout(this);
    column->setSpacing(Space::s);
    // Equal stretches above and below keep the two labels together in the middle.
    column->addStretch(1);
    name_->setFont(Type::pageTitle());
    line_->setFont(Type::body());
    // The order of this list is also their order from top to bottom.
    for (auto* label : {name_, line_}) {
        label->setAlignment(Qt::AlignCenter);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    column->addStretch(1);
    followTheme(this, [this] {
        name_->setStyleSheet(QStringLiteral("color: %1;").arg(currentPalette().ink.name()));
        line_->setStyleSheet(QStringLiteral("color: %1;").arg(currentPalette().muted.name()));
        update();
    });
}

void ScreenPlaceholder::paintEvent(QPaintEvent*) { QPainter(this).fillRect(rect(), currentPalette().bgCanvas); }
