#pragma once
// The sheet that marks a finished chapter: the headline, a line, the chapter's
// figures and the text to share, which "Copy" puts on the clipboard.

#include <QDialog>

#include <quenbar/records.h>

class QLabel;
class StyledButton;

class ChapterCelebrationSheet : public QDialog {
    Q_OBJECT
public:
    explicit ChapterCelebrationSheet(const quenbar::Celebration& celebration, QWidget* parent = nullptr);
    QLabel* headline() const { return headline_; }
    StyledButton* copyButton() const { return copy_; }
    StyledButton* doneButton() const { return done_; }

private:
    QLabel* headline_;
    StyledButton* copy_;
    StyledButton* done_;
};
