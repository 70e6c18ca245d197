#pragma once
// The write screen of a book: the selected chapter in the prose editor inside a
// centred column, under the top bar and above the status bar. A book without
// chapters shows an empty state; a chapter that did not open shows a failed state.
// Proofreading marks the text, with a ruler beside it and a list in the top bar.

#include <optional>

#include <QWidget>

#include "ProseEdit.h"

class ChapterContinuity;
class ChapterProofreading;
class ChapterTitle;
class CreditsNotice;
class CreditsPause;
class LibraryModel;
class ProofRuler;
class ProofreadingErrorRow;
class ProofreadingMarksMenu;
class QLabel;
class QStackedWidget;
class SelectionToolbar;
class StyledButton;
class StatusBar;
class Theme;
namespace quenbar::editor {
class ProseEditor;
}

class ChapterEditor : public QWidget {
    Q_OBJECT
public:
    ChapterEditor(LibraryModel& model, Theme& theme, QWidget* parent = nullptr);

    quenbar::editor::ProseEditor* proseEditor() const { return editor_; }
    StatusBar* statusBar() const { return statusBar_; }
    ChapterProofreading* proofreading() const { return proofreading_; }
    ProofRuler* proofRuler() const { return ruler_; }
    ProofreadingMarksMenu* proofreadingMarksMenu() const { return marksMenu_; }
    ProofreadingErrorRow* proofreadingErrorRow() const { return errorRow_; }
    CreditsNotice* creditsNotice() const { return creditsNotice_; }
    ChapterContinuity* continuity() const { return continuity_; }

private:
    QWidget* makeEmptyState();
    QWidget* makeChapterPage();
    QWidget* makeEmptyChapterHint(QWidget* parent);
    QWidget* makeFailedState(QWidget* parent);

    // Which state shows and the title of the selected chapter.
    void showSelection();
    // The editor while the selected chapter is the open one, else the failed state.
    void showOpening();
    void showEmptyChapterHint();
    void applyEditorInputs();
    // The selection bar floating over the text, in the title row, or the "Story bible" button there.
    void placeSelectionBar();
    void restyle();
    // The marks, the ruler and the marks menu after new issues or settings.
    void showProofreading();
    void showProofreadingActivity();

    LibraryModel& model_;
    Theme& theme_;
    QStackedWidget* pages_ = nullptr;
    QWidget* emptyState_ = nullptr;
    QWidget* chapterPage_ = nullptr;
    QWidget* titleRow_ = nullptr;
    ChapterTitle* title_ = nullptr;
    QWidget* hint_ = nullptr;
    QWidget* tools_ = nullptr;
    QStackedWidget* opening_ = nullptr;
    quenbar::editor::ProseEditor* editor_ = nullptr;
    QWidget* failed_ = nullptr;
    StatusBar* statusBar_ = nullptr;
    ChapterProofreading* proofreading_ = nullptr;
    ProofRuler* ruler_ = nullptr;
    ProofreadingMarksMenu* marksMenu_ = nullptr;
    ProofreadingErrorRow* errorRow_ = nullptr;
    CreditsPause* pause_ = nullptr;
    CreditsNotice* creditsNotice_ = nullptr;
    ChapterContinuity* continuity_ = nullptr;
    std::optional<quenbar::editor::ProseSelection> selection_;
    SelectionToolbar* floatingBar_ = nullptr;
    SelectionToolbar* rowBar_ = nullptr;
    StyledButton* storyBible_ = nullptr;
    QList<QLabel*> inkLabels_;
    QList<QLabel*> mutedLabels_;
};
