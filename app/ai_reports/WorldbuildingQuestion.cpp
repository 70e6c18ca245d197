#include "ai_reports/WorldbuildingQuestion.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QToolButton>

#include "controls/DisclosureGroup.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

WorldbuildingQuestion::WorldbuildingQuestion(const QString& question, QWidget* details, QWidget* parent)
    : QWidget(parent), answered_(new QCheckBox(this)) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::s);
    // The box's own label stays hidden; the question beside it says what it is for.
    answered_->setToolTip(uiText("Answered"));
    answered_->setAccessibleName(QStringLiteral("Answered: ") + question);
    group_ = new DisclosureGroup(question, details, this);
    row->addWidget(answered_, 0, Qt::AlignTop);
    row->addWidget(group_, 1);
    connect(answered_, &QCheckBox::toggled, this, [this] { restyle(); });
    // The group colours its heading again when it folds; the struck look goes back on.
    connect(group_, &DisclosureGroup::expandedChanged, this, [this] { restyle(); });
    followTheme(this, [this] { restyle(); });
}

bool WorldbuildingQuestion::answered() const { return answered_->isChecked(); }

void WorldbuildingQuestion::setAnswered(bool answered) { answered_->setChecked(answered); }

void WorldbuildingQuestion::restyle() {
    QFont font = group_->heading()->font();
    font.setStrikeOut(answered());
    group_->heading()->setFont(font);
    const Palette& palette = currentPalette();
    setTextColor(group_->heading(), answered() ? palette.muted : palette.ink);
}
