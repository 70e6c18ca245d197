/*
 * Keeps one button for each node id and paints the connections between the points where the nodes
 * are centred. showNodes sizes the surface, then reuses, creates or drops buttons and records each
 * drawn point, which paintEvent later reads for the line ends. The buttons' signals are passed on
 * unchanged, and a button changes place only in showNodes.
 */
#include "planning/CanvasSurface.h"

#include <algorithm>

#include <QPainter>

#include "planning/CanvasNodeAccessible.h"
#include "planning/CanvasNodeButton.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

CanvasSurface::CanvasSurface(QWidget* parent) : QWidget(parent) {
    CanvasNodeAccessible::install();
    setFixedSize(int(minimumWidth), int(minimumHeight));
    setAutoFillBackground(true);
    followTheme(this, [this] {
        QPalette colors = palette();
        colors.setColor(QPalette::Window, currentPalette().bgSunken);
        setPalette(colors);
        update();
    });
}

void CanvasSurface::showNodes(const std::vector<Node>& nodes, const std::vector<Line>& lines,
                         const std::optional<std::string>& source) {
    // Starting from 0 keeps negative points out of the size. A farthest x of 1000 gives a width of
    // 1080, while 100 gives 180, which is raised to 800.
    double right = 0, bottom = 0;
    for (const auto& node : nodes) {
        right = std::max(right, node.point.x());
        bottom = std::max(bottom, node.point.y());
    }
    // The size must be set before the loop below, because drawnPoint limits each point to the
    // current width and height.
    setFixedSize(int(std::clamp(right + marginX, minimumWidth, largest)),
                 int(std::clamp(bottom + marginY, minimumHeight, largest)));

    std::map<std::string, CanvasNodeButton*> kept;
    points_.clear();
    for (const auto& node : nodes) {
        // When an id comes twice, the first node wins.
        if (kept.contains(node.id)) continue;
        CanvasNodeButton* button = nullptr;
        if (const auto found = buttons_.find(node.id); found != buttons_.end()) {
            button = found->second;
            // Taking reused buttons out leaves in buttons_ just those whose node is gone, which
            // the loop at the end removes.
            buttons_.erase(found);
        } else {
            button = new CanvasNodeButton(node.id, this);
            connect(button, &CanvasNodeButton::tapped, this, &CanvasSurface::tapped);
            connect(button, &CanvasNodeButton::dragMoved, this, &CanvasSurface::dragMoved);
            connect(button, &CanvasNodeButton::dragEnded, this, &CanvasSurface::dragEnded);
            connect(button, &CanvasNodeButton::stepMoved, this, &CanvasSurface::stepMoved);
        }
        const bool chosen = source && *source == node.id;
        button->setLook(node.title, chosen ? currentPalette().accent : node.tint, chosen);
        const QPointF at = drawnPoint(node.point);
        // setLook has fitted the button to its title, so the size is read only after it; otherwise
        // the centre would be off.
        button->move(int(at.x() - button->width() / 2.0), int(at.y() - button->height() / 2.0));
        button->show();
        points_[node.id] = at;
        kept[node.id] = button;
    }
    for (auto& [id, gone] : buttons_) {
        // Deletion is deferred because this may run inside a signal of the very button being
        // removed; hiding takes it off the surface at once.
        gone->hide();
        gone->deleteLater();
    }
    buttons_ = std::move(kept);
    lines_ = lines;
    update();
}

CanvasNodeButton* CanvasSurface::node(const std::string& id) const {
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

QPointF CanvasSurface::drawnPoint(QPointF layout) const {
    return {std::clamp(layout.x(), 0.0, double(width())), std::clamp(layout.y(), 0.0, double(height()))};
}

void CanvasSurface::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const auto& line : lines_) {
        const auto a = points_.find(line.a);
        const auto b = points_.find(line.b);
        // A connection to a node that is not drawn has no line.
        if (a == points_.end() || b == points_.end()) continue;
        painter.setPen(QPen(line.color, 2));
        painter.drawLine(a->second, b->second);
    }
}
