// An account book the plan does not let the writer edit is never opened: it is shown
// read-only instead, so nothing typed can reach it and nothing of it is saved.

#include "library/AccountWorkspace.h"
#include "library/LibraryModel.h"

void LibraryModel::setReadOnlyBook(std::optional<quenbar::ProjectSummary> value) {
    store(readOnlyBook_, std::move(value), &LibraryModel::readOnlyBookChanged);
}

bool LibraryModel::showsReadOnly(const std::string& bookId) {
    const AccountWorkspace* account = accountWorkspace();
    if (!account || account->canEditBook(bookId, *this)) return false;
    for (const auto& book : books_)
        if (book.id == bookId) setReadOnlyBook(book);
    return true;
}
