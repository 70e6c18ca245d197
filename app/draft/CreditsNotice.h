#pragma once
// The row under the chapter editor while the account's credits are used up: AI help is
// paused, with ways to the AI settings, the account's billing page and a fresh look at
// the balance.

#include <QWidget>

class LibraryModel;
class QLabel;
class QAbstractButton;

class CreditsNotice : public QWidget {
    Q_OBJECT
public:
    explicit CreditsNotice(LibraryModel& model, QWidget* parent = nullptr);

    QAbstractButton* settingsButton() const { return settings_; }
    QAbstractButton* creditsLink() const { return credits_; }
    QAbstractButton* refreshButton() const { return refresh_; }

private:
    void openBilling();

    LibraryModel& model_;
    QLabel* text_;
    QAbstractButton* settings_;
    QAbstractButton* credits_;
    QAbstractButton* refresh_;
};
