/*
 * Lays out the editor's bottom strip and keeps its items in step with the model. Two rows are
 * nested: the outer one holds a scroll area and the daily goal, and the inner one, inside the
 * scroll area, holds the counts, the continuity state, the suggestion and the aid chips. Word
 * counts and continuity changes arrive as signals from the model and its guardian, whereas the
 * suggestion text is pushed in through setSuggesting. A new word count or a new width also leads
 * to a fresh decision on whether the chips fold.
 */
#include "draft/StatusBar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>

#include <quenbar/bindings.h>

#include "ai_reports_service/GuardianReview.h"
#include "progress/DailyGoalControl.h"
#include "draft/DraftProgress.h"
#include "theme/Icons.h"
#include "library/LibraryModel.h"
#include "controls/Spinner.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"
#include "text/UiText.h"

StatusBar::StatusBar(LibraryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("status-bar"));
    setFixedHeight(38);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Space::m, 0, Space::m, 0);
    row->setSpacing(Space::s);

    // A narrow window scrolls the items rather than squeezing them.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The inner row grows with the viewport but does not shrink below its minimum size; past that
    // point it scrolls, without visible bars.
    scroll->setWidgetResizable(true);
    scroll->viewport()->setAutoFillBackground(false);
    row->addWidget(scroll, 1);

    auto* items = items_ = new QWidget(scroll);
    auto* itemRow = new QHBoxLayout(items);
    itemRow->setContentsMargins(0, 0, 0, 0);
    itemRow->setSpacing(6);

    words_ = new QLabel(items);
    words_->setObjectName(QStringLiteral("status-word-count"));
    // The system face draws its digits at one width, so the count does not jitter while typing.
    words_->setFont(Type::bodyStrong());
    itemRow->addWidget(words_, 0, Qt::AlignVCenter);

    readingTime_ = new QLabel(items);
    readingTime_->setObjectName(QStringLiteral("status-reading-time"));
    readingTime_->setFont(Type::body());
    itemRow->addWidget(readingTime_, 0, Qt::AlignVCenter);

    // The running check wins over the finished one.
    checking_ = new QWidget(items);
    checking_->setObjectName(QStringLiteral("status-continuity-running"));
    auto* checkingRow = new QHBoxLayout(checking_);
    checkingRow->setContentsMargins(0, 0, 0, 0);
    checkingRow->setSpacing(6);
    checkingRow->addWidget(new Spinner(checking_, 12), 0, Qt::AlignVCenter);
    checkingText_ = new QLabel(uiText("Checking continuity"), checking_);
    checkingText_->setFont(Type::caption());
    checkingRow->addWidget(checkingText_, 0, Qt::AlignVCenter);
    itemRow->addWidget(checking_, 0, Qt::AlignVCenter);
    checked_ = new QWidget(items);
    checked_->setObjectName(QStringLiteral("status-continuity-done"));
    auto* checkedRow = new QHBoxLayout(checked_);
    checkedRow->setContentsMargins(0, 0, 0, 0);
    checkedRow->setSpacing(Space::xs);
    checkedSymbol_ = new QLabel(checked_);
    checkedRow->addWidget(checkedSymbol_, 0, Qt::AlignVCenter);
    checkedText_ = new QLabel(uiText("Continuity checked"), checked_);
    checkedText_->setFont(Type::caption());
    checkedRow->addWidget(checkedText_, 0, Qt::AlignVCenter);
    itemRow->addWidget(checked_, 0, Qt::AlignVCenter);

    suggestion_ = new QWidget(items);
    suggestion_->setObjectName(QStringLiteral("status-suggestion"));
    auto* suggestionRow = new QHBoxLayout(suggestion_);
    suggestionRow->setContentsMargins(0, 0, 0, 0);
    suggestionRow->setSpacing(6);
    suggestionRow->addWidget(new Spinner(suggestion_, 12), 0, Qt::AlignVCenter);
    suggestionText_ = new QLabel(suggestion_);
    suggestionText_->setFont(Type::caption());
    suggestionText_->setToolTip(uiText("Type to cancel a suggestion. A local model can take a moment."));
    suggestionRow->addWidget(suggestionText_, 0, Qt::AlignVCenter);
    // Hidden until setSuggesting brings a text.
    suggestion_->hide();
    itemRow->addWidget(suggestion_, 0, Qt::AlignVCenter);

    progress_ = new DraftProgress(model_, items);
    itemRow->addWidget(progress_, 0, Qt::AlignVCenter);
    // The handler uses goal_, which is created further down, so no focus-mode change may be
    // emitted before the constructor has got that far.
    connect(&model_, &LibraryModel::focusModeChanged, this, [this] {
        progress_->setVisible(!model_.focusMode());
        goal_->setVisible(!model_.focusMode());
    });
    progress_->setVisible(!model_.focusMode());
    // The stretch takes up spare width, which keeps the items together at the leading side.
    itemRow->addStretch(1);
    scroll->setWidget(items);
    // The bar paints its own background under the scrolled row.
    items->setAutoFillBackground(false);

    // The goal belongs to the outer row, so it keeps its place when the inner items scroll.
    goal_ = new DailyGoalControl(model_, this);
    row->addWidget(goal_, 0, Qt::AlignVCenter);
    goal_->setVisible(!model_.focusMode());

    // This first call has to come after progress_ and goal_ exist, because it ends in fitItems,
    // which reads both.
    showWordCount();
    connect(&model_, &LibraryModel::wordCountChanged, this, &StatusBar::showWordCount);
    showContinuity();
    connect(&model_.guardian(), &GuardianReview::changed, this, &StatusBar::showContinuity);
    followTheme(this, [this] { restyle(); });
}

void StatusBar::setSuggesting(std::optional<QString> text) {
    suggesting_ = std::move(text);
    if (suggesting_) suggestionText_->setText(*suggesting_);
    // With no text the label keeps its old words, but the whole item with its spinner is hidden.
    suggestion_->setVisible(suggesting_.has_value());
}

void StatusBar::showWordCount() {
    const uint64_t count = model_.wordCount();
    words_->setText(formatWordCount(count));
    readingTime_->setText(QString::fromStdString(quenbar::bindings::readingTimeLabel(count)));
    // More digits or a longer reading time widen the labels, so the fit is worked out again.
    fitItems();
}

void StatusBar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    fitItems();
}

// Measured with the chips' full titles, so folding never feeds back into the decision.
void StatusBar::fitItems() {
    // isHidden reports an explicit hide, as in focus mode; isVisible would also be false before
    // the window is shown and would skip the first fit. With the chips hidden there is nothing to
    // fold.
    if (progress_->isHidden()) return;
    const QMargins margins = layout()->contentsMargins();
    // The goal shares the outer row, so its width and one outer spacing come off the room for the
    // items, unless it is hidden.
    const int goal = goal_->isHidden() ? 0 : goal_->sizeHint().width() + layout()->spacing();
    const int room = width() - margins.left() - margins.right() - goal;
    QLayout* row = items_->layout();
    int needed = 0;
    for (int i = 0; i < row->count(); ++i) {
        QWidget* item = row->itemAt(i)->widget();
        // The closing stretch is a layout item without a widget, hence the null check.
        if (!item || item->isHidden()) continue;
        // Each shown item counts with one spacing of 6. Chips of full width 300 beside labels of
        // 80 and 60 need 306 + 86 + 66 = 458: a room of 458 keeps the titles, and 457 folds them.
        needed += (item == progress_ ? progress_->fullWidth() : item->sizeHint().width()) + row->spacing();
    }
    progress_->setCompact(needed > room);
}

void StatusBar::showContinuity() {
    const GuardianReview& guardian = model_.guardian();
    checking_->setVisible(guardian.isScanning());
    // At most one of the two items shows; with no scan running and none just finished, both are
    // hidden.
    checked_->setVisible(!guardian.isScanning() && guardian.justFinished());
}

void StatusBar::restyle() {
    const Palette& colors = currentPalette();
    setTextColor(checkingText_, colors.ink);
    setTextColor(checkedText_, colors.ink);
    // The colour and the screen's pixel ratio are drawn into the pixmap, so a new theme needs a
    // new one.
    checkedSymbol_->setPixmap(icons::pixmap(QStringLiteral("checkmark.shield"), colors.ink, 13, devicePixelRatioF()));
    setTextColor(words_, colors.ink);
    setTextColor(readingTime_, colors.muted);
    setTextColor(suggestionText_, colors.muted);
    // paintEvent reads the palette on its own, so a repaint is enough for the background and the
    // top line.
    update();
}

void StatusBar::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.fillRect(rect(), colors.bg);
    // Drawn after the background, so that the one-pixel line along the top edge stays visible.
    painter.fillRect(QRect(0, 0, width(), 1), colors.border);
}
