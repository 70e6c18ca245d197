/*
 * Shows what a saved result was made from and, if feedback is on, collects a rating for it. The
 * facts depend on input_ and request_ and are rebuilt whole by setRequest(); the rating controls
 * are built once, and refresh() shows, hides and enables them from helpful_ and the state of
 * submission_. Clicks go through setHelpful() and setReason() to sendFeedback(), and the
 * submission's changed signal leads back to refresh().
 */
#include "ai_reports/ReportReview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "ai_reports/FeedbackStatus.h"
#include "library/FeedbackSubmission.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "controls/LeadingEdge.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QLabel* textLine(const QString& text, QWidget* parent, const QFont& font = Type::body()) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(font);
    alignToLeadingEdge(label);
    return label;
}

void muted(QLabel* label) {
    followTheme(label, [label] { setTextColor(label, currentPalette().muted); });
}

// The index in this list is the picker's index and the number handed on as the reason, so the
// order matters. Entry 0 is the one selected at the start and again after a good rating.
const char* const reasonOptions[] = {QB_TEXT("Optional"), QB_TEXT("Missed context"), QB_TEXT("Incorrect finding"),
                                     QB_TEXT("Incomplete coverage"), QB_TEXT("Hard to understand")};

}  // namespace

ReportReview::ReportReview(LibraryModel& model, QString screenID, std::optional<quenbar::ReportInput> input,
                           std::optional<quenbar::ManuscriptAiRequest> request, bool feedback, QWidget* parent)
    : QWidget(parent),
      model_(model),
      screenID_(std::move(screenID)),
      input_(std::move(input)),
      request_(std::move(request)),
      feedback_(feedback),
      submission_(new FeedbackSubmission(this)) {
    setObjectName(QStringLiteral("reportReview"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Space::even(Space::m));
    layout->setSpacing(Space::s);
    facts_ = new QWidget(this);
    auto* facts = new QVBoxLayout(facts_);
    facts->setContentsMargins(0, 0, 0, 0);
    facts->setSpacing(Space::s);
    layout->addWidget(facts_);
    buildInputFacts();
    if (feedback_) {
        rating_ = new QWidget(this);
        layout->addWidget(rating_);
        buildRating();
        // Placed beside rating_ rather than inside it, so that it is not hidden with the controls
        // once the feedback is sent.
        layout->addWidget(new FeedbackStatus(*submission_, this));
    }
    connect(submission_, &FeedbackSubmission::changed, this, &ReportReview::refresh);
    // paintEvent() reads the palette each time, so a theme change needs just a repaint.
    followTheme(this, [this] { update(); });
    refresh();
}

// Rebuilds the facts, since both the changed-draft notice and the excerpts depend on the request.
// The new groups don't remember which ones were open; the rating is left as it is.
void ReportReview::setRequest(std::optional<quenbar::ManuscriptAiRequest> request) {
    request_ = std::move(request);
    auto* layout = static_cast<QVBoxLayout*>(facts_->layout());
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    buildInputFacts();
}

void ReportReview::buildInputFacts() {
    auto* layout = static_cast<QVBoxLayout*>(facts_->layout());
    if (!input_) {
        layout->addWidget(textLine(uiText("This saved result has no record of the input used."), facts_));
        return;
    }
    QFont medium = Type::body();
    medium.setWeight(QFont::Medium);
    layout->addWidget(textLine(uiText("Saved result") + QStringLiteral(" · ") + QString::fromStdString(input_->summary),
                               facts_, medium));
    // Without a current request there is nothing to compare with, so no notice appears.
    if (request_ && request_->input.revision != input_->revision) {
        auto* changed = new QWidget(facts_);
        auto* row = new QHBoxLayout(changed);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(Space::s);
        auto* symbol = new QLabel(changed);
        followTheme(symbol, [this, symbol] {
            symbol->setPixmap(icons::pixmap(QStringLiteral("clock.arrow.circlepath"), currentPalette().warning, 14,
                                            devicePixelRatioF()));
        });
        row->addWidget(symbol);
        row->addWidget(textLine(uiText("The draft has changed since this result."), changed), 1);
        layout->addWidget(changed);
    }
    auto* chapters = new QWidget;
    auto* rows = new QVBoxLayout(chapters);
    rows->setContentsMargins(0, 5, 0, 5);
    rows->setSpacing(5);
    for (const auto& chapter : input_->chapters) rows->addWidget(chapterRow(chapter, chapters));
    layout->addWidget(new DisclosureGroup(uiText("What went into this result?"), chapters, facts_));
}

// Gives a plain line, or a group that opens to the excerpt. The text has the number, the source,
// then the words out of the total: in an English locale, 1200 of 4000 ends as "1,200 / 4,000
// words".
QWidget* ReportReview::chapterRow(const quenbar::ReportChapterInput& chapter, QWidget* parent) const {
    const QString text = uiText("Chapter") + ' ' + QLocale().toString(chapter.number) + QStringLiteral(" · ") +
                         QString::fromStdString(quenbar::bindings::localizedCatalog(chapter.source)) +
                         QStringLiteral(" · ") + QLocale().toString(chapter.words) + QStringLiteral(" / ") +
                         QLocale().toString(chapter.totalWords) + ' ' + uiText("words");
    // The excerpt sent is only known while the draft is the one the result was made from.
    const bool sameDraft = request_ && request_->input.revision == input_->revision;
    // excerptIndex points into the current request's excerpts and is checked against their count:
    // with three excerpts, 2 opens to its text and 3 falls through to the plain line.
    if (sameDraft && chapter.excerptIndex && *chapter.excerptIndex < request_->excerpts.size()) {
        auto* excerpt = textLine(QString::fromStdString(request_->excerpts[*chapter.excerptIndex].excerpt), nullptr);
        excerpt->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return new DisclosureGroup(text, excerpt, parent);
    }
    return textLine(text, parent);
}

void ReportReview::buildRating() {
    auto* layout = new QVBoxLayout(rating_);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Space::s);
    auto* question = new QHBoxLayout;
    question->setSpacing(Space::s);
    question->addWidget(textLine(uiText("Was this useful?"), rating_));
    useful_ = new StyledButton(ButtonKind::secondary, uiText("Useful"), rating_);
    notUseful_ = new StyledButton(ButtonKind::secondary, uiText("Not useful"), rating_);
    question->addWidget(useful_);
    question->addWidget(notUseful_);
    question->addStretch(1);
    layout->addLayout(question);
    connect(useful_, &QAbstractButton::clicked, this, [this] { setHelpful(true); });
    connect(notUseful_, &QAbstractButton::clicked, this, [this] { setHelpful(false); });

    reasonRow_ = new QWidget(rating_);
    auto* reasonLayout = new QHBoxLayout(reasonRow_);
    reasonLayout->setContentsMargins(0, 0, 0, 0);
    reasonLayout->setSpacing(Space::s);
    reasonPicker_ = new QComboBox(reasonRow_);
    for (const char* option : reasonOptions) reasonPicker_->addItem(uiText(option));
    reasonPicker_->setMaximumWidth(290);
    reasonPicker_->setAccessibleName(uiText("Reason"));
    reasonLayout->addWidget(textLine(uiText("Reason"), reasonRow_));
    reasonLayout->addWidget(reasonPicker_, 1);
    reasonLayout->addStretch(0);
    reasonRow_->setMaximumWidth(360);
    layout->addWidget(reasonRow_);
    // Connected after the items are in: adding the first one moves the index from -1 to 0, which
    // would otherwise call setReason() during the build.
    connect(reasonPicker_, &QComboBox::currentIndexChanged, this, [this](int index) { setReason(index); });

    privacy_ = textLine(
        uiText("This sends your rating and optional reason with your account. No manuscript text is included."),
        rating_);
    muted(privacy_);
    layout->addWidget(privacy_);
    send_ = new StyledButton(ButtonKind::primary, uiText("Send feedback"), rating_);
    layout->addWidget(send_, 0, Qt::AlignLeft);
    connect(send_, &QAbstractButton::clicked, this, &ReportReview::sendFeedback);
}

void ReportReview::setHelpful(bool helpful) {
    helpful_ = helpful;
    // A reason is offered only for a bad rating; one left over from "Not useful" would otherwise
    // go out with a good one.
    if (helpful) setReason(0);
    refresh();
}

void ReportReview::setReason(int reason) {
    reason_ = reason;
    // Setting the index fires currentIndexChanged, which calls this method again, and the
    // comparison ends it there. After setReason(3) with the picker at 0, the second call finds 3
    // and stops. The picker is null when feedback is off.
    if (reasonPicker_ && reasonPicker_->currentIndex() != reason) reasonPicker_->setCurrentIndex(reason);
}

void ReportReview::sendFeedback() {
    if (!helpful_) return;
    const bool useful = *helpful_;
    const std::string tool = screenID_.toStdString();
    submission_->send(model_, [this, tool, useful] {
        return quenbar::bindings::aiReportFeedbackReasons(tool, useful, uint32_t(reason_));
    });
}

void ReportReview::refresh() {
    // Disables the whole card during a send, so neither a second press nor a changed rating can
    // come in from the user.
    setEnabled(!submission_->sending());
    // rating_ stands for all the controls: buildRating() creates them together, so past this line
    // none of their pointers is null.
    if (!rating_) return;
    rating_->setVisible(!submission_->sent());
    // An empty optional differs from both true and false, so before a rating both buttons are
    // enabled; afterwards the chosen one is disabled and the other can still change the answer.
    useful_->setEnabled(helpful_ != true);
    notUseful_->setEnabled(helpful_ != false);
    reasonRow_->setVisible(helpful_ == false);
    privacy_->setVisible(helpful_.has_value());
    send_->setVisible(helpful_.has_value());
    send_->setText(submission_->sending() ? uiText("Sending…") : uiText("Send feedback"));
    send_->updateGeometry();
}

void ReportReview::paintEvent(QPaintEvent*) {
    const Palette& palette = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // A 1-pixel pen is centred on its path. With the half-pixel inset, a card 100 wide has its
    // path from 0.5 to 99.5 and its outline from 0 to 100, so no edge is cut off.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 9, 9);
    QColor fill = palette.bgSunken;
    fill.setAlphaF(0.4);
    QColor outline = palette.muted;
    outline.setAlphaF(0.25);
    painter.fillPath(card, fill);
    painter.strokePath(card, QPen(outline, 1));
}
