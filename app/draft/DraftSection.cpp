/*
 * Looks up the open library with the selected book and chapter for a subclass's reload, and tracks
 * the row widgets such a reload adds to the column and clears again.
 */
#include "draft/DraftSection.h"

#include <QVBoxLayout>

DraftSection::DraftSection(LibraryModel& model, QWidget* parent)
    : QWidget(parent), model_(model), column_(new QVBoxLayout(this)) {
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(spacing);
}

void DraftSection::reloadSection() {
    const auto library = model_.library();
    if (!library) return;
    const auto chapterId = model_.selectedChapterID();
    if (!chapterId) return;
    const auto bookId = model_.selectedBookID();
    if (!bookId) return;
    reload(*library, *bookId, *chapterId);
}

void DraftSection::addRowElement(QWidget* element, Qt::Alignment alignment) {
    rows_.append(element);
    column_->addWidget(element, 0, alignment);
}

void DraftSection::clearRows() {
    // A row may be cleared from one of its own buttons: hide now, delete later.
    for (QWidget* element : rows_) {
        column_->removeWidget(element);
        element->hide();
        element->deleteLater();
    }
    // The deferred deletes run later, so the pointers are forgotten now and a second clear cannot
    // touch a dead row.
    rows_.clear();
}
