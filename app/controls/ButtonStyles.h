#pragma once
// The three shared button looks and the one button that draws them.

#include <QAbstractButton>
#include <QColor>
#include <QFont>
#include <QMargins>

#include "theme/Palette.h"

class QPainter;

struct ButtonState {
    bool pressed = false;
    bool hovered = false;
    bool enabled = true;
    // Focus reached from the keyboard; a clicked button shows none.
    bool focused = false;
};

// How one button looks in one state; an invalid colour draws nothing.
struct ButtonLook {
    QFont font;
    QColor label;
    QColor fill;
    QColor outline;
    qreal outlineWidth = 0;
    QMargins padding;
    qreal cornerRadius = 0;
    qreal opacity = 1;
    QColor focusRing;
};

struct PrimaryButtonStyle {
    static ButtonLook look(const Palette& palette, ButtonState state);
};

struct SecondaryButtonStyle {
    static ButtonLook look(const Palette& palette, ButtonState state);
};

struct QuietButtonStyle {
    static ButtonLook look(const Palette& palette, ButtonState state);
};

enum class ButtonKind { primary, secondary, quiet };

// Paints a look's rounded shape, outline and focus ring over `area`, at the look's opacity.
void paintButtonFrame(QPainter& painter, const QRect& area, const ButtonLook& look);

// A plain button drawn in one of the shared looks with the current palette; the whole
// rounded shape takes clicks.
class StyledButton : public QAbstractButton {
    Q_OBJECT
public:
    StyledButton(ButtonKind kind, const QString& text, QWidget* parent = nullptr);

    ButtonKind kind() const { return kind_; }
    bool hovering() const { return hovering_; }
    ButtonLook currentLook() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    ButtonKind kind_;
    bool hovering_ = false;
};
