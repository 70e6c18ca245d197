/*
 * Puts a title and a button in one row, both children of the sheet, and appends that row to
 * whatever the column already holds.
 */
#include "search/SheetHeader.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "text/UiText.h"
#include "theme/Font.h"

StyledButton* addSheetHeader(QDialog& sheet, QVBoxLayout& column, const QString& title) {
    auto* header = new QHBoxLayout;
    auto* label = new QLabel(title, &sheet);
    label->setFont(Font::system(17, QFont::DemiBold));
    header->addWidget(label, 0, Qt::AlignVCenter);
    header->addStretch(1);
    auto* close = new StyledButton(ButtonKind::secondary, uiText("Close"), &sheet);
    QObject::connect(close, &StyledButton::clicked, &sheet, &QDialog::reject);
    header->addWidget(close, 0, Qt::AlignVCenter);
    // The column takes ownership of the row here, so the row is created without a parent.
    column.addLayout(header);
    return close;
}
