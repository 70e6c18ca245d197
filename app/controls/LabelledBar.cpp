/*
 * Stacks a wrapping caption over a progress bar and keeps the two in step. The constructor and
 * later updates share setValue, which gives the same text to the label and to the bar's accessible
 * name.
 */
#include "controls/LabelledBar.h"

#include <algorithm>

#include <QLabel>
#include <QVBoxLayout>

#include "controls/LeadingEdge.h"
#include "controls/ProgressBar.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

// For example 1.7 becomes 1 and -0.2 becomes 0; a comparison with NaN is false, so it takes the
// zero branch.
double clamped(double fraction) {
    // NaN counts as nothing, so a bar never draws from a value it cannot place.
    return fraction > 0 ? std::min(fraction, 1.0) : 0.0;
}

}  // namespace

// The bar starts empty, and setValue at the end gives it the real fraction.
LabelledBar::LabelledBar(const QString& text, double fraction, QWidget* parent)
    : QWidget(parent), label_(new QLabel(this)), bar_(new ProgressBar(0, &Palette::accent, &Palette::border, 6, this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::xs);
    label_->setFont(Type::caption());
    label_->setWordWrap(true);
    alignToLeadingEdge(label_);
    column->addWidget(label_);
    column->addWidget(bar_);
    followTheme(this, [this] { label_->setStyleSheet(QStringLiteral("color: %1;").arg(currentPalette().ink2.name())); });
    setValue(text, fraction);
}

void LabelledBar::setValue(const QString& text, double fraction) {
    label_->setText(text);
    bar_->setAccessibleName(text);
    bar_->setFraction(clamped(fraction));
}
