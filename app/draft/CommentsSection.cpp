/*
 * Shows the selected book's comments as a column of rows and carries out the two actions on them.
 * reload reads the list and showComments rebuilds all the rows from it. Jumping steers the draft
 * through the model, while removing changes the library and then reloads. A theme change rebuilds
 * the rows too, since their colours are set as they are made.
 */
#include "draft/CommentsSection.h"

#include <QLabel>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "draft/SectionRowButton.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "text/UiText.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

CommentsSection::CommentsSection(LibraryModel& model, QWidget* parent)
    : DraftSection(model, parent), hint_(new QLabel(uiText("Select a passage and choose Comment to add a note."), this)) {
    hint_->setObjectName(QStringLiteral("comments-hint"));
    hint_->setWordWrap(true);
    hint_->setFont(Type::body());
    column_->addWidget(hint_);
    followTheme(this, [this] {
        setTextColor(hint_, currentPalette().muted);
        showComments(comments_);
    });
}

// The list covers the whole book, so the chapter id goes unused.
void CommentsSection::reload(LibraryModel::Library& library, const std::string& bookId, const std::string&) {
    showComments(library.commentList(bookId, std::nullopt).items);
}

void CommentsSection::jumpToComment(const quenbar::CommentItem& comment) {
    model_.showScreen(LibraryModel::draftScreenId);
    model_.selectChapter(comment.chapterId);
    // Selecting can fail to open the chapter, or stay on another one: then there is nothing to show.
    if (model_.openChapterID() != comment.chapterId) return;
    model_.setSearchReveal(comment.span);
    // The revision rises on each jump, even when the same comment is clicked twice and its span
    // stays equal.
    model_.setSearchRevealRevision(model_.searchRevealRevision() + 1);
}

void CommentsSection::removeComment(const quenbar::CommentItem& comment) {
    // What was typed last is stored first, so the mark comes off the text the writer sees.
    if (!model_.flushPendingSave()) return;
    const auto library = model_.library();
    if (!library) return;
    model_.runAlerting([&] {
        // If the removal throws, neither step after it runs, and the rows stay as they were.
        library->commentRemove(comment.chapterId, comment.id);
        model_.chapterChanged(comment.chapterId);
        reloadSection();
    });
}

// Taken by value because the theme callback passes comments_ itself: the copy is complete before
// the member is overwritten.
void CommentsSection::showComments(std::vector<quenbar::CommentItem> comments) {
    comments_ = std::move(comments);
    clearRows();
    hint_->setVisible(comments_.empty());
    const Palette& colors = currentPalette();
    for (const auto& comment : comments_) {
        auto* jump = new SectionRowButton(qs(comment.chapterTitle) + QStringLiteral(" · ") + qs(comment.quote), this);
        jump->setObjectName(QStringLiteral("comment-passage"));
        // The handler keeps its own copy of the comment, since comments_ is replaced on every
        // reload.
        connect(jump, &SectionRowButton::clicked, this, [this, comment] { jumpToComment(comment); });
        addRowElement(jump);

        auto* note = new QLabel(qs(comment.note), this);
        note->setObjectName(QStringLiteral("comment-note"));
        note->setTextFormat(Qt::PlainText);
        note->setWordWrap(true);
        note->setFont(Type::body());
        // The note's natural width is ignored, so a long note wraps to the column instead of
        // widening it.
        note->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setTextColor(note, colors.ink);
        addRowElement(note);

        auto* remove = new StyledButton(ButtonKind::quiet, uiText("Remove comment"), this);
        remove->setObjectName(QStringLiteral("remove-comment"));
        connect(remove, &StyledButton::clicked, this, [this, comment] { removeComment(comment); });
        addRowElement(remove, Qt::AlignLeft);

        auto* divider = new QWidget(this);
        divider->setFixedHeight(1);
        divider->setAutoFillBackground(true);
        QPalette line = divider->palette();
        line.setColor(QPalette::Window, colors.border);
        divider->setPalette(line);
        addRowElement(divider);
    }
}
