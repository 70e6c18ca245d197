/*
 * Shows the continuity check of one book and keeps no state of the check itself. The buttons only
 * call the guardian or the model; their changed signals lead back to refresh(), which reads
 * everything again and sets each line's text and visibility. refresh() goes on to showReport() and
 * that to showCards(), and both compare with what they last built, so the review, the rating card
 * and the finding cards are replaced only when needed. The chosen tab belongs to the panel and
 * picks which findings get cards.
 */
#include "ai_reports/GuardianPanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QVBoxLayout>

#include "ai_reports/GuardianIssueCard.h"
#include "ai_reports/GuardianRatingCard.h"
#include "ai_reports_service/GuardianReview.h"
#include "ai_reports/ReportReview.h"
#include "ai_reports_service/ReportRuns.h"
#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "controls/Segmented.h"
#include "controls/Spinner.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

QLabel* line(QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(Type::body());
    alignToLeadingEdge(label);
    return label;
}

// A refresh can be set off by the very widget being dropped, such as a card whose decision was
// just made, so it must live until its handler has returned. Hiding takes it off the screen at
// once.
void dropLater(QWidget* widget) {
    widget->hide();
    widget->deleteLater();
}

}  // namespace

GuardianPanel::GuardianPanel(LibraryModel& model, std::shared_ptr<Library> db, std::string book, QWidget* parent)
    : QWidget(parent), model_(model), db_(std::move(db)), book_(std::move(book)) {
    setObjectName(QStringLiteral("guardian-panel"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);

    summary_ = line(this);
    summary_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(summary_);
    note_ = line(this);
    column->addWidget(note_);

    check_ = new StyledButton(ButtonKind::primary, QString(), this);
    check_->setIconSize(QSize(15, 15));
    connect(check_, &QAbstractButton::clicked, this, [this] {
        // The save step is passed along for the guardian to call. It captures the model and not
        // the panel, so it does not depend on the panel still being there.
        model_.guardian().startScan(model_, [&model = model_] { return model.flushPendingSave(); }, db_, book_);
    });
    column->addWidget(check_, 0, Qt::AlignLeft);
    setup_ = new StyledButton(ButtonKind::secondary, uiText("Set up writing AI…"), this);
    setup_->setIconSize(QSize(15, 15));
    connect(setup_, &QAbstractButton::clicked, this, [this] { model_.setShowAISettings(true); });
    column->addWidget(setup_, 0, Qt::AlignLeft);

    scanning_ = new QWidget(this);
    auto* scanRow = new QHBoxLayout(scanning_);
    scanRow->setContentsMargins(0, 0, 0, 0);
    spinner_ = new Spinner(scanning_);
    cancel_ = new StyledButton(ButtonKind::quiet, uiText("Cancel scan"), scanning_);
    connect(cancel_, &QAbstractButton::clicked, this, [this] { model_.guardian().cancelScan(); });
    scanRow->addWidget(spinner_);
    scanRow->addWidget(cancel_);
    scanRow->addStretch(1);
    column->addWidget(scanning_);
    progress_ = line(this);
    column->addWidget(progress_);
    message_ = line(this);
    message_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(message_);

    report_ = new QWidget(this);
    reportColumn_ = new QVBoxLayout(report_);
    reportColumn_->setContentsMargins(0, 0, 0, 0);
    reportColumn_->setSpacing(Space::m);
    unmatched_ = line(report_);
    reportColumn_->addWidget(unmatched_);
    std::vector<Segmented::Item> groups;
    // The English name is the item's value and the translation only its label, so tab_ can be
    // compared with fixed strings in any language.
    for (const char* group : {QB_TEXT("Open"), QB_TEXT("Intentional"), QB_TEXT("Fixed")})
        groups.push_back({QString::fromLatin1(group), uiText(group), std::nullopt, true, QString()});
    picker_ = new Segmented(uiText("Continuity findings"), std::move(groups), tab_, false, 12, 12, 5, false, report_);
    connect(picker_, &Segmented::select, this, [this](const QVariant& choice) { setTab(choice.toString()); });
    reportColumn_->addWidget(picker_, 0, Qt::AlignLeft);
    empty_ = line(report_);
    reportColumn_->addWidget(empty_);
    cardArea_ = new QWidget(report_);
    auto* cards = new QVBoxLayout(cardArea_);
    cards->setContentsMargins(0, 0, 0, 0);
    cards->setSpacing(Space::m);
    reportColumn_->addWidget(cardArea_);
    column->addWidget(report_);
    column->addStretch(1);

    // A change of the AI configuration matters too, as it decides the note and whether the check
    // or the setup button is shown.
    connect(&model_.guardian(), &GuardianReview::changed, this, &GuardianPanel::refresh);
    connect(&model_.writingAI(), &WritingConnection::configurationChanged, this, &GuardianPanel::refresh);
    followTheme(this, [this] { restyle(); });
    refresh();
}

ReportReview* GuardianPanel::review() const { return review_; }
GuardianRatingCard* GuardianPanel::ratingCard() const { return rating_; }

void GuardianPanel::setTab(const QString& tab) {
    // Also ends the round trip if setSelection() below reports the choice back through select,
    // since tab_ is already set by then.
    if (tab == tab_) return;
    tab_ = tab;
    picker_->setSelection(tab_);
    refresh();
}

void GuardianPanel::refresh() {
    const GuardianReview& guardian = model_.guardian();
    WritingConnection& connection = model_.writingAI();
    summary_->setText(guardian.summary());
    summary_->setVisible(!guardian.summary().isEmpty());

    // A service that is sent the whole manuscript gets that notice first; the credit note is for
    // the built-in service otherwise, and any other setup clears the line, which hides it.
    if (sendsWholeManuscript(connection, GuardianReview::reportID))
        note_->setText(wholeManuscriptNote(connection));
    else if (connection.configuration().service == ModelService::quenbar)
        note_->setText(uiText("This credit-based scan checks selected passages."));
    else
        note_->clear();
    note_->setVisible(!note_->text().isEmpty());

    // While a scan runs, the spinner row replaces both buttons. Otherwise just one of them shows:
    // the check when the connection is ready, the setup when it is not.
    const bool scanning = guardian.isScanning();
    const bool ready = connection.configuration().isReady();
    scanning_->setVisible(scanning);
    progress_->setText(guardian.scanProgress().value_or(QString()));
    progress_->setVisible(scanning && guardian.scanProgress());
    check_->setVisible(!scanning && ready);
    check_->setText(uiText(guardian.hasReport() ? "Re-check continuity" : "Check continuity"));
    check_->updateGeometry();
    setup_->setVisible(!scanning && !ready);

    message_->setText(guardian.message());
    message_->setVisible(!guardian.message().isEmpty());
    showReport();
    restyle();
}

void GuardianPanel::showReport() {
    const GuardianReview& guardian = model_.guardian();
    report_->setVisible(guardian.hasReport());
    if (!guardian.hasReport()) {
        if (review_) dropLater(review_);
        if (rating_) dropLater(rating_);
        // The pointers would stay set until the deferred deletion runs, and a refresh in between
        // would take the dying widgets for live ones.
        review_ = nullptr;
        rating_ = nullptr;
        reviewIdentity_.clear();
        return;
    }
    // A new report, or the rating card coming or going, gives the review a fresh state.
    const auto& input = guardian.savedInput();
    // With revision "r7" the identity is "r7|rating" while a rating is offered and "r7"
    // afterwards. The review is told at construction whether a rating is offered, so that change
    // needs a new one just as a new revision does.
    const QString identity = (input ? QString::fromStdString(input->revision) : QString()) +
                             (guardian.offersRating() ? QStringLiteral("|rating") : QString());
    if (!review_ || identity != reviewIdentity_) {
        if (review_) dropLater(review_);
        review_ = new ReportReview(model_, GuardianReview::reportID, input, std::nullopt, !guardian.offersRating(), report_);
        // Goes in at the top, because the column already holds the unmatched line, the picker and
        // the cards.
        reportColumn_->insertWidget(0, review_);
        reviewIdentity_ = identity;
    }

    unmatched_->setText(QLocale().toString(guardian.unmatchedSources()) +
                        uiText(" findings could not be matched to the current manuscript."));
    unmatched_->setVisible(guardian.unmatchedSources() >= 1);
    showCards();

    // Made once and kept over later refreshes while the offer stands, so what the writer has begun
    // in it is not lost. Being appended, it sits below the findings.
    if (guardian.offersRating() && !rating_) {
        rating_ = new GuardianRatingCard(model_, model_.guardian(), report_);
        reportColumn_->addWidget(rating_);
    } else if (!guardian.offersRating() && rating_) {
        dropLater(rating_);
        rating_ = nullptr;
    }
}

void GuardianPanel::showCards() {
    std::vector<quenbar::GuardianIssue> group;
    for (const auto& issue : model_.guardian().issues()) {
        // Dismissed findings are listed under Intentional, and undecided ones under Open. Of three
        // findings, one undecided, one dismissed and one fixed, each tab shows one.
        const bool keep = tab_ == QStringLiteral("Fixed")         ? issue.decision == quenbar::GuardianDecision::fixed
                          : tab_ == QStringLiteral("Intentional") ? (issue.decision == quenbar::GuardianDecision::intentional ||
                                                                     issue.decision == quenbar::GuardianDecision::dismissed)
                                                                  : !issue.decision;
        if (keep) group.push_back(issue);
    }
    empty_->setText(uiText(tab_ == QStringLiteral("Open") ? "No open continuity findings." : "No findings in this group."));
    empty_->setVisible(group.empty());
    auto shown = std::make_pair(tab_, group);
    // refresh() also runs for changes that leave the findings alone, such as scan progress.
    // Keeping the cards then saves an open menu or a text selection from being thrown away.
    if (built_ == shown) return;
    built_ = std::move(shown);
    // cards_ holds plain pointers, so it is emptied together with the drop and refilled in the
    // order of the findings.
    for (GuardianIssueCard* card : cards_) dropLater(card);
    cards_.clear();
    for (const auto& issue : group) {
        auto* card = new GuardianIssueCard(model_, issue, db_, book_, cardArea_);
        cardArea_->layout()->addWidget(card);
        cards_.push_back(card);
    }
}

void GuardianPanel::restyle() {
    const Palette& colours = currentPalette();
    // The cards, the review and the rating card are not coloured here; this covers only the
    // panel's own lines and button icons.
    for (QLabel* label : {summary_, note_, progress_, message_, unmatched_}) setTextColor(label, colours.ink);
    setTextColor(empty_, colours.muted);
    check_->setIcon(icons::icon(QStringLiteral("sparkles"), colours.accentInk, 15));
    setup_->setIcon(icons::icon(QStringLiteral("sparkles"), colours.ink, 15));
}
