#pragma once
// The library's sprints section: a timed sprint that belongs to no book, with a length
// and word goal, a clock that ticks while the section shows, the words the writer
// enters, and the recent sprints. The sprint lives in the library model.

#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class LibraryModel;
class QComboBox;
class QLabel;
class QLineEdit;
class QProgressBar;
class QTimer;
class QVBoxLayout;
class StyledButton;

class LibrarySprints : public QWidget {
    Q_OBJECT
public:
    LibrarySprints(LibraryModel& model, quenbar::SprintPresets presets, QWidget* parent = nullptr);

    QComboBox* durationPicker() const { return duration_; }
    QComboBox* goalPicker() const { return goal_; }
    QLabel* clockLabel() const { return clock_; }
    QLabel* wordsLabel() const { return words_; }
    QLineEdit* wordsField() const { return wordsField_; }
    QTimer* timer() const { return timer_; }
    // The shown buttons by their texts, in row order.
    std::vector<StyledButton*> buttons() const;
    StyledButton* button(const QString& text) const;
    QStringList recentLines() const;
    // Reads the clock again and redraws.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void loadRecords();
    void log();
    void showRecords();

    LibraryModel& model_;
    quenbar::SprintPresets presets_;
    std::vector<quenbar::SprintRecord> records_;
    int64_t now_ = 0;
    QComboBox* duration_;
    QComboBox* goal_;
    QLabel* clock_;
    QProgressBar* bar_;
    QLabel* words_;
    QWidget* buttonRow_;
    StyledButton* start_;
    StyledButton* pause_;
    StyledButton* resume_;
    StyledButton* stop_;
    StyledButton* log_;
    StyledButton* reset_;
    QLineEdit* wordsField_;
    QLabel* recentTitle_;
    QVBoxLayout* recent_;
    QTimer* timer_;
};
