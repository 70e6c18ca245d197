/*
 * Lays out a dialog as a title row, a content column and an action row, and paints its buttons
 * from a look worked out from the current palette and the button's state. Size, label colour and
 * painting go through lookOf(), so they agree. Showing the dialog puts a dimming child on the
 * parent's window, and hiding or destroying the dialog removes it. In the action row, the
 * remembered primary button marks the place before which later trailing widgets go.
 */
#include "controls/Sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "controls/LeadingEdge.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

// Dims the window behind an open sheet and follows that window's size.
class SheetBackdrop : public QWidget {
public:
    explicit SheetBackdrop(QWidget* window) : QWidget(window) {
        // Mouse events pass through to whatever lies beneath, so the backdrop dims and does no
        // blocking of its own.
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setGeometry(window->rect());
        window->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        // No layout manages the backdrop, so it has to copy each new window size itself. The event
        // then goes on to the window as usual.
        if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
        return QWidget::eventFilter(watched, event);
    }
    void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(0, 0, 0, 90)); }
};

namespace {

// A destructive button is a secondary one with its label and outline recoloured; the danger fill
// comes only while it is enabled and hovered or pressed.
ButtonLook lookOf(SheetAction action, const Palette& palette, ButtonState state) {
    switch (action) {
        case SheetAction::primary: return PrimaryButtonStyle::look(palette, state);
        case SheetAction::secondary: return SecondaryButtonStyle::look(palette, state);
        case SheetAction::destructive: {
            ButtonLook look = SecondaryButtonStyle::look(palette, state);
            look.label = palette.danger;
            look.outline = palette.dangerBorder;
            if (state.enabled && (state.hovered || state.pressed)) look.fill = palette.dangerSoft;
            return look;
        }
    }
    return SecondaryButtonStyle::look(palette, state);
}

}  // namespace

SheetButton::SheetButton(SheetAction action, const QString& text, QWidget* parent)
    : QPushButton(text, parent), action_(action) {
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    // Push buttons in a dialog are auto-default unless told otherwise, and Return could then
    // trigger one that was not chosen.
    setAutoDefault(false);
    followTheme(this, [this] { update(); });
}

QColor SheetButton::labelColour() const {
    return lookOf(action_, currentPalette(), ButtonState{false, false, isEnabled(), false}).label;
}

QSize SheetButton::sizeHint() const {
    // Measured in the default state and not the live one, so hovering or pressing does not ask for
    // a new size.
    const ButtonLook look = lookOf(action_, currentPalette(), ButtonState{});
    const QFontMetrics metrics(look.font);
    return QSize(metrics.horizontalAdvance(text()), metrics.height()).grownBy(look.padding);
}

void SheetButton::paintEvent(QPaintEvent*) {
    // Qt sets this attribute on the window when focus moves by keyboard, so focus gained by a
    // click does not count here.
    const bool keyboardFocus = hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange);
    const ButtonLook look =
        lookOf(action_, currentPalette(), ButtonState{isDown(), underMouse(), isEnabled(), keyboardFocus});
    QPainter painter(this);
    paintButtonFrame(painter, rect(), look);
    painter.setFont(look.font);
    painter.setPen(look.label);
    painter.drawText(rect().marginsRemoved(look.padding), Qt::AlignCenter, text());
}

Sheet::Sheet(const QString& title, QWidget* parent) : QDialog(parent) {
    setWindowTitle(title);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::sides(Space::xl, Space::l));
    column->setSpacing(Space::m);

    titleRow_ = new QHBoxLayout;
    titleRow_->setSpacing(Space::m);
    title_ = new QLabel(title, this);
    title_->setObjectName(QStringLiteral("sheet-title"));
    title_->setTextFormat(Qt::PlainText);
    title_->setWordWrap(true);
    alignToLeadingEdge(title_);
    title_->setFont(Type::sectionTitle());
    titleRow_->addWidget(title_, 1, Qt::AlignVCenter);
    column->addLayout(titleRow_);

    body_ = new QVBoxLayout;
    body_->setSpacing(Space::m);
    column->addLayout(body_, 1);

    actions_ = new QHBoxLayout;
    leading_ = new QHBoxLayout;
    trailing_ = new QHBoxLayout;
    actions_->addLayout(leading_);
    actions_->addStretch(1);
    actions_->addLayout(trailing_);
    column->addLayout(actions_);
    followTheme(this, [this] { update(); });
}

// The backdrop belongs to the window behind, not to this sheet, so it must be deleted here. If
// that window or hideEvent() deleted it first, the QPointer is null and nothing happens.
Sheet::~Sheet() { delete backdrop_; }

void Sheet::setTitle(const QString& title) {
    setWindowTitle(title);
    title_->setText(title);
}

SheetButton* Sheet::setCloseControl(const QString& text) {
    // Built on the first call only; later calls change the text and do not connect reject() twice.
    if (!close_) {
        close_ = new SheetButton(SheetAction::secondary, text, this);
        close_->setObjectName(QStringLiteral("sheet-close"));
        connect(close_, &QPushButton::clicked, this, &QDialog::reject);
        titleRow_->addWidget(close_, 0, Qt::AlignTop);
    }
    close_->setText(text);
    return close_;
}

SheetButton* Sheet::addActionButton(SheetAction action, const QString& text) {
    auto* button = new SheetButton(action, text, this);
    switch (action) {
        case SheetAction::destructive: leading_->addWidget(button); break;
        case SheetAction::primary:
            trailing_->addWidget(button);
            primary_ = button;
            break;
        case SheetAction::secondary:
            // With a trailing row of A and the primary, indexOf() gives 1 and the new button lands
            // between them. Without a primary it is appended, and a primary added later still ends
            // up last.
            trailing_->insertWidget(primary_ ? trailing_->indexOf(primary_) : trailing_->count(), button);
            break;
    }
    return button;
}

void Sheet::addToActionRow(QWidget* widget) {
    trailing_->insertWidget(primary_ ? trailing_->indexOf(primary_) : trailing_->count(), widget);
}

void Sheet::paintEvent(QPaintEvent* event) {
    QDialog::paintEvent(event);
    QPainter painter(this);
    painter.setPen(currentPalette().borderStrong);
    // A one-pixel outline reaches one pixel past the rectangle's width and height, so without the
    // shrink the right and bottom edges would be cut off.
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Sheet::showEvent(QShowEvent* event) {
    QWidget* behind = parentWidget() ? parentWidget()->window() : nullptr;
    // A sheet can be shown again without a hide in between; the check keeps a second backdrop from
    // darkening the window twice.
    if (behind && !backdrop_) {
        backdrop_ = new SheetBackdrop(behind);
        backdrop_->show();
        backdrop_->raise();
    }
    QDialog::showEvent(event);
}

void Sheet::hideEvent(QHideEvent* event) {
    delete backdrop_;
    QDialog::hideEvent(event);
}
