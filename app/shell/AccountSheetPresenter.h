#pragma once
// Shows the account screen as a sheet over the main window while the account session
// asks for it, and clears the request when the sheet closes.

#include <QObject>
#include <QDialog>
#include <QPointer>

class AccountWorkspace;
class QDialog;
class QWidget;

class AccountSheetPresenter : public QObject {
    Q_OBJECT
public:
    // The sheet opens over `window`.
    AccountSheetPresenter(AccountWorkspace& account, QWidget* window);

    QDialog* sheet() const { return sheet_; }

private:
    void present();

    AccountWorkspace& account_;
    QWidget* window_;
    QPointer<QDialog> sheet_;
};
