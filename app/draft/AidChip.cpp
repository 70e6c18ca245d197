/*
 * Paints a clickable chip by hand and gives it an accessible object that can read its state as a
 * value. The constructor registers the factory for that object before it touches the button's text
 * or name. After that `setOn` and `setCompact` change the state, and `paintEvent` and `sizeHint`
 * both work from the same four measures, so a change to one of these moves the drawing and the
 * layout together.
 */
#include "draft/AidChip.h"

#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {
constexpr int sideInset = 8;
constexpr int topInset = 3;
constexpr int symbolSize = 11;
constexpr int spacing = 4;

// A button whose value is its aid's state, its hover help the description.
class AidChipAccessible : public QAccessibleWidget {
public:
    explicit AidChipAccessible(AidChip* chip) : QAccessibleWidget(chip, QAccessible::Button) {}

    QString text(QAccessible::Text kind) const override {
        const auto* chip = static_cast<const AidChip*>(widget());
        if (kind == QAccessible::Value) return chip->readsOnOff() ? stateText(chip->on()) : QString();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        if (name == pressAction()) static_cast<AidChip*>(widget())->click();
        else QAccessibleWidget::doAction(name);
    }

    static QString stateText(bool on) { return on ? uiText("on") : uiText("off"); }
};

QAccessibleInterface* aidChipFactory(const QString&, QObject* object) {
    // Null for another class leaves the object to the factories installed before this one.
    if (auto* chip = qobject_cast<AidChip*>(object)) return new AidChipAccessible(chip);
    return nullptr;
}

}  // namespace

AidChip::AidChip(const QString& title, const QString& symbol, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol) {
    // Before any setter: the first one asks for the chip's accessible object.
    static const bool accessible = [] {
        // The static initialiser runs once per process, so the factory is not installed again with
        // each new chip.
        QAccessible::installFactory(aidChipFactory);
        return true;
    }();
    (void)accessible;
    setText(title);
    setAccessibleName(title);
    setFont(Type::caption());
    setCursor(Qt::PointingHandCursor);
    // A click leaves the keyboard focus where it was, for example in the text being written.
    setFocusPolicy(Qt::NoFocus);
    followTheme(this, [this] { update(); });
}

void AidChip::setOn(bool on) {
    const bool changed = on != on_;
    on_ = on;
    // The event goes out only for a real change, on a chip that has a value to read and with an
    // accessibility client active. Setting the same state again is silent.
    if (changed && readsOnOff_ && QAccessible::isActive()) {
        QAccessibleValueChangeEvent event(this, AidChipAccessible::stateText(on));
        QAccessible::updateAccessibility(&event);
    }
    update();
}

void AidChip::setCompact(bool compact) {
    // A chip without a symbol would be empty.
    compact = compact && !symbol_.isEmpty();
    if (compact == compact_) return;
    compact_ = compact;
    // The size hint depends on `compact_`, so the layout has to ask for it again.
    updateGeometry();
    update();
}

int AidChip::fullWidth() const {
    // With a symbol the width is 2 * 8 + 11 + 4 = 31 plus the title's advance; without one it is
    // 16 plus the title.
    const int symbol = symbol_.isEmpty() ? 0 : symbolSize + spacing;
    return 2 * sideInset + symbol + QFontMetrics(font()).horizontalAdvance(text());
}

QSize AidChip::sizeHint() const {
    const QFontMetrics metrics(font());
    // The compact chip is 2 * 8 + 11 = 27 wide, with no gap counted after the symbol.
    const int width = compact_ ? 2 * sideInset + symbolSize : fullWidth();
    return {width, 2 * topInset + metrics.height()};
}

void AidChip::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (on_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 6, 6);
        painter.fillPath(shape, colors.accentSoft);
    }
    const QColor ink = on_ ? colors.ink : colors.muted;
    int x = sideInset;
    if (!symbol_.isEmpty()) {
        const QIcon icon = icons::icon(symbol_, ink, symbolSize);
        icon.paint(&painter, QRect(x, (height() - symbolSize) / 2, symbolSize, symbolSize));
        x += symbolSize + spacing;
    }
    if (compact_) return;
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(QRect(x, 0, width() - x - sideInset, height()), Qt::AlignVCenter | Qt::AlignLeft, text());
}
