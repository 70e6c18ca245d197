#include "draft/DraftProgress.h"

#include <QFrame>
#include <QHBoxLayout>

#include <quenbar/bindings.h>

#include "draft/AidChip.h"
#include "draft/ProofreadSettingsPopover.h"
#include "library/LibraryModel.h"
#include "theme/Theme.h"

namespace {
QString copy(quenbar::CopyKey key) { return QString::fromStdString(quenbar::bindings::copyText(key)); }
}  // namespace

DraftProgress::DraftProgress(LibraryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("draft-progress"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    proofread_ = new AidChip(copy(quenbar::CopyKey::proofread), QStringLiteral("text.viewfinder"), this);
    proofread_->setObjectName(QStringLiteral("quenbar-tour-proofread-chip"));
    proofread_->setToolTip(copy(quenbar::CopyKey::proofreadSettings));
    connect(proofread_, &AidChip::clicked, this, &DraftProgress::openProofreadSettings);
    row->addWidget(proofread_, 0, Qt::AlignVCenter);
    connect(&model_, &LibraryModel::proofSettingsChanged, this, &DraftProgress::refresh);
    refresh();
}

void DraftProgress::refresh() {
    const auto& settings = model_.proofSettings();
    proofread_->setVisible(settings.has_value());
    proofread_->setOn(settings && settings->enabled);
}

void DraftProgress::openProofreadSettings() {
    if (proofreadOpen_) return;
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("proofread-popover"));
    popover->setAttribute(Qt::WA_DeleteOnClose);
    const Palette& colors = currentPalette();
    popover->setStyleSheet(QStringLiteral("QFrame#proofread-popover { background: %1; border: 1px solid %2; }")
                               .arg(colors.surfaceRaised.name(), colors.border.name()));
    auto* column = new QVBoxLayout(popover);
    column->setContentsMargins(1, 1, 1, 1);
    column->addWidget(new ProofreadSettingsPopover(model_, popover));
    popover->adjustSize();
    // Above the chip: the bar lies along the bottom of the draft.
    const QPoint top = proofread_->mapToGlobal(QPoint(proofread_->width() / 2, 0));
    popover->move(top.x() - popover->width() / 2, top.y() - popover->height() - 4);
    proofreadOpen_ = popover;
    popover->show();
}
