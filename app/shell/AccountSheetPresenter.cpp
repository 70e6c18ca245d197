#include "shell/AccountSheetPresenter.h"

#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>

#include "account/AccountWorkspace.h"
#include "account/QuenbarAccountView.h"

AccountSheetPresenter::AccountSheetPresenter(AccountWorkspace& account, QWidget* window)
    : QObject(window), account_(account), window_(window) {
    // Presented after the change that raised it, never inside the session's setter.
    connect(&account_, &AccountWorkspace::changed, this,
            [this] { QTimer::singleShot(0, this, &AccountSheetPresenter::present); });
}

void AccountSheetPresenter::present() {
    if (!account_.showingAccount()) {
        if (sheet_) sheet_->reject();
        return;
    }
    if (sheet_) return;
    sheet_ = new QDialog(window_);
    sheet_->setObjectName(QStringLiteral("account-sheet"));
    sheet_->setWindowTitle(QStringLiteral("Quenbar"));
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(sheet_);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* view = new QuenbarAccountView(account_, true, sheet_);
    layout->addWidget(view);
    sheet_->resize(view->sizeHint());
    connect(view, &QuenbarAccountView::dismiss, sheet_, &QDialog::reject);
    connect(sheet_, &QDialog::finished, this, [this] { account_.setShowingAccount(false); });
    sheet_->open();
}
