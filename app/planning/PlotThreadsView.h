#pragma once
// The plot-threads board of a book: the headline, the form for a new thread and
// the threads by status, each a PlotThreadCard. Every reload reads the board
// afresh and updates the cards in place by thread id.

#include <map>
#include <optional>
#include <string>

#include <QWidget>

#include <quenbar/records.h>

#include "planning/Rereading.h"

class DisclosureGroup;
class PlanningView;
class PlotThreadCard;
class QComboBox;
class QLabel;
class QLineEdit;
class QVBoxLayout;
class StyledButton;

class PlotThreadsView : public QWidget {
    Q_OBJECT
public:
    explicit PlotThreadsView(PlanningView& host);

    void reload();
    // As wide as the page allows: the host aligns its content to the leading edge.
    QSize sizeHint() const override;

    QLabel* headline() const { return headline_; }
    DisclosureGroup* newThread() const { return newThread_; }
    QLineEdit* titleInput() const { return title_; }
    QLineEdit* summaryInput() const { return summary_; }
    QComboBox* colorPicker() const { return color_; }
    StyledButton* addButton() const { return add_; }
    QLabel* emptyText() const { return empty_; }
    // The section headers shown, in board order.
    std::vector<QLabel*> sectionHeaders() const;
    PlotThreadCard* card(const std::string& threadId) const;

private:
    void readOnce();
    void addThread();
    void updateAddButton();
    void confirmDeletion(const std::string& threadId);

    PlanningView& host_;
    std::optional<quenbar::ThreadBoard> board_;
    QWidget* page_ = nullptr;
    QLabel* headline_ = nullptr;
    DisclosureGroup* newThread_ = nullptr;
    QLineEdit* title_ = nullptr;
    QLineEdit* summary_ = nullptr;
    QComboBox* color_ = nullptr;
    StyledButton* add_ = nullptr;
    QLabel* empty_ = nullptr;
    QVBoxLayout* sections_ = nullptr;
    std::map<quenbar::ThreadStatus, QLabel*> headers_;
    std::map<std::string, PlotThreadCard*> cards_;
    Rereading rereading_;
};
