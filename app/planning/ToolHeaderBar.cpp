/*
 * Draws the row above an open tool, with a back button and an optional pin button. A reload asks
 * the library for the header of the host's current book and screen, and both buttons act on the
 * header last read. Without a header the whole row is hidden and clicks do nothing.
 */
#include "planning/ToolHeaderBar.h"

#include <QHBoxLayout>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "planning/PlanningView.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

ToolHeaderBar::ToolHeaderBar(PlanningView& host) : QWidget(&host), host_(host) {
    setObjectName("toolHeader");
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::s);
    back_ = new StyledButton(ButtonKind::quiet, QString(), this);
    back_->setObjectName("toolHeaderBack");
    back_->setIconSize(QSize(16, 16));
    pin_ = new StyledButton(ButtonKind::secondary, QString(), this);
    pin_->setObjectName("toolHeaderPin");
    row->addWidget(back_, 0, Qt::AlignVCenter);
    row->addWidget(pin_, 0, Qt::AlignVCenter);
    row->addStretch(1);

    connect(back_, &QAbstractButton::clicked, this, [this] {
        if (header_) host_.model().showScreen(header_->backScreenId);
    });
    connect(pin_, &QAbstractButton::clicked, this, [this] {
        if (!header_) return;
        // Copied so the library call keeps its grid and tool id even if a reload replaces header_
        // meanwhile.
        const quenbar::ToolHeader header = *header_;
        host_.run([&](PlanningView::Library& library) {
            library.toolGridPin(host_.book().id, header.grid, header.toolId);
        });
    });
    connect(&host_, &PlanningView::reload, this, &ToolHeaderBar::reload);
    followTheme(this, [this] { restyle(); });
    reload();
}

void ToolHeaderBar::reload() {
    // A failed read must not leave the previous screen's back target in place.
    header_.reset();
    host_.read([&](PlanningView::Library& library) {
        header_ = library.toolHeader(host_.book().id, host_.screen().id);
    });
    setVisible(header_.has_value());
    if (!header_) return;
    back_->setText(QString::fromStdString(header_->backLabel));
    // The new text can need another width, so the layout is told to ask for the size again.
    back_->updateGeometry();
    pin_->setVisible(header_->pin.has_value());
    if (header_->pin) {
        pin_->setText(QString::fromStdString(header_->pin->label));
        pin_->setToolTip(QString::fromStdString(header_->pin->tooltip));
        pin_->setEnabled(header_->pin->enabled);
        pin_->updateGeometry();
    }
}

// The icon is made in a fixed colour, so a theme change needs a new one.
void ToolHeaderBar::restyle() {
    back_->setIcon(icons::icon(QStringLiteral("chevron.left"), currentPalette().ink2, 16));
}
