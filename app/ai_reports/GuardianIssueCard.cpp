/*
 * Draws one continuity finding with its passages and either a menu to decide on it or the decision
 * with a button to reopen it. The card is laid out once from its own copy of the finding and does
 * not update itself; decide() hands the change to the guardian, and the owner builds a new card. A
 * click on a passage runs openSource(), which saves, has the guardian reload, and then finds the
 * same passage among the fresh findings before moving the editor. That last part runs in a
 * callback that may outlive the card, so it works on copies and guarded pointers.
 */
#include "ai_reports/GuardianIssueCard.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ai_reports_service/GuardianReview.h"
#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QLabel* textLine(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Titles and quotes come from data, so a "<b>" in them must show as typed and not turn into
    // formatting.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    alignToLeadingEdge(label);
    return label;
}

// Gives the untranslated text; the caller passes it through uiText(). The empty string is for a
// value outside the three cases.
const char* decisionText(quenbar::GuardianDecision decision) {
    switch (decision) {
    case quenbar::GuardianDecision::fixed: return QB_TEXT("Fixed");
    case quenbar::GuardianDecision::intentional: return QB_TEXT("Intentional");
    case quenbar::GuardianDecision::dismissed: return QB_TEXT("Dismissed");
    }
    return "";
}

}  // namespace

GuardianPassageLink::GuardianPassageLink(const quenbar::StorySource& source, QWidget* parent)
    : QAbstractButton(parent), source_(source) {
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::hairline);
    chapter_ = textLine(qs(source_.chapterTitle), Type::caption(), this);
    quote_ = textLine(QStringLiteral("\u201C") + qs(source_.quote) + QStringLiteral("\u201D"), Type::body(), this);
    for (QLabel* label : {chapter_, quote_}) {
        // The labels cover the button, so the mouse has to pass through them for the block to be
        // clicked or to show its pointing hand.
        label->setAttribute(Qt::WA_TransparentForMouseEvents);
        column->addWidget(label);
    }
    // The button has no text of its own, so a screen reader gets the chapter and the quote from
    // here.
    setAccessibleName(chapter_->text() + QStringLiteral(" ") + quote_->text());
    followTheme(this, [this] { restyle(); });
}

void GuardianPassageLink::restyle() {
    setTextColor(chapter_, currentPalette().muted);
    setTextColor(quote_, currentPalette().link);
    QFont font = quote_->font();
    // Runs on hover as well as on a theme change; the underline follows hovering_ both times, so a
    // theme change under the pointer keeps it.
    font.setUnderline(hovering_);
    quote_->setFont(font);
}

void GuardianPassageLink::paintEvent(QPaintEvent*) {
    // The labels paint themselves, which leaves only the focus frame to draw.
    if (!hasFocus()) return;
    QPainter painter(this);
    painter.setPen(QPen(currentPalette().accent, 1, Qt::DotLine));
    // A one-pixel outline reaches one pixel past the rectangle's size, so on a block 100 wide the
    // frame is drawn 99 wide to keep its right edge inside; the bottom edge works the same way.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void GuardianPassageLink::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    restyle();
    QAbstractButton::enterEvent(event);
}

void GuardianPassageLink::leaveEvent(QEvent* event) {
    hovering_ = false;
    restyle();
    QAbstractButton::leaveEvent(event);
}

GuardianIssueCard::GuardianIssueCard(LibraryModel& model, quenbar::GuardianIssue issue, std::shared_ptr<Library> db,
                                     std::string book, QWidget* parent)
    : QWidget(parent), model_(model), issue_(std::move(issue)), db_(std::move(db)), book_(std::move(book)) {
    setObjectName(QStringLiteral("guardian-issue-card"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(10, 10, 10, 10);
    column->setSpacing(7);
    title_ = textLine(qs(issue_.title), Type::bodyStrong(), this);
    column->addWidget(title_);
    explanation_ = textLine(qs(issue_.explanation), Type::body(), this);
    explanation_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(explanation_);

    // A finding rests on one passage or on two, and each gets its own link in this order.
    std::vector<quenbar::StorySource> sources{issue_.source};
    if (issue_.otherSource) sources.push_back(*issue_.otherSource);
    for (const auto& source : sources) {
        auto* link = new GuardianPassageLink(source, this);
        connect(link, &QAbstractButton::clicked, this, [this, link] { openSource(link->source()); });
        links_.push_back(link);
        column->addWidget(link);
    }
    if (!issue_.suggestion.empty()) {
        suggestion_ = textLine(qs(issue_.suggestion), Type::caption(), this);
        column->addWidget(suggestion_);
    }

    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    // Exactly one of the two sets of controls is made, so menu_ is null on a decided finding, and
    // decision_ and reopen_ are null on an open one.
    if (!issue_.decision) {
        menu_ = new QToolButton(this);
        menu_->setObjectName(QStringLiteral("guardian-review-finding"));
        menu_->setText(uiText("Review finding"));
        menu_->setPopupMode(QToolButton::InstantPopup);
        menu_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        menu_->setFont(Type::body());
        // setMenu() does not take ownership; the menu is freed because the tool button is its
        // parent.
        auto* choices = new QMenu(menu_);
        const std::pair<const char*, quenbar::GuardianDecision> items[] = {
            {QB_TEXT("Mark as fixed"), quenbar::GuardianDecision::fixed},
            {QB_TEXT("It's intentional"), quenbar::GuardianDecision::intentional},
            {QB_TEXT("Dismiss finding"), quenbar::GuardianDecision::dismissed},
        };
        for (const auto& [text, decision] : items)
            connect(choices->addAction(uiText(text)), &QAction::triggered, this, [this, decision] { decide(decision); });
        menu_->setMenu(choices);
        row->addWidget(menu_);
    } else {
        decision_ = textLine(uiText(decisionText(*issue_.decision)), Type::caption(), this);
        decision_->setWordWrap(false);
        row->addWidget(decision_);
        reopen_ = new StyledButton(ButtonKind::quiet, uiText("Reopen"), this);
        // Reopening is a decision of none, which is what marks a finding as open.
        connect(reopen_, &QAbstractButton::clicked, this, [this] { decide(std::nullopt); });
        row->addWidget(reopen_);
    }
    row->addStretch(1);
    column->addLayout(row);
    followTheme(this, [this] { restyle(); });
}

void GuardianIssueCard::restyle() {
    const Palette& colours = currentPalette();
    setTextColor(title_, colours.ink);
    setTextColor(explanation_, colours.ink);
    // The suggestion and the decision exist only for some findings, so both are checked before
    // they are coloured.
    if (suggestion_) setTextColor(suggestion_, colours.muted);
    if (decision_) setTextColor(decision_, colours.muted);
    update();
}

void GuardianIssueCard::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 8, 8);
    QColor fill = currentPalette().muted;
    fill.setAlphaF(0.10);
    painter.fillPath(shape, fill);
}

void GuardianIssueCard::decide(std::optional<quenbar::GuardianDecision> decision) {
    if (!db_) return;
    model_.guardian().decide(issue_, decision, *db_, book_);
}

void GuardianIssueCard::openSource(const quenbar::StorySource& clicked) {
    // Pending edits are saved before the findings are placed again, and the jump is given up if
    // that fails.
    if (!model_.flushPendingSave()) return;
    // The card may be rebuilt by the reload; what the jump needs is copied.
    QPointer<LibraryModel> model(&model_);
    QPointer<GuardianIssueCard> card(this);
    const std::string book = book_;
    const std::string key = issue_.key;
    model_.guardian().reload(db_, book, [model, card, book, key, clicked](std::exception_ptr failure) {
        if (!model) return;
        // The jump goes on even when the card is gone; only the signal is left out then.
        auto ended = [card] {
            if (card) emit card->sourceOpened();
        };
        if (failure) {
            // An exception_ptr can only be read by throwing it again. Errors without a message of
            // their own get the general text.
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                model->setAlert(LibraryModel::errorMessage(error));
            } catch (...) {
                model->setAlert(uiText("The operation couldn’t be completed.").toStdString());
            }
            return ended();
        }
        const auto refuse = [&] {
            model->setAlert(uiText(changedText).toStdString());
            ended();
        };
        // The writer may have switched books while the reload ran, and a jump would then land in
        // the wrong one.
        if (model->selectedBookID() != book) return refuse();
        const auto& issues = model->guardian().issues();
        // The reload may have replaced the findings, so this one is looked up by its key and not
        // by a position or pointer from before.
        const auto found = std::find_if(issues.begin(), issues.end(),
                                        [&](const quenbar::GuardianIssue& issue) { return issue.key == key; });
        if (found == issues.end()) return refuse();
        std::optional<quenbar::StorySource> picked;
        for (const auto* source : {&found->source, found->otherSource ? &*found->otherSource : nullptr}) {
            // Chapter and quote identify the passage, not its span, because edits move the span.
            // If forty characters were added before the quote, the fresh source holds the new
            // place while the clicked one still holds the old.
            if (source && source->chapterId == clicked.chapterId && source->quote == clicked.quote) {
                picked = *source;
                break;
            }
        }
        if (!picked) return refuse();
        model->showScreen(LibraryModel::draftScreenId);
        model->selectChapter(picked->chapterId);
        // The reveal is set only if the chapter really opened, or the span would be applied to
        // another chapter's text.
        if (model->openChapterID() == picked->chapterId) {
            model->setSearchReveal(picked->span);
            // Jumping twice to the same passage sets an equal span; the raised revision still
            // tells the second request from the first. It comes after the span, so whoever reacts
            // to it finds the new one.
            model->setSearchRevealRevision(model->searchRevealRevision() + 1);
        }
        ended();
    });
}
