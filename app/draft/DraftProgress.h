#pragma once
// The writing-aid chips of the word-count bar: autocomplete, proofreading, typewriter
// mode and the writing sprint. Each shows whether its aid is on; a click opens the
// aid's settings or, for typewriter mode, switches it. The proofreading chip is left
// out while the model holds no proofreading settings; the sprint chip redraws every
// second while the bar shows.

#include <QFrame>
#include <QPointer>
#include <QWidget>

class AidChip;
class LibraryModel;
class QTimer;

class DraftProgress : public QWidget {
    Q_OBJECT
public:
    explicit DraftProgress(LibraryModel& model, QWidget* parent = nullptr);

    AidChip* autocompleteChip() const { return autocomplete_; }
    AidChip* proofreadChip() const { return proofread_; }
    AidChip* typewriterChip() const { return typewriter_; }
    AidChip* sprintChip() const { return sprint_; }
    QTimer* sprintTimer() const { return sprintTimer_; }
    // The open popovers, or null.
    QFrame* autocompletePopover() const { return autocompleteOpen_.data(); }
    QFrame* proofreadPopover() const { return proofreadOpen_.data(); }
    QFrame* sprintPopover() const { return sprintOpen_.data(); }
    void openAutocompleteSettings();
    void openProofreadSettings();
    void switchTypewriter();
    void openSprint();
    void refreshSprint();
    // The aid chips keep only their symbols while the bar lacks room for `fullWidth`.
    void setCompact(bool compact);
    int fullWidth() const;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void refresh();
    // A popup above `chip` holding `content`.
    QFrame* openPopover(AidChip* chip, QWidget* content, const QString& name);

    LibraryModel& model_;
    AidChip* autocomplete_;
    AidChip* proofread_;
    AidChip* typewriter_;
    AidChip* sprint_;
    QTimer* sprintTimer_;
    QPointer<QFrame> autocompleteOpen_;
    QPointer<QFrame> proofreadOpen_;
    QPointer<QFrame> sprintOpen_;
};
