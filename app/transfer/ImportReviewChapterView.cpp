/*
 * Shows one draft chapter as a row whose details are built on opening and deleted on closing. The
 * buttons inside call the shared ImportDraft with this row's index and hand the DraftView it
 * returns to the update callback; the row does not refresh its own title, words or paragraphs
 * afterwards. The index and chapter are fixed at construction, so the owner has to make a new row
 * when a chapter moves or changes. The title field survives closing by moving between the row and
 * the content widget.
 */
#include "transfer/ImportReviewChapterView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/LeadingEdge.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

ImportReviewChapterView::ImportReviewChapterView(std::shared_ptr<quenbar::bindings::ImportDraft> draft, uint32_t index,
                                                 quenbar::DraftChapter chapter, Update update, QWidget* parent)
    : QWidget(parent), draft_(std::move(draft)), index_(index), chapter_(std::move(chapter)), update_(std::move(update)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, Space::hairline, 0, Space::hairline);
    column->setSpacing(6);
    disclosure_ = new QToolButton(this);
    disclosure_->setObjectName(QStringLiteral("chapterDisclosure"));
    disclosure_->setText(qs(chapter_.title) + QStringLiteral(" · ") + qs(chapter_.words));
    disclosure_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    disclosure_->setArrowType(Qt::RightArrow);
    disclosure_->setAutoRaise(true);
    // Not checkable: an open row draws no pressed frame around its title.
    connect(disclosure_, &QToolButton::clicked, this, [this] { setExpanded(!expanded_); });
    column->addWidget(disclosure_);
    // Made here rather than in build(), so titleField() gives a field even while the row is
    // closed. It sits in no layout until the row opens.
    title_ = new QLineEdit(qs(chapter_.title), this);
    title_->setObjectName(QStringLiteral("chapterTitle"));
    title_->installEventFilter(this);
    title_->hide();
}

void ImportReviewChapterView::setExpanded(bool expanded) {
    // Setting the state it already has does nothing, so build() runs only when content_ is null.
    if (expanded_ == expanded) return;
    expanded_ = expanded;
    disclosure_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    if (!expanded) {
        // The title field outlives the content it sits in, with what was typed.
        title_->hide();
        // Moved out before the delete, because deleting content_ also deletes its child widgets.
        title_->setParent(this);
        delete content_;
        content_ = nullptr;
        return;
    }
    build();
}

// Built only while open, so a closed row asks the core for nothing.
void ImportReviewChapterView::build() {
    content_ = new QWidget(this);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(22, 0, 0, 6);
    column->setSpacing(Space::xs);

    auto* controls = new QHBoxLayout;
    // setParent hides a widget in Qt, which is why show() follows below.
    title_->setParent(content_);
    title_->setPlaceholderText(uiText("Chapter title"));
    title_->setAccessibleName(uiText("Chapter title"));
    title_->show();
    controls->addWidget(title_, 1);
    auto* rename = new QPushButton(uiText("Rename"), content_);
    // Push buttons in a dialog are auto-default unless told otherwise and could then take Return.
    rename->setAutoDefault(false);
    connect(rename, &QPushButton::clicked, this, &ImportReviewChapterView::rename);
    controls->addWidget(rename);
    if (chapter_.canJoin) {
        auto* join = new QPushButton(uiText("Join above"), content_);
        join->setObjectName(QStringLiteral("joinAbove"));
        join->setAutoDefault(false);
        join->setToolTip(qs(chapter_.joinTooltip));
        connect(join, &QPushButton::clicked, this, [this] { update_(draft_->joinChapter(index_)); });
        controls->addWidget(join);
    }
    auto* leaveOut = new QPushButton(uiText("Leave out"), content_);
    leaveOut->setObjectName(QStringLiteral("leaveOut"));
    leaveOut->setAutoDefault(false);
    connect(leaveOut, &QPushButton::clicked, this, [this] { update_(draft_->leaveOutChapter(index_)); });
    controls->addWidget(leaveOut);
    column->addLayout(controls);

    auto* caption = new QLabel(uiText("Click a paragraph to start a new chapter there."), content_);
    caption->setFont(Type::caption());
    column->addWidget(caption);

    const quenbar::DraftParagraphs listed = draft_->paragraphs(index_);
    for (const quenbar::DraftParagraph& paragraph : listed.paragraphs) {
        auto* button = new QPushButton(qs(paragraph.text), content_);
        button->setObjectName(QStringLiteral("paragraph"));
        button->setFlat(true);
        button->setAutoDefault(false);
        alignToLeadingEdge(button);
        // A paragraph that cannot start a chapter is still listed, but disabled.
        button->setEnabled(paragraph.canSplit);
        button->setCursor(Qt::PointingHandCursor);
        // Long paragraphs show their start; the whole text is the tooltip.
        button->setText(button->fontMetrics().elidedText(qs(paragraph.text), Qt::ElideRight, 520));
        button->setToolTip(qs(paragraph.text));
        // Copied out, because the click comes after `listed` has gone out of scope.
        const uint32_t at = paragraph.index;
        connect(button, &QPushButton::clicked, this, [this, at] { update_(draft_->splitChapter(index_, at)); });
        column->addWidget(button);
    }
    if (listed.more) column->addWidget(new QLabel(qs(*listed.more), content_));
    // The constructor made this layout as a QVBoxLayout, so the cast holds; the content goes below
    // the disclosure button.
    static_cast<QVBoxLayout*>(layout())->addWidget(content_);
}

// Return in the title field renames the chapter and goes no further, so it never
// reaches the sheet's import button.
bool ImportReviewChapterView::eventFilter(QObject* watched, QEvent* event) {
    // The filter is installed on the title field alone. Returning true ends the key press there;
    // other keys go on to the field.
    if (watched == title_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            rename();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Sends the field's text as it stands, with no trimming or check for an empty title here.
void ImportReviewChapterView::rename() { update_(draft_->renameChapter(index_, title_->text().toStdString())); }
