#include "controls/DisclosureGroup.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

constexpr int chevronSize = 14;

}  // namespace

DisclosureGroup::DisclosureGroup(const QString& label, QWidget* content, QWidget* parent)
    : QWidget(parent), heading_(new QToolButton(this)), content_(content) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    heading_->setText(label);
    heading_->setCheckable(true);
    heading_->setAutoRaise(true);
    heading_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    heading_->setIconSize(QSize(chevronSize, chevronSize));
    heading_->setCursor(Qt::PointingHandCursor);
    heading_->setStyleSheet(QStringLiteral("QToolButton { border: none; padding: 2px 0; }"));
    column->addWidget(heading_, 0, Qt::AlignLeft);
    content_->setParent(this);
    // The content sits under the label, past the chevron.
    content_->setContentsMargins(chevronSize + 4, 0, 0, 0);
    content_->setVisible(false);
    column->addWidget(content_);
    connect(heading_, &QToolButton::toggled, this, [this](bool on) {
        content_->setVisible(on);
        restyle();
        emit expandedChanged(on);
    });
    followTheme(this, [this] { restyle(); });
}

bool DisclosureGroup::expanded() const { return heading_->isChecked(); }

void DisclosureGroup::setExpanded(bool expanded) { heading_->setChecked(expanded); }

void DisclosureGroup::restyle() {
    const Palette& colors = currentPalette();
    heading_->setIcon(icons::icon(expanded() ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                  colors.muted, chevronSize));
    setTextColor(heading_, colors.ink);
}
