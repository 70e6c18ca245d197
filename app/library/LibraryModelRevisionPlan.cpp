// The revision plan's sheet: which book it is up for, and saving the plan.

#include "library/LibraryModel.h"

bool LibraryModel::saveRevisionPlan(const quenbar::RevisionPlan& plan, const std::string& bookId) {
    if (!library_ || selectedBookID_ != bookId) return false;
    if (!flushPendingSave()) return false;
    library_->revisionPlanSave(bookId, plan);
    scheduleAccountSync();
    reloadBooks();
    return true;
}

void LibraryModel::setRevisionPlanBook(std::optional<std::string> value) {
    store(revisionPlanBook_, std::move(value), &LibraryModel::revisionPlanBookChanged);
}
