/*
 * Keeps one account sheet in step with the account's showingAccount flag. Each change queues
 * present(), which opens a sheet when the flag is set and none exists, or rejects the open one
 * when the flag is cleared. When the sheet finishes, the flag is cleared in turn.
 */
#include "shell/AccountSheetPresenter.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "library/AccountWorkspace.h"
#include "account/QuenbarAccountView.h"
#include "controls/Sheet.h"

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
    // Delete-on-close empties the QPointer, so a later request builds a new sheet, while repeated
    // changes leave an open one alone.
    if (sheet_) return;
    auto* sheet = new Sheet(QString(), window_);
    sheet_ = sheet;
    sheet_->setObjectName(QStringLiteral("account-sheet"));
    sheet_->setWindowTitle(QStringLiteral("Quenbar"));
    sheet_->setAttribute(Qt::WA_DeleteOnClose);
    // The account view brings its own title and its "Done".
    sheet->titleLabel()->hide();
    auto* view = new QuenbarAccountView(account_, true, sheet_);
    sheet->body()->addWidget(view);
    sheet_->resize(sheet_->sizeHint());
    connect(view, &QuenbarAccountView::dismiss, sheet_, &QDialog::reject);
    connect(sheet_, &QDialog::finished, this, [this] { account_.setShowingAccount(false); });
    sheet_->open();
}
