/*
 * Builds the delete question as a sheet and shows it with open(), which returns at once, so
 * callers get the sheet back before the user has answered and learn of a yes only through the
 * callback.
 */
#include "controls/DeleteConfirmation.h"

#include "text/UiText.h"

Sheet* openDeleteConfirmation(QWidget* parent, const QString& question, std::function<void()> confirmed) {
    auto* sheet = new Sheet(question, parent);
    sheet->setObjectName(QStringLiteral("confirm-delete"));
    sheet->setCloseControl(uiText("Cancel"));
    SheetButton* remove = sheet->addActionButton(SheetAction::destructive, uiText("Delete"));
    // The sheet is the context object, so the connection and the callback it holds go when the
    // sheet does.
    QObject::connect(remove, &QAbstractButton::clicked, sheet, [sheet, confirmed = std::move(confirmed)] {
        // Closed first, as a message box is; the sheet itself goes only later.
        sheet->accept();
        confirmed();
    });
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    sheet->open();
    return sheet;
}
