#pragma once
// The continuity check of one book: the last report's summary, the button that runs the
// check (or leads to the writing-AI settings), the running scan, the last failure and,
// once a report exists, its review card, the findings grouped into Open, Intentional and
// Fixed, and the rating card while it is offered. It draws the library model's guardian.

#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>
#include <optional>
#include <utility>
#include <string>
#include <vector>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

class GuardianIssueCard;
class GuardianRatingCard;
class LibraryModel;
class QLabel;
class QVBoxLayout;
class ReportReview;
class Segmented;
class Spinner;
class StyledButton;

class GuardianPanel : public QWidget {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;

    GuardianPanel(LibraryModel& model, std::shared_ptr<Library> db, std::string book, QWidget* parent = nullptr);

    const QString& tab() const { return tab_; }
    void setTab(const QString& tab);

    QLabel* summaryLine() const { return summary_; }
    QLabel* serviceNote() const { return note_; }
    StyledButton* checkButton() const { return check_; }
    StyledButton* setupButton() const { return setup_; }
    StyledButton* cancelButton() const { return cancel_; }
    QLabel* progressLine() const { return progress_; }
    QLabel* messageLine() const { return message_; }
    QLabel* unmatchedLine() const { return unmatched_; }
    QLabel* emptyLine() const { return empty_; }
    Segmented* groupPicker() const { return picker_; }
    ReportReview* review() const;
    GuardianRatingCard* ratingCard() const;
    const std::vector<GuardianIssueCard*>& cards() const { return cards_; }

private:
    void refresh();
    void showReport();
    void showCards();
    void restyle();

    LibraryModel& model_;
    std::shared_ptr<Library> db_;
    std::string book_;
    QString tab_ = QStringLiteral("Open");

    QLabel* summary_ = nullptr;
    QLabel* note_ = nullptr;
    StyledButton* check_ = nullptr;
    StyledButton* setup_ = nullptr;
    QWidget* scanning_ = nullptr;
    Spinner* spinner_ = nullptr;
    StyledButton* cancel_ = nullptr;
    QLabel* progress_ = nullptr;
    QLabel* message_ = nullptr;
    QWidget* report_ = nullptr;
    QVBoxLayout* reportColumn_ = nullptr;
    QPointer<ReportReview> review_;
    QString reviewIdentity_;
    QLabel* unmatched_ = nullptr;
    Segmented* picker_ = nullptr;
    QLabel* empty_ = nullptr;
    QWidget* cardArea_ = nullptr;
    std::vector<GuardianIssueCard*> cards_;
    // What the cards were built from; the same group is not built again.
    std::optional<std::pair<QString, std::vector<quenbar::GuardianIssue>>> built_;
    QPointer<GuardianRatingCard> rating_;
};
