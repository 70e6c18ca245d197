/*
 * Stores the draft and library sprints, signalling on every set even if nothing changed, and
 * supplies the word count and time.
 */
#include "library/LibraryModel.h"

void LibraryModel::setDraftSprint(std::optional<quenbar::Sprint> value) {
    draftSprint_ = std::move(value);
    emit draftSprintChanged();
}

uint64_t LibraryModel::sprintBook() const {
    // A running sprint keeps counting its own book when another is selected.
    const std::optional<std::string> id =
        draftSprint_ && draftSprint_->projectId ? draftSprint_->projectId : selectedBookID_;
    // Zero means either no book or one absent from books_.
    if (!id) return 0;
    for (const auto& book : books_)
        if (book.id == *id) return book.wordCount;
    return 0;
}

// A clock given to setClock takes precedence; setting an empty function returns to currentTimeMs.
int64_t LibraryModel::nowMs() const { return clock_ ? clock_() : currentTimeMs(); }

void LibraryModel::setClock(std::function<int64_t()> clock) { clock_ = std::move(clock); }

void LibraryModel::setLibrarySprint(std::optional<quenbar::Sprint> value) {
    librarySprint_ = std::move(value);
    emit librarySprintChanged();
}
