#include "library/LibraryModel.h"

#include "ai_reports_service/GuardianReview.h"

// The review drops the previous book's findings with every change of the selected book.
GuardianReview& LibraryModel::guardian() {
    if (!guardian_) {
        guardian_ = std::make_shared<GuardianReview>(defaults_, writingAI());
        guardian_->selectBook(selectedBookID_);
        connect(this, &LibraryModel::selectedBookIDChanged, guardian_.get(),
                [this] { guardian_->selectBook(selectedBookID_); });
    }
    return *guardian_;
}
