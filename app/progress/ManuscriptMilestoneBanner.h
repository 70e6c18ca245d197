#pragma once
// The core's next step for a book that passed a milestone, as a strip across the
// draft: a headline, a sentence, a button to the offered screen and a dismiss button.
// The offer is read on a worker and dropped when the book changed meanwhile.

#include <optional>

#include <QFuture>
#include <QWidget>

#include <quenbar/records.h>

class LibraryModel;
class QLabel;
class QToolButton;
class StyledButton;

class ManuscriptMilestoneBanner : public QWidget {
    Q_OBJECT
public:
    ManuscriptMilestoneBanner(LibraryModel& model, const quenbar::ProjectSummary& book, QWidget* parent = nullptr);
    ~ManuscriptMilestoneBanner() override;

    const std::optional<quenbar::ManuscriptOffer>& offer() const { return offer_; }
    // The symbol before the headline.
    const QString& symbol() const { return symbol_; }
    StyledButton* actionButton() const { return action_; }
    QToolButton* dismissButton() const { return dismiss_; }
    // A newer summary of the same book: loads again when it changed.
    void setBook(const quenbar::ProjectSummary& book);
    void dismiss();
    void act();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void load();
    void display(std::optional<quenbar::ManuscriptOffer> offer);
    bool markSeen();

    LibraryModel& model_;
    quenbar::ProjectSummary book_;
    std::optional<quenbar::ManuscriptOffer> offer_;
    QString symbol_;
    QFuture<std::optional<quenbar::ManuscriptOffer>> task_;
    int64_t loadingKey_ = 0;
    QLabel* icon_;
    QLabel* title_;
    QLabel* body_;
    StyledButton* action_;
    QToolButton* dismiss_;
};
