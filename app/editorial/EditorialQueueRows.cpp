/*
 * Shows a long list through a small moving set of row widgets. setRows measures one row and
 * derives the full list size from it, and fill then creates the rows near the visible area and
 * deletes the rest. Showing, resizing and scrolling all lead back to fill. Widgets are placed by
 * hand at index times step_, and built_ maps each index in rows_ to its widget, so the two must
 * change together.
 */
#include "editorial/EditorialQueueRows.h"

#include <algorithm>

#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include "controls/LeadingEdge.h"

namespace {

// Counted in step_ and taken off again for the row's own height. A 28 pixel row gives a step of
// 30.
constexpr int rowGap = 2;

QString qs(const std::string& text) { return QString::fromStdString(text); }

// Used both as the button text and for measuring in setRows; the widths hold only while both use
// the same string.
QString rowTitle(const quenbar::QueueRow& row) {
    return qs(row.title) + QStringLiteral(" · ") + qs(row.statusLabel) + QStringLiteral(" · ") + qs(row.whereLabel);
}

}  // namespace

EditorialQueueRows::EditorialQueueRows(Callbacks callbacks, QWidget* parent)
    : QWidget(parent), callbacks_(std::move(callbacks)) {
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

// Claims the height of all rows, built or not, which gives the scroll bar its true range: 2000
// rows at a step of 30 make 60000 pixels.
QSize EditorialQueueRows::sizeHint() const { return {width_, static_cast<int>(rows_.size()) * step_}; }

QSize EditorialQueueRows::minimumSizeHint() const { return sizeHint(); }

void EditorialQueueRows::setRows(std::vector<quenbar::QueueRow> rows) {
    // Old widgets go before rows_ is replaced, because their keys are indexes into the old list.
    for (auto& entry : built_) delete entry.second;
    built_.clear();
    rows_ = std::move(rows);
    step_ = 1;
    width_ = 0;
    if (!rows_.empty()) {
        // The first row measures them all: one line of one font each.
        QWidget* first = build(0);
        built_[0] = first;
        step_ = first->sizeHint().height() + rowGap;
        // build placed this row while step_ was still 1, so it gets its real geometry here.
        first->setGeometry(0, 0, width(), step_ - rowGap);
        const QFontMetrics metrics = first->findChild<QPushButton*>()->fontMetrics();
        // What the row needs besides its text: a hint of 140 with a title of 100 leaves 40. Adding
        // the widest title, say 250, gives a list width of 290.
        const int around = first->sizeHint().width() - metrics.horizontalAdvance(rowTitle(rows_[0]));
        int widest = 0;
        for (const auto& row : rows_) widest = std::max(widest, metrics.horizontalAdvance(rowTitle(row)));
        width_ = around + widest;
    }
    // Needs the final step_ and width_, as the layout now asks for the size hint again.
    updateGeometry();
    fill();
}

void EditorialQueueRows::showTicked(const std::string& findingId, bool on) {
    for (auto& entry : built_) {
        if (rows_[entry.first].findingId != findingId) continue;
        auto* tick = entry.second->findChild<QCheckBox*>();
        // The change came from outside, so the box must not report it back through the toggled
        // callback.
        const QSignalBlocker quiet(tick);
        tick->setChecked(on);
    }
}

QWidget* EditorialQueueRows::build(std::size_t index) {
    const auto& row = rows_[index];
    auto* line = new QWidget(this);
    auto* layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* tick = new QCheckBox(line);
    tick->setObjectName(qs("tick:" + row.findingId));
    tick->setAccessibleName(qs(row.title));
    // Set before the connect below, so building a ticked row does not count as a user's click.
    tick->setChecked(callbacks_.isTicked && callbacks_.isTicked(row.findingId));
    // The id is captured by copy, since row refers into rows_, which setRows replaces.
    connect(tick, &QCheckBox::toggled, this, [this, id = row.findingId](bool on) {
        if (callbacks_.toggled) callbacks_.toggled(id, on);
    });
    layout->addWidget(tick);
    auto* open = new QPushButton(rowTitle(row), line);
    open->setObjectName(qs("open:" + row.findingId));
    open->setFlat(true);
    alignToLeadingEdge(open);
    connect(open, &QPushButton::clicked, this, [this, id = row.findingId] {
        if (callbacks_.open) callbacks_.open(id);
    });
    layout->addWidget(open, 1);
    line->setGeometry(0, static_cast<int>(index) * step_, width(), step_ - rowGap);
    // A child added to a parent that is already visible stays hidden until shown.
    line->show();
    return line;
}

// The part of this widget inside the scroll viewport, or inside the window when there is no scroll
// area, in this widget's own coordinates. Empty when the list is scrolled fully out of view.
QRect EditorialQueueRows::visibleArea() const {
    const QWidget* clip = area_ ? area_->viewport() : window();
    return QRect(mapFrom(clip, QPoint(0, 0)), clip->size()).intersected(rect());
}

void EditorialQueueRows::fill() {
    const std::size_t count = rows_.size();
    std::size_t first = 0;
    std::size_t last = std::min(count, unseenRows);
    if (isVisible()) {
        // Half a screen above and a screen below, so a wheel turn finds its rows made.
        const QRect seen = visibleArea();
        const int margin = std::max(seen.height(), step_ * 10);
        const auto rowAt = [&](int y) { return static_cast<std::size_t>(std::clamp(y / step_, 0, static_cast<int>(count))); };
        // With a step of 30 and 600 visible pixels from y 3000, the margin is 600. The first row
        // is (3000 - 300) / 30 = 90 and last is 4199 / 30 + 1 = 140, so rows 90 to 139 are built.
        first = seen.isEmpty() ? 0 : rowAt(seen.top() - margin / 2);
        last = seen.isEmpty() ? 0 : std::min(count, rowAt(seen.bottom() + margin) + 1);
    }
    const QWidget* focused = focusWidget();
    bool changed = false;
    for (auto it = built_.begin(); it != built_.end();) {
        // The row holding the focus survives outside the range; deleting it would lose the
        // keyboard position while scrolling.
        const bool keep = (it->first >= first && it->first < last) || (focused && it->second->isAncestorOf(focused));
        if (keep) {
            ++it;
            continue;
        }
        delete it->second;
        it = built_.erase(it);
        changed = true;
    }
    for (std::size_t i = first; i < last; ++i) {
        if (built_.count(i)) continue;
        built_[i] = build(i);
        changed = true;
    }
    if (!changed) return;
    // New rows join the end of the focus chain; Tab still walks them in order.
    QWidget* previous = nullptr;
    // The map iterates by index, so the chain follows the list order even when rows were added
    // above existing ones.
    for (auto& entry : built_) {
        auto* tick = entry.second->findChild<QCheckBox*>();
        auto* open = entry.second->findChild<QPushButton*>();
        if (previous) setTabOrder(previous, tick);
        setTabOrder(tick, open);
        previous = open;
    }
}

// Finds the nearest scroll area whose content holds this list. It runs on each show, because the
// list may be put into the area after construction; an area already watched is not connected
// twice.
void EditorialQueueRows::watchScrolling() {
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this)) continue;
        if (area == area_) return;
        area_ = area;
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &EditorialQueueRows::fill);
        // Content above the list can grow or shrink and move it without any scrolling, which shows
        // up as a range change.
        connect(area->verticalScrollBar(), &QScrollBar::rangeChanged, this, &EditorialQueueRows::fill);
        area->viewport()->installEventFilter(this);
        return;
    }
}

bool EditorialQueueRows::eventFilter(QObject* watched, QEvent* event) {
    if (area_ && watched == area_->viewport() && event->type() == QEvent::Resize) fill();
    return QWidget::eventFilter(watched, event);
}

void EditorialQueueRows::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    watchScrolling();
    fill();
}

void EditorialQueueRows::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Kept rows are not touched by fill, so they take the new width here.
    for (auto& entry : built_)
        entry.second->setGeometry(0, static_cast<int>(entry.first) * step_, width(), step_ - rowGap);
    fill();
}
