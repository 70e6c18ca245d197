#pragma once
// Shows the read-only account book while the library model names one, over the open
// library, and clears the book when the window closes.

#include <QObject>
#include <QPointer>

#include "account/AccountReadOnlyBook.h"

class LibraryModel;
class QWidget;

class ReadOnlyBookPresenter : public QObject {
    Q_OBJECT
public:
    ReadOnlyBookPresenter(LibraryModel& model, QWidget* window);

    AccountReadOnlyBook* sheet() const { return sheet_; }

private:
    void present();

    LibraryModel& model_;
    QWidget* window_;
    QPointer<AccountReadOnlyBook> sheet_;
};
