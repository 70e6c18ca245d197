#pragma once
// The library home's getting-started card: three first steps with their switches
// and buttons, folded under "Getting Started · n/3 done" until dismissed for good.
// The core computes the card; it is fetched on a worker whenever the books change.

#include <QWidget>
#include <optional>

#include <quenbar/records.h>

class LibraryModel;
class QVBoxLayout;

class GettingStartedCard : public QWidget {
    Q_OBJECT
public:
    explicit GettingStartedCard(LibraryModel& model, QWidget* parent = nullptr);

    const std::optional<quenbar::GettingStarted>& card() const { return card_; }
    void refresh();
    void markStep(quenbar::ChecklistStepId step, bool done);
    void perform(const quenbar::ChecklistAction& action);
    void dismiss();

signals:
    void cardChanged();

private:
    void setCard(std::optional<quenbar::GettingStarted> card);
    void rebuild();

    LibraryModel& model_;
    QVBoxLayout* column_;
    QWidget* shown_ = nullptr;
    bool expanded_ = false;
    std::optional<quenbar::GettingStarted> card_;
    // A newer fetch makes an older one's result count for nothing.
    int generation_ = 0;
};
