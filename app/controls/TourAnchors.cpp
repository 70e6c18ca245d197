/*
 * Walks the widget tree under a host to find widgets marked through their object names, either to
 * list their rectangles or to scroll one into view. Both walks skip the same widgets, so an anchor
 * that can be listed can also be revealed.
 */
#include "controls/TourAnchors.h"

#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>

namespace {

// Depth first, children in their stacking order, which is the order they were added.
QWidget* findMarked(QWidget& host, QWidget& widget, const QString& anchor) {
    for (QObject* child : widget.children()) {
        auto* item = qobject_cast<QWidget*>(child);
        // Skipping a hidden widget or a separate window skips its whole subtree too.
        if (!item || item->isWindow() || !item->isVisibleTo(&host)) continue;
        if (tourAnchor(*item) == anchor) return item;
        if (QWidget* found = findMarked(host, *item, anchor)) return found;
    }
    return nullptr;
}

void collect(QWidget& host, QWidget& widget, std::map<QString, QRect>& anchors) {
    for (QObject* child : widget.children()) {
        auto* item = qobject_cast<QWidget*>(child);
        if (!item || item->isWindow() || !item->isVisibleTo(&host)) continue;
        const QString anchor = tourAnchor(*item);
        if (!anchor.isEmpty())
            anchors.try_emplace(anchor, QRect(item->mapTo(&host, QPoint(0, 0)), item->size()));
        collect(host, *item, anchors);
    }
}

}  // namespace

QString tourAnchor(const QWidget& widget) {
    const QString name = widget.objectName();
    // sizeof also counts the closing null, so 14 - 1 cuts the 13 characters of the prefix.
    return name.startsWith(QLatin1String(tourAnchorPrefix)) ? name.mid(int(sizeof tourAnchorPrefix) - 1) : QString();
}

std::map<QString, QRect> collectTourAnchors(QWidget& host) {
    std::map<QString, QRect> anchors;
    collect(host, host, anchors);
    return anchors;
}

void revealTourAnchor(QWidget& host, const QString& anchor) {
    QWidget* marked = findMarked(host, host, anchor);
    if (!marked) return;
    for (QWidget* parent = marked->parentWidget(); parent && parent != &host; parent = parent->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(parent);
        if (!area || !area->widget()) continue;
        const QRect inside(marked->mapTo(area->widget(), QPoint(0, 0)), marked->size());
        const QSize view = area->viewport()->size();
        // The position is in content coordinates, whatever the current scroll. A centre at 500 in
        // a view 300 wide scrolls to 350, and the scroll bar clamps values beyond its range.
        area->horizontalScrollBar()->setValue(inside.center().x() - view.width() / 2);
        area->verticalScrollBar()->setValue(inside.center().y() - view.height() / 2);
    }
}
