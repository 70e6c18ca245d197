#pragma once
// The book sections of the account screen while signed in: the projects of the web
// library with their place and rights, the account drafts kept only on this computer,
// the books whose sync needs a decision, and copying a book of this computer into the
// account. Rebuilt from the workspace
// whenever it or either library's books change.

#include <QPointer>
#include <QUrl>
#include <QWidget>
#include <functional>
#include <optional>
#include <string>

#include "account_service/AccountRecords.h"

class AccountWorkspace;
class LibraryModel;
class Sheet;
class QVBoxLayout;

class AccountBookLists : public QWidget {
    Q_OBJECT
public:
    // `dismiss` closes the screen in its sheet form; the embedded form passes none, and
    // opening a book then closes nothing.
    AccountBookLists(AccountWorkspace& account, std::function<void()> dismiss = {}, QWidget* parent = nullptr);

    // The account's reading page of a project on the browser origin.
    static QUrl readURL(const QUrl& browserOrigin, const std::string& bookId);

    const std::string& chosenDeviceBook() const { return chosenDeviceBook_; }
    void chooseDeviceBook(std::string bookId);
    const std::optional<AccountBook>& chosenActiveBook() const { return chosenActiveBook_; }
    // The make-editable confirmation while it is up.
    Sheet* confirmation() const { return confirmation_; }

    // Builds the sections again from the current state.
    void refresh();

private:
    void refreshLater();
    void follow(LibraryModel* library);
    bool onThisComputer(const std::string& bookId) const;
    QWidget* projectsSection(QWidget* parent);
    QWidget* projectRow(const AccountBook& project, QWidget* parent);
    QWidget* draftsSection(QWidget* parent);
    QWidget* conflictsSection(QWidget* parent);
    QWidget* copySection(QWidget* parent);
    void open(const std::string& bookId);
    void askMakeEditable(const AccountBook& project);

    AccountWorkspace& account_;
    std::function<void()> dismiss_;
    std::string chosenDeviceBook_;
    std::optional<AccountBook> chosenActiveBook_;
    QPointer<Sheet> confirmation_;
    QPointer<LibraryModel> followedCloud_;
    QVBoxLayout* column_ = nullptr;
    QPointer<QWidget> content_;
    bool refreshWaiting_ = false;
};
