#pragma once
// The strip along the bottom of the chapter editor: the open chapter's word count
// and reading time, a running or just finished continuity check, the writing-aid chips,
// and what the editor's inline suggestion is doing.

#include <QString>
#include <QWidget>
#include <optional>

class DailyGoalControl;
class DraftProgress;
class LibraryModel;
class QLabel;

class StatusBar : public QWidget {
    Q_OBJECT
public:
    explicit StatusBar(LibraryModel& model, QWidget* parent = nullptr);

    // The editor's activity text, shown as it comes; none hides the item.
    void setSuggesting(std::optional<QString> text);
    const std::optional<QString>& suggesting() const { return suggesting_; }
    DraftProgress* draftProgress() const { return progress_; }
    DailyGoalControl* dailyGoal() const { return goal_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void showWordCount();
    // Folds the aid chips to their symbols when the row would not fit.
    void fitItems();
    void showContinuity();
    void restyle();

    LibraryModel& model_;
    QWidget* items_;
    QLabel* words_;
    QLabel* readingTime_;
    DraftProgress* progress_;
    DailyGoalControl* goal_;
    QWidget* checking_;
    QLabel* checkingText_;
    QWidget* checked_;
    QLabel* checkedSymbol_;
    QLabel* checkedText_;
    QWidget* suggestion_;
    QLabel* suggestionText_;
    std::optional<QString> suggesting_;
};
