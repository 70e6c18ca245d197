#pragma once
// A timed writing sprint with a word goal, set up, run and logged from the word-count
// bar. The sprint itself lives in the library model until it is logged; the core
// decides every clock and count, this view redraws once a second while it shows.

#include <cstdint>

#include <QWidget>

#include <quenbar/records.h>

class LibraryModel;
class QComboBox;
class QLabel;
class QTimer;
class StyledButton;

class DraftSprint : public QWidget {
    Q_OBJECT
public:
    explicit DraftSprint(LibraryModel& model, QWidget* parent = nullptr);

    QComboBox* durationPicker() const { return duration_; }
    QComboBox* goalPicker() const { return goal_; }
    StyledButton* startButton() const { return start_; }
    QLabel* clockLabel() const { return clock_; }
    QLabel* goalLabel() const { return goalLine_; }
    // "Pause" or "Resume"; hidden once done.
    StyledButton* pauseButton() const { return pause_; }
    // "Stop sprint", or "Log sprint" once done.
    StyledButton* finishButton() const { return finish_; }
    QTimer* timer() const { return timer_; }
    // Reads the clock and the sprint's book again.
    void refresh();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void start();
    void pauseOrResume();
    void finish();
    quenbar::SprintSetup chosenSetup() const;

    LibraryModel& model_;
    quenbar::SprintPresets presets_;
    quenbar::SprintView view_;
    int64_t now_ = 0;
    uint64_t words_ = 0;
    QWidget* setupPage_;
    QWidget* runPage_;
    QComboBox* duration_;
    QComboBox* goal_;
    StyledButton* start_;
    QLabel* clock_;
    QLabel* goalLine_;
    StyledButton* pause_;
    StyledButton* finish_;
    QTimer* timer_;
};
