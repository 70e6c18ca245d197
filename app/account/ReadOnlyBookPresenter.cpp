#include "account/ReadOnlyBookPresenter.h"

#include <QTimer>

#include "account/AccountReadOnlyBook.h"
#include "library/LibraryModel.h"

ReadOnlyBookPresenter::ReadOnlyBookPresenter(LibraryModel& model, QWidget* window)
    : QObject(window), model_(model), window_(window) {
    // Presented after the change that raised it, never inside the model's setter.
    connect(&model_, &LibraryModel::readOnlyBookChanged, this,
            [this] { QTimer::singleShot(0, this, &ReadOnlyBookPresenter::present); });
    if (model_.readOnlyBook()) QTimer::singleShot(0, this, &ReadOnlyBookPresenter::present);
}

void ReadOnlyBookPresenter::present() {
    const auto& book = model_.readOnlyBook();
    if (sheet_ && (!book || sheet_->book().id != book->id)) {
        sheet_->reject();
        sheet_ = nullptr;
    }
    // Without an open library there is nothing to read.
    if (!book || sheet_ || !model_.library()) return;
    sheet_ = new AccountReadOnlyBook(*book, model_.library(), model_, window_);
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    sheet_->open();
}
