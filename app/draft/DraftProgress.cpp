/*
 * Builds the row of chips for the writing aids and the sprint, and opens a popover above the chip
 * for all but the typewriter switch. The chips hold no settings: a click writes to the model or
 * opens settings, and the model's signals bring the new state back through refresh or
 * refreshSprint. The sprint also depends on the time, so a timer repeats its refresh while the row
 * is shown.
 */
#include "draft/DraftProgress.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>

#include <quenbar/bindings.h>

#include "draft/AidChip.h"
#include "draft/AutocompleteSettingsPopover.h"
#include "draft/DraftSprint.h"
#include "draft/ProofreadSettingsPopover.h"
#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "writing_ai_service/WritingConnection.h"

namespace {
QString copy(quenbar::CopyKey key) { return QString::fromStdString(quenbar::bindings::copyText(key)); }
}  // namespace

DraftProgress::DraftProgress(LibraryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("draft-progress"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::hairline);

    // Named the same in every interface language.
    autocomplete_ = new AidChip(QStringLiteral("Autocomplete"), QStringLiteral("sparkles"), this);
    autocomplete_->setObjectName(QStringLiteral("quenbar-tour-autocomplete-chip"));
    autocomplete_->setToolTip(uiText("Autocomplete settings. Option-Backslash asks for a suggestion now."));
    connect(autocomplete_, &AidChip::clicked, this, &DraftProgress::openAutocompleteSettings);
    row->addWidget(autocomplete_, 0, Qt::AlignVCenter);

    proofread_ = new AidChip(copy(quenbar::CopyKey::proofread), QStringLiteral("text.viewfinder"), this);
    proofread_->setObjectName(QStringLiteral("quenbar-tour-proofread-chip"));
    proofread_->setToolTip(copy(quenbar::CopyKey::proofreadSettings));
    connect(proofread_, &AidChip::clicked, this, &DraftProgress::openProofreadSettings);
    row->addWidget(proofread_, 0, Qt::AlignVCenter);

    typewriter_ = new AidChip(copy(quenbar::CopyKey::typewriter), QStringLiteral("text.aligncenter"), this);
    typewriter_->setObjectName(QStringLiteral("quenbar-tour-typewriter-chip"));
    connect(typewriter_, &AidChip::clicked, this, &DraftProgress::switchTypewriter);
    row->addWidget(typewriter_, 0, Qt::AlignVCenter);

    sprint_ = new AidChip(QString(), QStringLiteral("timer"), this);
    sprint_->setReadsOnOff(false);
    sprint_->setObjectName(QStringLiteral("quenbar-tour-sprint-chip"));
    connect(sprint_, &AidChip::clicked, this, &DraftProgress::openSprint);
    row->addWidget(sprint_, 0, Qt::AlignVCenter);
    sprintTimer_ = new QTimer(this);
    // Only the interval is set here; showEvent starts the timer.
    sprintTimer_->setInterval(1000);
    connect(sprintTimer_, &QTimer::timeout, this, &DraftProgress::refreshSprint);
    connect(&model_, &LibraryModel::draftSprintChanged, this, &DraftProgress::refreshSprint);
    connect(&model_, &LibraryModel::booksChanged, this, &DraftProgress::refreshSprint);
    refreshSprint();

    connect(&model_, &LibraryModel::proofSettingsChanged, this, &DraftProgress::refresh);
    connect(&model_, &LibraryModel::typewriterChanged, this, &DraftProgress::refresh);
    connect(&model_.writingAI(), &WritingConnection::configurationChanged, this, &DraftProgress::refresh);
    refresh();
}

void DraftProgress::refresh() {
    const auto configuration = model_.writingAI().configuration();
    autocomplete_->setOn(configuration.isReady() && configuration.autocomplete);
    const auto& settings = model_.proofSettings();
    // Without loaded proofreading settings there is nothing to switch, so the chip disappears
    // instead of reading as off.
    proofread_->setVisible(settings.has_value());
    proofread_->setOn(settings && settings->enabled);
    typewriter_->setOn(model_.typewriter());
    typewriter_->setToolTip(
        copy(model_.typewriter() ? quenbar::CopyKey::typewriterDisable : quenbar::CopyKey::typewriterEnable));
}

// Everything shown is worked out anew from the sprint, its book and the present time, so a late or
// skipped tick does no harm to the count.
void DraftProgress::refreshSprint() {
    const auto view =
        quenbar::bindings::sprintProgressText(model_.draftSprint(), model_.sprintBook(), model_.nowMs());
    sprint_->setText(QString::fromStdString(view.chipLabel));
    // A finished sprint still reads as on; in other phases the chip is off.
    sprint_->setOn(view.phase == quenbar::SprintPhase::running || view.phase == quenbar::SprintPhase::done);
    // The clock is its own value: the chip has a fixed name and no on/off reading.
    sprint_->setAccessibleName(uiText("Writing sprint"));
    // The label changes length as the clock runs, so the layout has to ask for the size again.
    sprint_->updateGeometry();
}

// The sprint chip keeps its clock: only the aids fold to their symbols.
void DraftProgress::setCompact(bool compact) {
    for (AidChip* chip : {autocomplete_, proofread_, typewriter_}) chip->setCompact(compact);
}

// The width the row would need with its aids unfolded, whatever their present state, so the answer
// does not change when setCompact does. Three shown chips of 80, 90 and 50 with a spacing of 2
// give 220 + 2 × 2 = 224.
int DraftProgress::fullWidth() const {
    int width = 0, shown = 0;
    for (const AidChip* chip : {autocomplete_, proofread_, typewriter_, sprint_}) {
        // isHidden tells whether the chip itself was hidden, so chips still count while the whole
        // row is off screen.
        if (chip->isHidden()) continue;
        // The sprint chip never folds, so its ordinary size hint is its full width.
        width += chip == sprint_ ? chip->sizeHint().width() : chip->fullWidth();
        ++shown;
    }
    // The lower bound keeps the spacing from going negative when no chip is shown.
    return width + std::max(0, shown - 1) * layout()->spacing();
}

void DraftProgress::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The first tick comes a second after the start, and until then the chip would show the time
    // from when the row was last visible.
    refreshSprint();
    sprintTimer_->start();
}

void DraftProgress::hideEvent(QHideEvent* event) {
    sprintTimer_->stop();
    QWidget::hideEvent(event);
}

void DraftProgress::openSprint() {
    // One popover at a time: while this is set, a click returns before building another.
    if (sprintOpen_) return;
    sprintOpen_ = openPopover(sprint_, new DraftSprint(model_), QStringLiteral("sprint-popover"));
}

void DraftProgress::switchTypewriter() {
    // A failed store keeps the chip as it was: the reload only follows success.
    model_.runAlerting([this] {
        // Stores the opposite of the present state. The chip is not touched here; it follows
        // through typewriterChanged once the settings are read again.
        if (const auto library = model_.library()) library->progressSetTypewriter(!model_.typewriter());
        model_.reloadWritingSettings();
    });
}

// Takes over the content by making it a child of the popover, which deletes itself and the content
// when closed.
QFrame* DraftProgress::openPopover(AidChip* chip, QWidget* content, const QString& name) {
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(name);
    popover->setAttribute(Qt::WA_DeleteOnClose);
    const Palette& colors = currentPalette();
    // The object name is also the style selector, which keeps the border off other frames inside
    // the content. The name therefore has to be valid as a selector.
    popover->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border: 1px solid %3; }")
                               .arg(name, colors.surfaceRaised.name(), colors.border.name()));
    auto* column = new QVBoxLayout(popover);
    // One pixel on each side keeps the content from covering the border.
    column->setContentsMargins(1, 1, 1, 1);
    content->setParent(popover);
    column->addWidget(content);
    // The size has to be settled first, as the position is worked out from it.
    popover->adjustSize();
    // Above the chip: the bar lies along the bottom of the draft.
    const QPoint top = chip->mapToGlobal(QPoint(chip->width() / 2, 0));
    // Centred on the chip with a gap of 4. For a chip 80 wide at 500, 900 and a popover of 300 by
    // 200, the corner lands at 540 - 150 = 390 and 900 - 200 - 4 = 696.
    popover->move(top.x() - popover->width() / 2, top.y() - popover->height() - 4);
    popover->show();
    return popover;
}

void DraftProgress::openAutocompleteSettings() {
    if (autocompleteOpen_) return;
    autocompleteOpen_ = openPopover(autocomplete_, new AutocompleteSettingsPopover(model_),
                                    QStringLiteral("autocomplete-popover"));
}

void DraftProgress::openProofreadSettings() {
    if (proofreadOpen_) return;
    proofreadOpen_ = openPopover(proofread_, new ProofreadSettingsPopover(model_), QStringLiteral("proofread-popover"));
}
