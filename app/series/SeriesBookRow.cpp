/*
 * Shows one book of a series as a row and turns clicks into signals, leaving the change itself to
 * whoever listens. A left press followed by enough movement starts a drag that carries the book's
 * id as text. The row it is released on hands that text to its drop callback, whose answer decides
 * whether the drop counts as taken. The texts and the state of the arrows are set once in the
 * constructor, so a changed order needs new rows.
 */
#include "series/SeriesBookRow.h"

#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>

#include "controls/ButtonStyles.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The name serves both as tooltip and as accessible name, since the button shows just an icon. The
// parent owns the button.
QToolButton* arrow(const char* symbol, const char* name, bool enabled, QWidget* parent) {
    const Palette& colors = currentPalette();
    auto* button = new QToolButton(parent);
    button->setAutoRaise(true);
    QIcon icon = icons::icon(QString::fromLatin1(symbol), colors.ink2, 14);
    // Gives the disabled state its own pixmap in a palette colour; without it Qt would derive a
    // greyed version from the normal one.
    icon.addPixmap(icons::pixmap(QString::fromLatin1(symbol), colors.borderStrong, 14), QIcon::Disabled);
    button->setIcon(icon);
    button->setAccessibleName(uiText(name));
    button->setToolTip(button->accessibleName());
    button->setEnabled(enabled);
    return button;
}

}  // namespace

// The first row can't move up and the last can't move down; a lone book is both, so both its
// arrows are disabled.
SeriesBookRow::SeriesBookRow(const quenbar::SeriesBook& book, bool first, bool last, Drop drop, QWidget* parent)
    : QWidget(parent), book_(book), drop_(std::move(drop)), up_(arrow("arrow.up", QB_TEXT("Move up"), !first, this)),
      down_(arrow("arrow.down", QB_TEXT("Move down"), !last, this)) {
    setAcceptDrops(true);
    const Palette& colors = currentPalette();
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Space::s);
    auto* number = new QLabel(qs(book_.number), this);
    // QLabel otherwise guesses the format, and text that looks like HTML would be rendered as
    // markup.
    number->setTextFormat(Qt::PlainText);
    number->setFont(Type::body());
    setTextColor(number, colors.muted);
    row->addWidget(number);
    auto* title = new StyledButton(ButtonKind::quiet, qs(book_.title), this);
    title->setObjectName(QStringLiteral("series-book-title"));
    connect(title, &StyledButton::clicked, this, &SeriesBookRow::openBook);
    row->addWidget(title);
    auto* words = new QLabel(qs(book_.words), this);
    words->setTextFormat(Qt::PlainText);
    words->setFont(Type::caption());
    setTextColor(words, colors.muted);
    row->addWidget(words);
    row->addStretch(1);
    row->addWidget(up_);
    row->addWidget(down_);
    auto* remove = new StyledButton(ButtonKind::secondary, qs(book_.removeLabel), this);
    remove->setObjectName(QStringLiteral("series-book-remove"));
    row->addWidget(remove);
    connect(up_, &QToolButton::clicked, this, &SeriesBookRow::moveUp);
    connect(down_, &QToolButton::clicked, this, &SeriesBookRow::moveDown);
    connect(remove, &StyledButton::clicked, this, &SeriesBookRow::remove);
}

void SeriesBookRow::mousePressEvent(QMouseEvent* event) {
    // A press of another button sets this to false, so just a left press can lead to a drag.
    pressed_ = event->button() == Qt::LeftButton;
    pressedAt_ = event->position().toPoint();
    QWidget::mousePressEvent(event);
}

void SeriesBookRow::mouseMoveEvent(QMouseEvent* event) {
    // The distance is horizontal plus vertical movement: with a threshold of 10, going 6 across
    // and 3 down gives 9 and is still a click, while 6 and 4 starts the drag.
    if (!pressed_ || (event->position().toPoint() - pressedAt_).manhattanLength() < QApplication::startDragDistance())
        return QWidget::mouseMoveEvent(event);
    // Cleared before exec, which runs its own event loop: further moves can't start a second drag,
    // and afterwards the row may no longer exist to be written to.
    pressed_ = false;
    // A drop reloads the series, which replaces this row while the drag runs: the drag
    // belongs to the window, and nothing of the row is touched after it.
    auto* drag = new QDrag(window());
    auto* payload = new QMimeData;
    payload->setText(qs(book_.id));
    // The drag takes ownership of the payload.
    drag->setMimeData(payload);
    drag->setPixmap(grab());
    drag->exec(Qt::MoveAction);
}

void SeriesBookRow::dragEnterEvent(QDragEnterEvent* event) {
    // Qt delivers no drop to a widget that hasn't accepted the drag on entry. Any text gets this
    // far; whether it names a usable book is left to the drop callback.
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}

// Hovering over a row changes nothing.
void SeriesBookRow::dragMoveEvent(QDragMoveEvent* event) {
    if (event->mimeData()->hasText()) event->acceptProposedAction();
}

void SeriesBookRow::dropEvent(QDropEvent* event) {
    const QString text = event->mimeData()->hasText() ? event->mimeData()->text() : QString();
    // Missing text and empty text both reach the callback as an empty list.
    const QStringList texts = text.isEmpty() ? QStringList() : QStringList{text};
    // The callback is tested first because calling an empty std::function throws. Without one,
    // each drop is refused.
    if (drop_ && drop_(texts))
        event->acceptProposedAction();
    else
        event->ignore();
}
