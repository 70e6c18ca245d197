/*
 * Feeds a segmented control with one item per stage layout, each carrying its stage as a QVariant.
 * A choice comes back as that variant and leaves as selectStage(). The bar stores no current stage
 * of its own, so the owner reports it through setStage().
 */
#include "navigation/StageBar.h"

#include <QHBoxLayout>

#include "controls/Segmented.h"
#include "text/UiText.h"

StageBar::StageBar(bool showsLabels, QWidget* parent) : QWidget(parent), showsLabels_(showsLabels) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    // Starts with no items and an invalid variant as the selection, until setLayouts() and
    // setStage() supply them.
    control_ = new Segmented(uiText("Writing stages"), {}, QVariant(), false,
                             13, showsLabels_ ? 10 : 8, 5, false, this);
    row->addWidget(control_);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(control_, &Segmented::select, this,
            [this](const QVariant& choice) { emit selectStage(choice.value<quenbar::Stage>()); });
}

void StageBar::setLayouts(const std::vector<quenbar::StageLayout>& layouts) {
    std::vector<Segmented::Item> items;
    items.reserve(layouts.size());
    for (const auto& layout : layouts) {
        const QString label = QString::fromStdString(layout.label);
        // The last text joins label and hint, so the label Draft with the hint Write becomes
        // "Draft: Write".
        items.push_back({QVariant::fromValue(layout.stage), label, stageSymbol(layout.stage), showsLabels_,
                         label + QStringLiteral(": ") + QString::fromStdString(layout.hint)});
    }
    control_->setItems(std::move(items));
}

void StageBar::setStage(quenbar::Stage stage) { control_->setSelection(QVariant::fromValue(stage)); }

QString StageBar::stageSymbol(quenbar::Stage stage) {
    switch (stage) {
        case quenbar::Stage::plan: return QStringLiteral("map");
        case quenbar::Stage::draft: return QStringLiteral("pencil.line");
        case quenbar::Stage::revise: return QStringLiteral("square.3.layers.3d");
        case quenbar::Stage::prepare: return QStringLiteral("paperplane");
    }
    // A value not listed above gives an empty name.
    return {};
}
