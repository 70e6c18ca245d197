/*
 * Turns the pointer and keyboard input of one node into signals that carry the node's id: a tap, a
 * drag with its running offset, or a step of fixed length. A left press notes where it began, a
 * move past a small threshold makes it a drag, and the release ends the drag or reports the tap.
 * Nothing here moves the button; the receiver of the signals decides where the node goes.
 */
#include "planning/CanvasNodeButton.h"

#include <QContextMenuEvent>
#include <QLineF>
#include <QMenu>
#include <QMouseEvent>

#include "text/UiText.h"
#include "theme/Theme.h"

namespace {

constexpr double minimumDrag = 4;
constexpr double step = 20;

}  // namespace

// runAction picks its case by position in this list, so the order here and the cases there must
// change together.
QStringList CanvasNodeButton::actionNames() {
    return {uiText("Connect"), uiText("Move right"), uiText("Move left"), uiText("Move up"), uiText("Move down")};
}

CanvasNodeButton::CanvasNodeButton(std::string id, QWidget* parent) : QPushButton(parent), id_(std::move(id)) {
    setCursor(Qt::OpenHandCursor);
    // The keyboard's press; the pointer's is told apart from a drag below.
    connect(this, &QPushButton::clicked, this, [this] { emit tapped(id_); });
}

void CanvasNodeButton::setLook(const QString& title, const QColor& tint, bool chosen) {
    setText(title);
    setAccessibleName(title);
    // An opaque fill, so the lines beneath stop at the node's edge.
    const QColor base = currentPalette().surface;
    const double share = chosen ? 0.24 : 0.12;
    // Each channel goes from the surface colour towards the tint by the share: with a surface of
    // 1.0, a tint of 0.5 and a share of 0.24 it becomes 0.88.
    const QColor fill = QColor::fromRgbF(base.redF() + (tint.redF() - base.redF()) * share,
                                         base.greenF() + (tint.greenF() - base.greenF()) * share,
                                         base.blueF() + (tint.blueF() - base.blueF()) * share);
    setStyleSheet(QStringLiteral("QPushButton { color: %1; border: %2px solid %1; border-radius: 8px; padding: 4px 10px;"
                                 " background: %3; }")
                      .arg(tint.name(), chosen ? QStringLiteral("2") : QStringLiteral("1"), fill.name()));
    adjustSize();
}

bool CanvasNodeButton::runAction(const QString& name) {
    const QStringList names = actionNames();
    // The name is compared in its translated form; an unknown one gives -1 and falls to the
    // default case.
    const auto index = names.indexOf(name);
    switch (index) {
        case 0: emit tapped(id_); return true;
        case 1: emit stepMoved(id_, step, 0); return true;
        case 2: emit stepMoved(id_, -step, 0); return true;
        // Widget coordinates grow downwards, so up is the negative step.
        case 3: emit stepMoved(id_, 0, -step); return true;
        case 4: emit stepMoved(id_, 0, step); return true;
        default: return false;
    }
}

void CanvasNodeButton::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QPushButton::mousePressEvent(event);
    // The base class is not told of a left press, so it emits no clicked for the pointer and the
    // tap is not sent twice. The pressed look is therefore set and cleared by hand.
    pressed_ = true;
    dragging_ = false;
    // Measured on the surface, which does not move while the node does.
    pressedAt_ = parentWidget() ? QPointF(parentWidget()->mapFromGlobal(event->globalPosition().toPoint()))
                                : event->globalPosition();
    setDown(true);
}

void CanvasNodeButton::mouseMoveEvent(QMouseEvent* event) {
    if (!pressed_) return;
    const QPointF at = parentWidget() ? QPointF(parentWidget()->mapFromGlobal(event->globalPosition().toPoint()))
                                      : event->globalPosition();
    // The threshold counts only until the drag begins: 3 across and 2 down is about 3.6, still a
    // tap. After that, even a move back to the start is reported.
    if (!dragging_ && QLineF(pressedAt_, at).length() < minimumDrag) return;
    dragging_ = true;
    setCursor(Qt::ClosedHandCursor);
    emit dragMoved(id_, at - pressedAt_);
}

void CanvasNodeButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !pressed_) return QPushButton::mouseReleaseEvent(event);
    pressed_ = false;
    setDown(false);
    setCursor(Qt::OpenHandCursor);
    if (dragging_) {
        dragging_ = false;
        emit dragEnded(id_);
        return;
    }
    emit tapped(id_);
}

void CanvasNodeButton::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    for (const QString& name : actionNames()) menu.addAction(name, this, [this, name] { runAction(name); });
    menu.exec(event->globalPos());
}
