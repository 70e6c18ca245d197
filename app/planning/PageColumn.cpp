/*
 * Nests a page widget inside the tool, so the page can be hidden while the tool remains. The
 * returned pointers belong to the tool through Qt's parent links and are valid only while it
 * lives; the tool must not have a layout beforehand.
 */
#include "planning/PageColumn.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

PageColumn makePageColumn(QWidget* tool, const QString& heading, int spacing) {
    auto* outer = new QVBoxLayout(tool);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* page = new QWidget(tool);
    outer->addWidget(page);
    auto* column = new QVBoxLayout(page);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(spacing);
    column->setAlignment(Qt::AlignTop);

    auto* title = new QLabel(heading, page);
    title->setFont(Type::pageTitle());
    followTheme(title, [title] { setTextColor(title, currentPalette().ink); });
    auto* row = new QHBoxLayout;
    row->addWidget(title, 0, Qt::AlignVCenter);
    row->addStretch(1);
    column->addLayout(row);
    return {page, column, row, title};
}
