/*
 * Puts the book chat into a window-modal sheet. Without an open library and a selected book the
 * constructor stops early, leaving copilot() null and the sheet without content.
 */
#include "draft/CopilotSheet.h"

#include <QVBoxLayout>

#include "library/LibraryModel.h"
#include "text/Graphemes.h"
#include "text/UiText.h"
#include "writing_ai/BookCopilot.h"

CopilotSheet::CopilotSheet(LibraryModel& model, const QString& passage, QWidget* parent) : Sheet(QString(), parent) {
    setObjectName(QStringLiteral("copilot-sheet"));
    setWindowTitle(uiText("Copilot"));
    setMinimumSize(390, 350);
    resize(490, 500);
    if (!model.library() || !model.selectedBookID()) return;
    setTitle(uiText("Copilot"));
    // Escape closes a sheet already; Done says so.
    setCloseControl(uiText("Done"));
    // Cut by graphemes, so a character made of several code points is not split at the limit.
    copilot_ = new BookCopilot(model, *model.selectedBookID(),
                               firstGraphemes(passage, BookCopilot::longestPassage), this);
    body()->addWidget(copilot_, 1);
}

CopilotSheet* CopilotSheet::open(LibraryModel& model, const QString& passage, QWidget* window) {
    auto* sheet = new CopilotSheet(model, passage, window);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet->setWindowModality(Qt::WindowModal);
    // Named in full because the static open hides the inherited one.
    sheet->QDialog::open();
    return sheet;
}
