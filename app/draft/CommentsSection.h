#pragma once
// The comments of every chapter of the selected book: each names its chapter and
// the passage it is on, leads to that passage in the draft, shows its note and
// can be removed, which takes its mark off the chapter's text.

#include <vector>

#include <quenbar/records.h>

#include "draft/DraftSection.h"

class QLabel;

class CommentsSection : public DraftSection {
    Q_OBJECT
public:
    explicit CommentsSection(LibraryModel& model, QWidget* parent = nullptr);

    QLabel* hint() const { return hint_; }
    const std::vector<quenbar::CommentItem>& comments() const { return comments_; }

protected:
    void reload(LibraryModel::Library& library, const std::string& bookId, const std::string& chapterId) override;

private:
    void jumpToComment(const quenbar::CommentItem& comment);
    void removeComment(const quenbar::CommentItem& comment);
    void showComments(std::vector<quenbar::CommentItem> comments);

    QLabel* hint_;
    std::vector<quenbar::CommentItem> comments_;
};
