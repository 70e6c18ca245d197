/*
 * Collects a star rating, a comment and a quoting permission, and turns them into one note for
 * sending. Clicks and typing go through the public setters, which store the value. setRating and
 * setComment then call refresh, which derives visibility, button text and field height from the
 * stored state and ends in restyle for the colours and star icons. The submission's changed signal
 * leads to refresh too, so a running or finished send shows up the same way. Dismissing and a sent
 * note both end in markRatingPrompted.
 */
#include "ai_reports/GuardianRatingCard.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "ai_reports/FeedbackStatus.h"
#include "library/FeedbackSubmission.h"
#include "ai_reports_service/GuardianReview.h"
#include "controls/ButtonStyles.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

// The form's widgets are children of content_ rather than of the card, so refresh can disable the
// whole form with one call.
GuardianRatingCard::GuardianRatingCard(LibraryModel& model, GuardianReview& guardian, QWidget* parent)
    : QFrame(parent), model_(model), guardian_(guardian), submission_(new FeedbackSubmission(this)) {
    setObjectName(QStringLiteral("guardian-rating-card"));
    setFrameShape(QFrame::StyledPanel);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(Space::even(Space::xs));
    content_ = new QWidget(this);
    outer->addWidget(content_);
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(Space::even(Space::s));
    column->setSpacing(Space::s);

    heading_ = new QLabel(uiText("How helpful was this continuity check?"), content_);
    heading_->setFont(Type::bodyStrong());
    heading_->setWordWrap(true);
    column->addWidget(heading_);

    auto* starRow = new QHBoxLayout;
    starRow->setSpacing(5);
    for (int n = 1; n <= 5; ++n) {
        auto* star = new QToolButton(content_);
        star->setAutoRaise(true);
        star->setIconSize(QSize(18, 18));
        star->setAccessibleName(uiFormat("{count} of 5 stars", {{"count", QLocale().toString(n)}}));
        star->setCheckable(true);
        // A click flips the button's own checked state before setRating runs. Refresh then sets
        // all five from rating_, so clicking the current star again leaves it checked.
        connect(star, &QToolButton::clicked, this, [this, n] { setRating(n); });
        stars_.push_back(star);
        starRow->addWidget(star);
    }
    starRow->addStretch(1);
    column->addLayout(starRow);

    commentField_ = new QPlainTextEdit(content_);
    commentField_->setPlaceholderText(uiText("Optional feedback"));
    commentField_->setAccessibleName(commentField_->placeholderText());
    commentField_->setTabChangesFocus(true);
    connect(commentField_, &QPlainTextEdit::textChanged, this, [this] { setComment(commentField_->toPlainText()); });
    column->addWidget(commentField_);
    quote_ = new QCheckBox(uiText("Quenbar may quote this feedback"), content_);
    connect(quote_, &QCheckBox::toggled, this, &GuardianRatingCard::setMayQuote);
    column->addWidget(quote_);
    caption_ = new QLabel(uiText("Your rating and any comment go to Quenbar with your account."), content_);
    caption_->setFont(Type::caption());
    caption_->setWordWrap(true);
    column->addWidget(caption_);
    column->addWidget(new FeedbackStatus(*submission_, content_));

    auto* buttons = new QHBoxLayout;
    dismiss_ = new StyledButton(ButtonKind::secondary, uiText("Dismiss"), content_);
    connect(dismiss_, &QAbstractButton::clicked, this, &GuardianRatingCard::dismiss);
    send_ = new StyledButton(ButtonKind::primary, uiText("Send feedback"), content_);
    connect(send_, &QAbstractButton::clicked, this, &GuardianRatingCard::send);
    buttons->addWidget(dismiss_);
    buttons->addWidget(send_);
    buttons->addStretch(1);
    column->addLayout(buttons);

    connect(submission_, &FeedbackSubmission::changed, this, &GuardianRatingCard::refresh);
    // The note arrives later than the click; only then does the offer end.
    connect(submission_, &FeedbackSubmission::changed, this, [this] {
        if (submission_->sent()) guardian_.markRatingPrompted();
    });
    // The handler reaches through heading_, caption_ and stars_, so it is registered only once
    // they exist.
    followTheme(this, [this] { restyle(); });
    // Puts the form in its unrated state: with rating_ at 0 only the heading, stars, status and
    // Dismiss are left unhidden by refresh.
    refresh();
}

// Out-of-range values are clamped: 7 becomes 5, and -2 becomes 0, which counts as unrated. The
// comment and the quoting choice survive a change of rating.
void GuardianRatingCard::setRating(int stars) {
    rating_ = std::clamp(stars, 0, 5);
    refresh();
}

// Reached from the field's textChanged and from direct calls, and leaves the field and comment_
// with the same text. With 1600 characters typed, the first 1500 are put back into the field; that
// fires textChanged, the nested call finds field and text equal and stores them, and the outer
// call just returns.
void GuardianRatingCard::setComment(const QString& comment) {
    QString kept = comment.size() > commentLimit ? comment.left(commentLimit) : comment;
    if (kept != commentField_->toPlainText()) {
        // Cutting the field changes it again; that second change keeps the same text.
        commentField_->setPlainText(kept);
        // Replacing the whole text puts the cursor at the start, so it is moved back for typing to
        // go on at the end.
        commentField_->moveCursor(QTextCursor::End);
        return;
    }
    if (kept == comment_) return;
    comment_ = kept;
    refresh();
}

void GuardianRatingCard::setMayQuote(bool mayQuote) {
    mayQuote_ = mayQuote;
    // The box's toggled signal calls this method again. The comparison ends that loop, because by
    // then the box already holds the value.
    if (quote_->isChecked() != mayQuote) quote_->setChecked(mayQuote);
}

QString GuardianRatingCard::note() const {
    // Hiding the box does not untick it, so the conditions are tested again here. A box ticked at
    // 5 stars still yields "No" after the rating drops to 3.
    const bool permission = mayQuote_ && rating_ >= 4 && !comment_.trimmed().isEmpty();
    return QStringLiteral("Vididodova Vazuzovi: ") + QString::number(rating_) + QStringLiteral("/5\n") + comment_ +
           QStringLiteral("\nPermission to quote this feedback: ") + (permission ? QStringLiteral("Yes") : QStringLiteral("No"));
}

void GuardianRatingCard::dismiss() { guardian_.markRatingPrompted(); }

void GuardianRatingCard::send() {
    // Callers can reach this while the button is hidden, so the unrated case is stopped here too
    // and a sent note carries 1 to 5.
    if (rating_ < 1) return;
    submission_->sendNote(model_, note());
}

void GuardianRatingCard::refresh() {
    const bool rated = rating_ >= 1;
    content_->setEnabled(!submission_->sending());
    // setChecked does not emit clicked, so this cannot lead back into setRating. A rating of 0
    // leaves no star checked.
    for (int n = 1; n <= 5; ++n) stars_[n - 1]->setChecked(rating_ == n);
    commentField_->setVisible(rated);
    // Two lines at first, growing to four.
    const int lines = std::clamp(commentField_->document()->lineCount(), 2, 4);
    // With a line spacing of 16 pixels, one line of text counts as two and gives 46, while nine
    // lines count as four and give 78.
    commentField_->setFixedHeight(commentField_->fontMetrics().lineSpacing() * lines + 14);
    quote_->setVisible(rated && rating_ >= 4 && !comment_.isEmpty());
    caption_->setVisible(rated);
    send_->setVisible(rated);
    send_->setText(uiText(submission_->sending() ? "Sending…" : "Send feedback"));
    restyle();
}

void GuardianRatingCard::restyle() {
    const Palette& colours = currentPalette();
    // Filling runs up to the rating, unlike the checked state: at 3, stars one to three are
    // filled, but only the third is checked.
    for (int n = 1; n <= 5; ++n)
        stars_[n - 1]->setIcon(icons::icon(QString::fromLatin1(n <= rating_ ? "star.fill" : "star"),
                                           n <= rating_ ? colours.warning : colours.muted, 18));
    setTextColor(heading_, colours.ink);
    setTextColor(caption_, colours.muted);
}
