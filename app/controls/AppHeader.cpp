#include "controls/AppHeader.h"

#include <QPainter>
#include <QResizeEvent>

#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

AppHeader::AppHeader(QWidget* parent)
    : QWidget(parent),
      row_(new QHBoxLayout(this)),
      leadingGroup_(new QWidget(this)),
      trailingGroup_(new QWidget(this)),
      leading_(new QHBoxLayout(leadingGroup_)),
      trailing_(new QHBoxLayout(trailingGroup_)) {
    setFixedHeight(barHeight);
    row_->setSpacing(Space::s);
    leading_->setSpacing(Space::s);
    trailing_->setSpacing(Space::s);
    leading_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    trailing_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    arrange();
    followTheme(this, [this] { update(); });
}

void AppHeader::setCenter(QWidget* center) {
    if (center_ == center) return;
    if (center_) center_->deleteLater();
    center_ = center;
    if (center_) center_->setParent(this);
    arrange();
}

void AppHeader::setFullScreen(bool fullScreen) {
    if (fullScreen_ == fullScreen) return;
    fullScreen_ = fullScreen;
    arrange();
}

void AppHeader::arrange() {
    while (row_->count() > 0) delete row_->takeAt(0);
    // The insets belong to the groups, so with centre content both groups stay equally wide.
    row_->setContentsMargins(0, 0, 0, 1);
    leading_->setContentsMargins(fullScreen_ ? fullScreenLeadingInset : leadingInset, 0, 0, 0);
    trailing_->setContentsMargins(0, 0, trailingInset, 0);
    if (center_) {
        // Both groups stretch equally, so the centre content sits in the middle of the bar.
        leadingGroup_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        trailingGroup_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        row_->addWidget(leadingGroup_, 1);
        row_->addWidget(center_, 0, Qt::AlignCenter);
        row_->addWidget(trailingGroup_, 1);
    } else {
        leadingGroup_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        trailingGroup_->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
        row_->addWidget(leadingGroup_, 0);
        row_->addStretch(1);
        row_->addWidget(trailingGroup_, 0);
    }
    makeRoomForLeading();
}

void AppHeader::resizeEvent(QResizeEvent* event) {
    makeRoomForLeading();
    QWidget::resizeEvent(event);
}

// A leading side longer than half the bar keeps its full width and moves the centre
// towards the trailing side; its items (the book's title first) give way only when
// the bar has no room left. A group with a stretch factor is only owed its minimum.
void AppHeader::makeRoomForLeading() {
    if (!center_) return;
    const int free = width() - center_->sizeHint().width() - 2 * row_->spacing();
    const bool crowded = leadingGroup_->sizeHint().width() > free / 2;
    const auto policy = crowded ? QSizePolicy::Preferred : QSizePolicy::Expanding;
    if (leadingGroup_->sizePolicy().horizontalPolicy() == policy) return;
    leadingGroup_->setSizePolicy(policy, QSizePolicy::Preferred);
    row_->setStretchFactor(leadingGroup_, crowded ? 0 : 1);
}

void AppHeader::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.fillRect(rect(), colors.bg);
    painter.fillRect(QRect(0, barHeight - 1, width(), 1), colors.border);
}
