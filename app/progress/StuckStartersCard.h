#pragma once
// Starters for a stalled writer, below the chapter editor: "Stuck? Pick a starter."
// with the core's prompts, "Not now" and "Don't show this again". The card asks the
// library model every three seconds while the editor shows; the model decides.

#include <vector>

#include <QWidget>

#include <quenbar/records.h>

class LibraryModel;
class QPushButton;
class QTimer;
class StyledButton;

class StuckStartersCard : public QWidget {
    Q_OBJECT
public:
    explicit StuckStartersCard(LibraryModel& model, QWidget* parent = nullptr);

    QWidget* card() const { return card_; }
    QPushButton* startersMenu() const { return menu_; }
    StyledButton* notNowButton() const { return notNow_; }
    StyledButton* neverButton() const { return never_; }
    QTimer* stallTimer() const { return timer_; }
    // Types the starter's opening into the key window's editor.
    void choose(const quenbar::StarterPrompt& starter);
    // One stall check, as the timer runs it.
    void check();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();

    LibraryModel& model_;
    std::vector<quenbar::StarterPrompt> starters_;
    QWidget* card_;
    QPushButton* menu_;
    StyledButton* notNow_;
    StyledButton* never_;
    QTimer* timer_;
};
