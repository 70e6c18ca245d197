#pragma once
// The "Continuity impact" sheet of one story-bible entry: the manuscript passages the
// entry touches, best chapters first, each opening in the chapter editor with the
// passage marked while its chapter is unchanged since the search.

#include <QFuture>
#include <optional>
#include <vector>

#include <quenbar/records.h>

#include "bible_service/MeaningSearch.h"
#include "controls/Sheet.h"

class LibraryModel;
class QLabel;
class QVBoxLayout;
class Spinner;
class StyledButton;

class BibleImpactView : public Sheet {
    Q_OBJECT
public:
    BibleImpactView(LibraryModel& model, quenbar::ProjectSummary book, quenbar::BibleEntry entry,
                    QWidget* parent = nullptr);
    ~BibleImpactView() override;

    const std::vector<BibleImpactHit>& hits() const { return hits_; }
    const QString& message() const { return message_; }
    bool loading() const { return loading_; }
    // The passage buttons as listed, in order.
    std::vector<StyledButton*> hitButtons() const;

    void refreshSearch();
    void openHit(const BibleImpactHit& hit);

signals:
    void stateChanged();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void run();
    void showHits();
    void refresh();

    LibraryModel& model_;
    quenbar::ProjectSummary book_;
    quenbar::BibleEntry entry_;
    std::vector<BibleImpactHit> hits_;
    QString message_;
    bool loading_ = true;
    int refreshCount_ = 0;
    std::optional<QFuture<MeaningSearch::Outcome<MeaningSearch::Impact>>> task_;

    Spinner* spinner_;
    QLabel* finding_;
    QLabel* messageLabel_;
    QWidget* list_;
    QVBoxLayout* rows_;
    SheetButton* refreshButton_;
};
