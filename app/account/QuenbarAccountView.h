#pragma once
// The account screen: the one account session's state as the writer sees it (signed out,
// a code waiting in the browser, locked, signed in with plan, credits and conflicts),
// the library switch, sync, sign-out, the writing-AI and backup details of the active
// library, and the tester server fields where the build allows one. It renders the
// workspace again whenever the workspace reports a change and keeps only view state.

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <optional>

#include "library/AccountWorkspace.h"

class DisclosureGroup;
class QDialog;
class QLabel;
class QLineEdit;
class QVBoxLayout;

class QuenbarAccountView : public QWidget {
    Q_OBJECT
public:
    enum class Detail { writingAI, backups };

    // The sheet form has "Done" and a wider minimum; embedded it has neither.
    QuenbarAccountView(AccountWorkspace& account, bool isSheet, QWidget* parent = nullptr);
    ~QuenbarAccountView() override;

    bool isSheet() const { return isSheet_; }
    const std::optional<Detail>& detail() const { return detail_; }
    void setDetail(std::optional<Detail> detail);
    QDialog* detailSheet() const { return detailSheet_; }

    // Where the account's book lists sit in the signed-in block, after the account-books
    // writing picker and before the conflicts; the widget added here survives re-renders.
    QVBoxLayout* bookListsSlot() const { return bookListsSlot_; }

    // How links and the sign-in page are opened; the desktop's browser unless replaced.
    void setOpener(AccountWorkspace::Opener opener) { opener_ = std::move(opener); }

    QSize sizeHint() const override { return {510, 470}; }

signals:
    // "Done" of the sheet form: the presenter closes the sheet.
    void dismiss();

private:
    void render();
    void scheduleRender();
    void buildStatic(QVBoxLayout* column);
    QWidget* accountBlock();
    QWidget* signedInBlock(const AccountSummary& summary);
    QWidget* signedOutBlock();
    QWidget* lockedBlock();
    QWidget* checkingBlock();
    QWidget* sessionEndedBlock();
    QWidget* writingAIGroup();
    QWidget* testerServer();
    void loadTesterFields();
    void openDetail();
    void open(const QUrl& url);
    void watchWritingConnections();

    AccountWorkspace& account_;
    bool isSheet_;
    bool renderPending_ = false;
    QString serverAddress_;
    QString websiteAddress_;
    std::optional<Detail> detail_;
    AccountWorkspace::Opener opener_;

    QVBoxLayout* blockHolder_ = nullptr;
    QPointer<QWidget> block_;
    QVBoxLayout* writingHolder_ = nullptr;
    QPointer<QWidget> writingGroup_;
    QLabel* messageLabel_ = nullptr;
    QWidget* bookLists_ = nullptr;
    QVBoxLayout* bookListsSlot_ = nullptr;
    DisclosureGroup* tester_ = nullptr;
    QLineEdit* serverField_ = nullptr;
    QLineEdit* websiteField_ = nullptr;
    QPointer<QDialog> detailSheet_;
    QList<QMetaObject::Connection> writingWatch_;
};
