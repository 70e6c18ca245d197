/*
 * Builds a heading and a button whose click hands the book's id to the model through
 * setExportID().
 */
#include "planning/ExportManuscriptView.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

ExportManuscriptView::ExportManuscriptView(PlanningView& host) : QWidget(&host) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::l);
    column->setAlignment(Qt::AlignTop);
    auto* title = new QLabel(uiText("Export"), this);
    title->setFont(Type::pageTitle());
    followTheme(title, [title] { setTextColor(title, currentPalette().ink); });
    column->addWidget(title);

    button_ = new StyledButton(ButtonKind::primary, uiText("Export manuscript…"), this);
    auto* row = new QHBoxLayout;
    row->addWidget(button_);
    row->addStretch(1);
    column->addLayout(row);
    // The host is not kept as a member. The handler holds the model's address and a copy of the id
    // taken now, so a click uses the book the host had at construction, and the model must live as
    // long as the button can be clicked.
    LibraryModel* model = &host.model();
    connect(button_, &QAbstractButton::clicked, this, [model, id = host.book().id] { model->setExportID(id); });
}
