/*
 * Offers the next step for a book that passed a milestone, in a strip that stays hidden while
 * there is nothing to offer. load() reads the offer on a worker and hands it to display(), which
 * keeps it in offer_ and fills the widgets; theme and focus mode changes redraw from offer_
 * without a new read. Both buttons lead to markSeen(), which records the milestone and clears the
 * strip. loadingKey_ ties each read to the book state it began with.
 */
#include "progress/ManuscriptMilestoneBanner.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

#include "BackgroundWork.h"
#include "controls/ButtonStyles.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {
QString qs(const std::string& text) { return QString::fromStdString(text); }
}  // namespace

ManuscriptMilestoneBanner::ManuscriptMilestoneBanner(LibraryModel& model, const quenbar::ProjectSummary& book,
                                                     QWidget* parent)
    : QWidget(parent), model_(model), book_(book) {
    setObjectName(QStringLiteral("milestone-banner"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 7, 12, 8);
    row->setSpacing(10);
    icon_ = new QLabel(this);
    row->addWidget(icon_, 0, Qt::AlignVCenter);
    auto* texts = new QVBoxLayout();
    texts->setSpacing(Space::hairline);
    title_ = new QLabel(this);
    title_->setFont(Type::headline());
    body_ = new QLabel(this);
    body_->setFont(Type::caption());
    body_->setWordWrap(true);
    texts->addWidget(title_);
    texts->addWidget(body_);
    row->addLayout(texts, 1);
    row->addSpacing(Space::s);
    action_ = new StyledButton(ButtonKind::secondary, QString(), this);
    connect(action_, &StyledButton::clicked, this, &ManuscriptMilestoneBanner::act);
    row->addWidget(action_, 0, Qt::AlignVCenter);
    dismiss_ = new QToolButton(this);
    dismiss_->setAutoRaise(true);
    dismiss_->setCursor(Qt::PointingHandCursor);
    connect(dismiss_, &QToolButton::clicked, this, &ManuscriptMilestoneBanner::dismiss);
    row->addWidget(dismiss_, 0, Qt::AlignVCenter);
    // Outside focus mode only; a newer summary of the book may bring another offer.
    connect(&model_, &LibraryModel::focusModeChanged, this, [this] { display(offer_); });
    connect(&model_, &LibraryModel::booksChanged, this, [this] {
        for (const auto& listed : model_.books())
            if (listed.id == book_.id) setBook(listed);
    });
    followTheme(this, [this] { display(offer_); });
    // Hidden explicitly, so that showing the parent does not show an empty strip before the first
    // offer arrives.
    hide();
    load();
}

// Blocks until the read held in task_ is over, so that read does not outlive the banner.
ManuscriptMilestoneBanner::~ManuscriptMilestoneBanner() { task_.waitForFinished(); }

void ManuscriptMilestoneBanner::setBook(const quenbar::ProjectSummary& book) {
    const bool changed = book.updatedAtMs != book_.updatedAtMs;
    book_ = book;
    if (changed) load();
}

void ManuscriptMilestoneBanner::load() {
    const auto library = model_.library();
    if (!library) return;
    // With updatedAtMs going from 100 to 200 during a read, the second load sets the key to 200
    // and the answer for 100 is dropped. If the library is gone by then, the key stays 100 but the
    // book says 200, which the second half of the check below catches.
    loadingKey_ = book_.updatedAtMs;
    const std::string id = book_.id;
    // A failed read shows no banner and says nothing.
    task_ = quenbar::background::run(
        this,
        [library, id]() -> std::optional<quenbar::ManuscriptOffer> {
            try {
                return library->libraryStageOffer(id);
            } catch (const std::exception&) {
                return std::nullopt;
            }
        },
        [this, key = loadingKey_](const std::optional<quenbar::ManuscriptOffer>& offer) {
            // A load for an older state of the book is dropped.
            if (key != loadingKey_ || loadingKey_ != book_.updatedAtMs) return;
            display(offer);
        });
}

void ManuscriptMilestoneBanner::display(std::optional<quenbar::ManuscriptOffer> offer) {
    // The parameter is a copy, so the redraws that pass offer_ itself do not move the member onto
    // itself.
    offer_ = std::move(offer);
    // Focus mode only hides the strip; offer_ stays, so leaving the mode brings it back.
    setVisible(offer_.has_value() && !model_.focusMode());
    if (!offer_) return;
    const Palette& colors = currentPalette();
    symbol_ = offer_->id == "guardian_nudge" ? QStringLiteral("shield") : QStringLiteral("book");
    icon_->setPixmap(icons::pixmap(symbol_, colors.accent, 16, devicePixelRatioF()));
    title_->setText(qs(offer_->title));
    setTextColor(title_, colors.ink);
    body_->setText(qs(offer_->body));
    setTextColor(body_, colors.ink2);
    action_->setText(qs(offer_->action));
    action_->updateGeometry();
    dismiss_->setIcon(icons::icon(QStringLiteral("xmark"), colors.muted, 12));
    dismiss_->setAccessibleName(uiFormat("Dismiss {title}", {{"title", qs(offer_->title)}}));
    update();
}

bool ManuscriptMilestoneBanner::markSeen() {
    if (!offer_) return false;
    const std::string milestone = offer_->id;
    const bool stored = model_.runAlerting([&] {
        if (const auto library = model_.library()) library->libraryStageMilestoneSeen(book_.id, milestone);
    });
    // Cleared only after the milestone was stored; otherwise the strip stays and can be dismissed
    // again.
    if (stored) display(std::nullopt);
    return stored;
}

void ManuscriptMilestoneBanner::dismiss() { markSeen(); }

void ManuscriptMilestoneBanner::act() {
    if (!offer_) return;
    // Copied first, because offer_ would change under a reference if opening the screen led to
    // another display().
    const std::string screen = offer_->screenId;
    model_.showScreen(screen);
    // A screen that did not open (its pending save failed) leaves the offer standing.
    if (model_.screenId() == screen) markSeen();
}

void ManuscriptMilestoneBanner::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.fillRect(rect(), colors.surfaceRaised);
    // The border goes over the fill, on the last pixel row: y 47 for a height of 48.
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.border);
}
