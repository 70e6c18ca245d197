/*
 * Builds a fixed-width column of header, divider and one content widget, and paints the background
 * and leading border itself. The column's third item is the content, or a stretch when there is
 * none, and setContent() swaps one for the other. The close button only emits togglePanel() with
 * this panel's id; nothing here hides the panel. Colours and the close icon are set again when the
 * theme changes.
 */
#include "navigation/SidePanel.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "bible/PlanningDockView.h"
#include "controls/ButtonStyles.h"
#include "draft/DraftSidePanel.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "text/UiText.h"
#include "theme/TypeScale.h"

namespace {

constexpr int dividerHeight = 1;

}  // namespace

SidePanel::SidePanel(quenbar::RailPanel panel, QWidget* parent)
    : QWidget(parent), panel_(panel), column_(new QVBoxLayout(this)) {
    const QString label = QString::fromStdString(quenbar::bindings::railPanelTitle(panel));
    setAccessibleName(label);
    setFixedWidth(panelWidth);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    // The leading border line keeps its first column of points clear; the header's
    // inset counts from the panel's edge.
    column_->setContentsMargins(1, 0, 0, 0);
    column_->setSpacing(0);

    auto* header = new QWidget(this);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(13, 8, 8, 8);
    row->setSpacing(Space::s);
    title_ = new QLabel(label, header);
    title_->setFont(Type::headline());
    title_->setTextFormat(Qt::PlainText);
    row->addWidget(title_, 0, Qt::AlignVCenter);
    row->addStretch(1);
    const QString closeLabel = uiText("Close panel");
    close_ = new StyledButton(ButtonKind::quiet, QString(), header);
    close_->setAccessibleName(closeLabel);
    close_->setToolTip(closeLabel);
    close_->setIconSize(QSize(14, 14));
    connect(close_, &StyledButton::clicked, this, [this] { emit togglePanel(panel_); });
    row->addWidget(close_, 0, Qt::AlignVCenter);
    column_->addWidget(header);

    auto* divider = new QWidget(this);
    divider->setFixedHeight(dividerHeight);
    divider->setObjectName(QStringLiteral("divider"));
    divider->setAutoFillBackground(true);
    column_->addWidget(divider);
    // Stands for missing content and keeps the header at the top; setContent() relies on it being
    // the last item.
    column_->addStretch(1);

    followTheme(this, [this, divider] {
        const Palette& colors = currentPalette();
        QPalette ink = title_->palette();
        ink.setColor(QPalette::WindowText, colors.ink);
        title_->setPalette(ink);
        QPalette line = divider->palette();
        line.setColor(QPalette::Window, colors.border);
        divider->setPalette(line);
        close_->setIcon(icons::icon(QStringLiteral("xmark"), close_->currentLook().label, 14));
        update();
    });
}

// The other constructor builds the frame first, since setContent() needs the column with its
// placeholder stretch. The content is made without a parent and gets this panel as its parent
// there.
SidePanel::SidePanel(quenbar::RailPanel panel, LibraryModel& model, QWidget* parent) : SidePanel(panel, parent) {
    if (PlanningDockView::offers(panel)) setContent(new PlanningDockView(model, panel));
    else setContent(new DraftSidePanel(model, panel));
}

// Passing the widget already shown does nothing, which keeps it from being deleted and then added
// again. Passing null puts the stretch back. takeAt() hands the layout item to the caller, hence
// the delete, while deleting a widget removes its item by itself. So the count stays at three:
// header at 0, divider at 1, content or stretch at 2.
void SidePanel::setContent(QWidget* content) {
    if (content == content_) return;
    // The last item is the content, or the stretch that stands for none.
    if (content_)
        delete content_;
    else
        delete column_->takeAt(column_->count() - 1);
    content_ = content;
    if (content_) {
        content_->setParent(this);
        column_->addWidget(content_, 1);
    } else {
        column_->addStretch(1);
    }
}

void SidePanel::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.fillRect(rect(), colors.bg);
    painter.fillRect(QRect(0, 0, 1, height()), colors.border);
}
