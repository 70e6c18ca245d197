#pragma once
// The open continuity findings of the open chapter in the chapter editor: the marks over
// their quotes, the top bar's "Continuity (n)" button, and the popover with one finding's
// card at a time and a way to the next. Deciding a finding drops it from the chapter's
// list, and an open popover on it closes.

#include <QPointer>
#include <QString>
#include <optional>
#include <vector>

#include <quenbar/records.h>

#include "ProseEdit.h"
#include "controls/ButtonStyles.h"

class GuardianIssueCard;
class LibraryModel;
class QFrame;

class ChapterContinuity : public StyledButton {
    Q_OBJECT
public:
    explicit ChapterContinuity(LibraryModel& model, QWidget* parent = nullptr);

    // The undecided findings with a source in the open chapter, in the review's order.
    std::vector<quenbar::GuardianIssue> chapterFindings() const;
    // One mark per source in the open chapter; a finding with both there gives two.
    std::vector<quenbar::editor::GuardianAnnotation> findingMarks() const;

    const std::optional<QString>& guardianKey() const { return guardianKey_; }
    // Opens the popover on that finding; none closes it.
    void setGuardianKey(std::optional<QString> key);
    void nextFinding();

    QFrame* popover() const;
    GuardianIssueCard* popoverCard() const;
    StyledButton* nextButton() const { return next_; }

signals:
    // The marks to draw changed.
    void marksChanged();

private:
    void refresh();
    void showPopover();
    void restyle();

    LibraryModel& model_;
    std::optional<QString> guardianKey_;
    std::vector<QString> keys_;
    bool seen_ = false;
    QPointer<QFrame> popover_;
    QPointer<GuardianIssueCard> card_;
    QPointer<StyledButton> next_;
};
