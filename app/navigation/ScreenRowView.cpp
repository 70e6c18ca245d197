/*
 * Shows a strip of screen tabs inside a scroll area without visible scroll bars, with an add
 * button and an optional per-book button after the tabs. Each setter compares the incoming value
 * with the stored one and touches the widgets only on a change. A tab click leaves as
 * selectScreen(), and the stored screen id changes only when the owner answers with setScreenId().
 * An event filter on the viewport turns vertical wheel movement into sideways scrolling.
 */
#include "navigation/ScreenRowView.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>

#include "theme/Icons.h"
#include "controls/NavTab.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "text/UiText.h"

ScreenRowView::ScreenRowView(RevisionPlanButtonMaker makeRevisionPlanButton, QWidget* parent)
    : QWidget(parent),
      makeRevisionPlanButton_(std::move(makeRevisionPlanButton)),
      scroller_(new QScrollArea(this)),
      strip_(new QWidget),
      row_(new QHBoxLayout(strip_)),
      addButton_(new QToolButton(strip_)) {
    setAccessibleName(uiText("Screens"));
    setFixedHeight(rowHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    auto* frame = new QHBoxLayout(this);
    frame->setContentsMargins(0, 0, 0, 0);
    frame->addWidget(scroller_);
    scroller_->setFrameShape(QFrame::NoFrame);
    scroller_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scroller_->setWidgetResizable(true);
    // The row paints its own background and bottom line beneath the strip.
    scroller_->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
    scroller_->viewport()->setAutoFillBackground(false);
    // Wheel events reach the viewport rather than this widget, so the filter has to sit there.
    scroller_->viewport()->installEventFilter(this);
    scroller_->setWidget(strip_);
    // Set after setWidget, which turns it on.
    strip_->setAutoFillBackground(false);

    row_->setContentsMargins(Space::sides(Space::m, 0));
    row_->setSpacing(Space::xs);
    row_->addWidget(addButton_, 0, Qt::AlignVCenter);
    row_->addStretch(1);

    addButton_->setObjectName(QStringLiteral("quenbar-tour-surface-picker"));
    addButton_->setAccessibleName(uiText("Add screen"));
    addButton_->setToolTip(uiText("Add a screen to this row"));
    addButton_->setIconSize(QSize(14, 14));
    connect(addButton_, &QToolButton::clicked, this, [this] { setPicking(true); });
    followTheme(this, [this] {
        addButton_->setIcon(icons::icon(QStringLiteral("plus"), currentPalette().ink2, 14));
        update();
    });
}

void ScreenRowView::setScreens(const std::vector<quenbar::Screen>& screens) {
    if (screens == screens_) return;
    screens_ = screens;
    rebuildTabs();
}

void ScreenRowView::setScreenId(const std::string& screenId) {
    if (screenId == screenId_) return;
    screenId_ = screenId;
    for (NavTab* tab : tabs_) tab->setSelected(tab->property("screenId").toString().toStdString() == screenId_);
}

// Deleting a tab also takes it out of the layout, so the counter can start at 0 again and the new
// tabs land before the add button. With three screens they take indices 0 to 2 and the add button
// moves to 3.
void ScreenRowView::rebuildTabs() {
    for (NavTab* tab : tabs_) delete tab;
    tabs_.clear();
    int at = 0;
    for (const auto& screen : screens_) {
        auto* tab = new NavTab(QString::fromStdString(screen.label), screen.id == screenId_, 12, 4, 6, true, strip_);
        const QString id = QString::fromStdString(screen.id);
        // The id travels with the tab so that setScreenId() can find the match without a rebuild.
        tab->setProperty("screenId", id);
        connect(tab, &NavTab::clicked, this, [this, id] { emit selectScreen(id); });
        row_->insertWidget(at++, tab, 0, Qt::AlignVCenter);
        tabs_.append(tab);
    }
}

void ScreenRowView::setBook(const std::optional<quenbar::ProjectSummary>& book) {
    if (book == book_) return;
    book_ = book;
    // The old button goes even when the new book gets none: no book, a sample, no maker set, or a
    // maker that returns null.
    delete revisionPlanButton_;
    revisionPlanButton_ = nullptr;
    if (book_ && !book_->isSample && makeRevisionPlanButton_) {
        revisionPlanButton_ = makeRevisionPlanButton_(*book_);
        if (revisionPlanButton_) row_->insertWidget(row_->indexOf(addButton_) + 1, revisionPlanButton_, 0, Qt::AlignVCenter);
    }
}

void ScreenRowView::setPicking(bool picking) {
    if (picking == picking_) return;
    picking_ = picking;
    emit pickingChanged(picking_);
}

void ScreenRowView::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.fillRect(rect(), colors.bg);
    painter.fillRect(QRect(0, height() - 1, width(), 1), colors.border);
}

bool ScreenRowView::eventFilter(QObject* watched, QEvent* event) {
    // The row only scrolls sideways, so a plain mouse wheel moves it sideways too.
    if (watched == scroller_->viewport() && event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        const QPoint delta = wheel->angleDelta();
        if (delta.x() == 0 && delta.y() != 0) {
            QScrollBar* bar = scroller_->horizontalScrollBar();
            // One notch reports 120, so with 3 wheel lines and a single step of 20, a notch
            // towards the user (-120) adds 60 to the bar's value. Multiplying before dividing
            // keeps the small deltas of fine-grained wheels, and the bar clamps the result to its
            // range.
            bar->setValue(bar->value() - delta.y() * QApplication::wheelScrollLines() * bar->singleStep() / 120);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
