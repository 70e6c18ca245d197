#pragma once
// The writing-progress card of the library home: collapsed to its header until the
// writer opens it, then today against the goal, the streak, the month and the time
// spent, a chart of recent days, the goal editor and the full statistics.

#include <optional>

#include <QFrame>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

#include <quenbar/records.h>

#include "controls/ButtonStyles.h"
#include "progress/AnalyticsSheet.h"

class LibraryModel;
class QLabel;
class QToolButton;
class QVBoxLayout;

class LibraryProgress : public QWidget {
    Q_OBJECT
public:
    explicit LibraryProgress(LibraryModel& model, QWidget* parent = nullptr);

    QToolButton* header() const { return header_; }
    bool expanded() const { return expanded_; }
    const std::optional<quenbar::WritingProgressCard>& page() const { return page_; }
    // The row's texts, the goal button and "Full Analytics", while shown.
    QStringList rowTexts() const;
    StyledButton* goalButton() const { return goalButton_.data(); }
    StyledButton* analyticsButton() const { return analyticsButton_.data(); }
    QFrame* goalPopover() const { return goalPopover_.data(); }
    QLineEdit* goalField() const { return goalField_.data(); }
    AnalyticsSheet* analyticsSheet() const { return sheet_.data(); }

    void toggle();
    void openGoalEditor();
    void saveGoal();
    void openAnalytics();

private:
    void load();
    void rebuild();

    LibraryModel& model_;
    bool expanded_ = false;
    std::optional<quenbar::WritingProgressCard> page_;
    QToolButton* header_;
    QVBoxLayout* column_;
    QPointer<QWidget> body_;
    QPointer<StyledButton> goalButton_;
    QPointer<StyledButton> analyticsButton_;
    QPointer<QFrame> goalPopover_;
    QPointer<QLineEdit> goalField_;
    QPointer<AnalyticsSheet> sheet_;
};
