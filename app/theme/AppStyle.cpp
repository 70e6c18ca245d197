/*
 * Paints the app's widgets on top of Qt's Fusion style. The three drawing overrides fetch the
 * current colours, then hand them with the style option to the small helpers, which turn the
 * enabled, hover, pressed and focus flags into fills and outlines. A case that returns has
 * finished the painting; one that breaks out of the switch leaves the element to the base class,
 * which also covers options of an unexpected type. Sizes and rectangles come from pixelMetric and
 * subControlRect, so a change there moves both what is painted and what Qt lays out.
 */
#include "theme/AppStyle.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>
#include <algorithm>

#include "theme/ControlColors.h"
#include "theme/Icons.h"
#include "theme/Theme.h"

namespace {

constexpr qreal controlRadius = 6;
// Thickness of a scroll bar in pixels. The handle is at most 8 thick, which leaves 1 pixel free on
// each side.
constexpr int scrollBarExtent = 10;

// Built anew for each drawing call, so a changed palette shows at the next repaint. Without a
// theme object, contrast counts as not increased.
ControlColors colors() {
    return ControlColors::of(currentPalette(), Theme::app() && Theme::app()->increasedContrast());
}

bool enabled(const QStyleOption* option) { return option->state & QStyle::State_Enabled; }
// Being enabled is part of the test, so a disabled control shows no hover colours even with the
// pointer over it.
bool hovered(const QStyleOption* option) { return enabled(option) && (option->state & QStyle::State_MouseOver); }
// Focus rings follow the keyboard only; a click into a button leaves none behind.
bool keyboardFocus(const QStyleOption* option) {
    return (option->state & QStyle::State_HasFocus) && (option->state & QStyle::State_KeyboardFocusChange);
}

QPainterPath rounded(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

// A shape filled and outlined inside its edge.
void drawShape(QPainter* painter, const QRectF& rect, qreal radius, const QColor& fill, const QColor& outline,
               qreal width = 1) {
    // An invalid colour leaves its part out: QColor() as the fill gives a bare outline, and as the
    // outline a bare fill.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    // A stroke lies half on each side of its path, so the path moves in by half the width to stay
    // within rect: a width of 2 moves it by 1. The inset holds for shapes without an outline too,
    // so at the default width they lose half a pixel on each side.
    const qreal inset = width / 2;
    const QRectF shape = rect.adjusted(inset, inset, -inset, -inset);
    if (fill.isValid()) painter->fillPath(rounded(shape, radius), fill);
    if (outline.isValid() && width > 0) painter->strokePath(rounded(shape, radius), QPen(outline, width));
    painter->restore();
}

// Has no fill, so it can go over a finished panel without hiding it. It has to be drawn after the
// panel.
void drawFocusRing(QPainter* painter, const QRectF& rect, qreal radius, const ControlColors& c) {
    drawShape(painter, rect, radius, QColor(), c.focus, 2);
}

enum class Towards { up, down, left, right };

// An open chevron, drawn so it stays crisp at the small sizes of indicators.
void drawChevron(QPainter* painter, const QRectF& box, Towards towards, const QColor& color) {
    // Half the chevron's span; its depth is the same length. A 16-pixel box gives 3.52, while a
    // 10-pixel box would give 2.2 and is raised to 2.5 so the arrow stays readable.
    const qreal half = std::max<qreal>(2.5, std::min(box.width(), box.height()) * 0.22);
    const QPointF centre = box.center();
    QPolygonF line;
    switch (towards) {
        case Towards::down:
            line << centre + QPointF(-half, -half / 2) << centre + QPointF(0, half / 2) << centre + QPointF(half, -half / 2);
            break;
        case Towards::up:
            line << centre + QPointF(-half, half / 2) << centre + QPointF(0, -half / 2) << centre + QPointF(half, half / 2);
            break;
        case Towards::left:
            line << centre + QPointF(half / 2, -half) << centre + QPointF(-half / 2, 0) << centre + QPointF(half / 2, half);
            break;
        case Towards::right:
            line << centre + QPointF(-half / 2, -half) << centre + QPointF(half / 2, 0) << centre + QPointF(-half / 2, half);
            break;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(QPen(color, 1.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter->setBrush(Qt::NoBrush);
    painter->drawPolyline(line);
    painter->restore();
}

// Reads the Active group for every enabled control, so chevrons keep their colour when the window
// is in the background.
QColor labelColor(const QStyleOption* option) {
    return option->palette.color(enabled(option) ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
}

// The panel of a push button, a framed tool button or a closed drop-down list.
void drawButtonPanel(QPainter* painter, const QStyleOption* option, const ControlColors& c) {
    const bool down = option->state & (QStyle::State_Sunken);
    const bool on = option->state & QStyle::State_On;
    // The order decides which state shows: disabled beats pressed, pressed beats checked, and
    // checked beats hover. A checked button under the pointer thus keeps its chosen fill, and the
    // outline alone answers the hover.
    const QColor fill = !enabled(option) ? c.fieldDisabled
                        : down           ? c.buttonPressed
                        : on             ? c.chosen
                        : hovered(option) ? c.buttonHover
                                          : c.button;
    const QColor outline = !enabled(option) ? c.track : hovered(option) || down ? c.outlineHover : c.outline;
    drawShape(painter, option->rect, controlRadius, fill, outline);
}

// The panel of a tool button that shows no frame until the pointer is over it.
void drawQuietPanel(QPainter* painter, const QStyleOption* option, const QRect& rect, const ControlColors& c) {
    const bool down = option->state & QStyle::State_Sunken;
    const bool on = option->state & QStyle::State_On;
    // At rest the fill is an invalid colour, so drawShape paints nothing and the background shows
    // through. Hover borrows the pressed colour here, because there is no resting panel to set a
    // lighter shade against.
    const QColor fill = down ? c.buttonPressed : on ? c.chosen : hovered(option) ? c.buttonPressed : QColor();
    drawShape(painter, rect, controlRadius, fill, QColor());
}

void drawField(QPainter* painter, const QStyleOption* option, const QRectF& rect, const ControlColors& c) {
    // Any focus counts, not just focus from the keyboard as in keyboardFocus(), so a field entered
    // with a click is marked as well.
    const bool focused = option->state & QStyle::State_HasFocus;
    const QColor fill = enabled(option) ? c.field : c.fieldDisabled;
    // Focus beats hover, so moving the pointer over a focused field changes nothing. The wider
    // focus outline grows inwards, and the field keeps its outer size.
    const QColor outline = !enabled(option) ? c.track : focused ? c.focus : hovered(option) ? c.outlineHover : c.outline;
    drawShape(painter, rect, controlRadius, fill, outline, focused ? 2 : 1);
}

void drawCheckBox(QPainter* painter, const QStyleOption* option, const ControlColors& c) {
    const bool on = option->state & QStyle::State_On;
    const bool partly = option->state & QStyle::State_NoChange;
    // Together with the half pixel that drawShape takes off, this leaves 1 pixel free on each
    // side: a 16-pixel indicator paints a 14-pixel box.
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    if (on || partly) {
        drawShape(painter, box, 4, enabled(option) ? c.fill : c.outline, QColor());
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(QPen(c.mark, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The mark scales with the width alone, vertical positions included, so it sits right in a
        // square box. At a width of 15 the tick runs from (3.75, 7.8) through (6.45, 10.5) to
        // (11.4, 4.8).
        const qreal w = box.width();
        const QPointF o = box.topLeft();
        // The partial state is tested first, so it wins over the tick if both flags are set.
        if (partly)
            painter->drawLine(o + QPointF(w * 0.27, w * 0.5), o + QPointF(w * 0.73, w * 0.5));
        else
            painter->drawPolyline(QPolygonF{o + QPointF(w * 0.25, w * 0.52), o + QPointF(w * 0.43, w * 0.7),
                                            o + QPointF(w * 0.76, w * 0.32)});
        painter->restore();
        return;
    }
    // Reached by empty boxes alone: a filled box has returned above and shows neither hover nor
    // press.
    const bool down = option->state & QStyle::State_Sunken;
    drawShape(painter, box, 4, !enabled(option) ? c.fieldDisabled : down ? c.buttonPressed : c.field,
              !enabled(option) ? c.track : hovered(option) ? c.outlineHover : c.outline);
}

void drawRadioButton(QPainter* painter, const QStyleOption* option, const ControlColors& c) {
    const bool on = option->state & QStyle::State_On;
    const QRectF box = QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    // Half the width as corner radius makes a square box a circle.
    const qreal radius = box.width() / 2;
    if (on) {
        drawShape(painter, box, radius, enabled(option) ? c.fill : c.outline, QColor());
        // A box of 15 gives a dot of 5.4, which drawShape's inset brings down to 4.4 on screen.
        const qreal dot = box.width() * 0.36;
        drawShape(painter, QRectF(box.center() - QPointF(dot / 2, dot / 2), QSizeF(dot, dot)), dot / 2, c.mark, QColor());
        return;
    }
    const bool down = option->state & QStyle::State_Sunken;
    drawShape(painter, box, radius, !enabled(option) ? c.fieldDisabled : down ? c.buttonPressed : c.field,
              !enabled(option) ? c.track : hovered(option) ? c.outlineHover : c.outline);
}

void drawCapsule(QPainter* painter, const QRectF& rect, const QColor& color) {
    const qreal radius = std::min(rect.width(), rect.height()) / 2;
    drawShape(painter, rect, radius, color, QColor());
}

// Length of the scroll bar's handle and its offset along the bar.
std::pair<int, int> sliderSpan(const QStyleOptionSlider* bar, int length) {
    const int range = bar->maximum - bar->minimum;
    // With nothing to scroll, the handle fills the whole bar.
    int handle = length;
    if (range > 0) {
        // The handle takes the same share of the bar as one page takes of the whole content, which
        // is the range plus one page. A length of 200 with a range of 300 and a page of 100 gives
        // 200 * 100 / 400 = 50. The product is formed in 64 bits because long documents could
        // overflow an int.
        const qint64 wanted = qint64(length) * bar->pageStep / (qint64(range) + bar->pageStep);
        // The lower bound shrinks with the bar: std::clamp needs its low limit not to exceed the
        // high one, and a bar may be shorter than 28 pixels.
        handle = std::clamp<int>(int(wanted), std::min(length, 28), length);
    }
    // The handle travels over the length it does not cover itself. In the example above that is
    // 150 pixels, so position 150 of 0 to 300 gives offset 75. sliderPosition follows a drag even
    // where the value is updated only on release.
    const int offset = QStyle::sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                                       length - handle, bar->upsideDown);
    return {offset, handle};
}

}  // namespace

// QProxyStyle takes ownership of the Fusion style, so nothing here has to delete it.
AppStyle::AppStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                             const QWidget* widget) const {
    const ControlColors c = colors();
    switch (element) {
        case PE_PanelButtonCommand:
        case PE_PanelButtonBevel:
            drawButtonPanel(painter, option, c);
            return;
        case PE_PanelButtonTool:
            // State_AutoRaise marks the tool buttons that go without a frame at rest.
            if (option->state & State_AutoRaise)
                drawQuietPanel(painter, option, option->rect, c);
            else
                drawButtonPanel(painter, option, c);
            return;
        case PE_PanelLineEdit:
            // A line width of 0 means the frame is switched off, as for the editor inside a spin
            // box. Drawing a field there would put a second frame inside the outer one, so the
            // base class takes it.
            if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option); frame && frame->lineWidth > 0) {
                drawField(painter, option, option->rect, c);
                return;
            }
            break;
        case PE_FrameLineEdit:
            drawField(painter, option, option->rect, c);
            return;
        case PE_Frame:
            // Outline without fill, so whatever the widget has painted inside its frame stays
            // visible.
            drawShape(painter, option->rect, 4, QColor(), option->state & State_HasFocus ? c.focus : c.outline);
            return;
        case PE_IndicatorCheckBox:
            drawCheckBox(painter, option, c);
            return;
        case PE_IndicatorRadioButton:
            drawRadioButton(painter, option, c);
            return;
        case PE_IndicatorArrowDown:
            drawChevron(painter, option->rect, Towards::down, labelColor(option));
            return;
        case PE_IndicatorArrowUp:
            drawChevron(painter, option->rect, Towards::up, labelColor(option));
            return;
        case PE_IndicatorArrowLeft:
            drawChevron(painter, option->rect, Towards::left, labelColor(option));
            return;
        case PE_IndicatorArrowRight:
            drawChevron(painter, option->rect, Towards::right, labelColor(option));
            return;
        case PE_PanelMenu:
            painter->fillRect(option->rect, c.menu);
            return;
        case PE_FrameMenu:
            drawShape(painter, option->rect, 0, QColor(), c.outline);
            return;
        case PE_PanelTipLabel:
            drawShape(painter, option->rect, 0, c.menu, c.outline);
            return;
        case PE_FrameTabWidget:
            drawShape(painter, option->rect, controlRadius, QColor(), c.track);
            return;
        case PE_FrameTabBarBase:
            // Draws a line along the bottom for tabs that sit above their page, level with the
            // line CE_TabBarTabShape puts under each tab. Tab bars in other positions go to the
            // base class.
            if (const auto* base = qstyleoption_cast<const QStyleOptionTabBarBase*>(option);
                base && base->shape == QTabBar::RoundedNorth) {
                painter->fillRect(QRect(option->rect.left(), option->rect.bottom(), option->rect.width(), 1), c.track);
                return;
            }
            break;
        default:
            break;
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                           const QWidget* widget) const {
    const ControlColors c = colors();
    switch (element) {
        case CE_ProgressBarGroove:
            drawCapsule(painter, option->rect, c.track);
            return;
        case CE_ProgressBarContents:
            // Busy bars, whose minimum equals their maximum, and vertical bars go to the base
            // class. The test also keeps the division below from dividing by zero.
            if (const auto* bar = qstyleoption_cast<const QStyleOptionProgressBar*>(option);
                bar && bar->maximum > bar->minimum && (bar->state & State_Horizontal)) {
                // Clamped because progress can lie outside the range: a reset QProgressBar holds
                // minimum - 1, which would give a negative width. Progress 50 of 0 to 200 gives
                // 0.25.
                const double share =
                    std::clamp(double(bar->progress - bar->minimum) / double(bar->maximum - bar->minimum), 0.0, 1.0);
                const QRectF whole = bar->rect;
                const qreal width = whole.width() * share;
                if (width <= 0) return;
                // Inverted appearance and a right-to-left layout each turn the bar round, so both
                // together cancel out and it fills from the left again.
                const bool fromRight = bar->invertedAppearance != (bar->direction == Qt::RightToLeft);
                const QRectF done(fromRight ? whole.right() + 1 - width : whole.left(), whole.top(), width, whole.height());
                drawCapsule(painter, done, enabled(option) ? c.fill : c.outline);
                return;
            }
            break;
        case CE_TabBarTabShape:
            if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
                tab && tab->shape == QTabBar::RoundedNorth) {
                const QRect r = tab->rect;
                // A selected tab gets no hover panel. The panel stops 3 pixels above the tab's
                // lower edge, clear of the line and the selection mark.
                if (hovered(option) && !(option->state & State_Selected))
                    drawShape(painter, QRectF(r).adjusted(2, 2, -2, -3), controlRadius, c.buttonPressed, QColor());
                painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c.track);
                // Painted after the grey line because it covers it: the mark takes the last two
                // pixel rows of the tab, 4 pixels in from each side.
                if (option->state & State_Selected)
                    painter->fillRect(QRect(r.left() + 4, r.bottom() - 1, r.width() - 8, 2), c.focus);
                return;
            }
            break;
        case CE_HeaderSection: {
            const bool down = option->state & State_Sunken;
            painter->fillRect(option->rect, down ? c.buttonPressed : hovered(option) ? c.buttonHover : c.button);
            const QRect r = option->rect;
            painter->fillRect(QRect(r.left(), r.bottom(), r.width(), 1), c.track);
            // The divider belongs on the trailing edge, which is the left one in a right-to-left
            // layout. It stops 4 pixels short at top and bottom, so a 24-pixel header gets a line
            // of 16, and one under 8 pixels gets none.
            const bool leftToRight = option->direction == Qt::LeftToRight;
            painter->fillRect(QRect(leftToRight ? r.right() : r.left(), r.top() + 4, 1, std::max(0, r.height() - 8)),
                              c.track);
            return;
        }
        case CE_HeaderEmptyArea:
            painter->fillRect(option->rect, c.button);
            // Carries the line under the sections on to the end of the header.
            painter->fillRect(QRect(option->rect.left(), option->rect.bottom(), option->rect.width(), 1), c.track);
            return;
        case CE_PushButtonLabel:
            // A widget asks for a label at the leading edge by setting this property. Buttons with
            // an icon keep the base layout even if they set it, since this branch draws text
            // alone.
            if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option);
                button && button->icon.isNull() && widget && widget->property(leadingLabelProperty).toBool()) {
                // The side is worked out here and passed with AlignAbsolute below; without that
                // flag the text drawing could mirror it a second time in a right-to-left layout.
                const Qt::Alignment side = button->direction == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft;
                proxy()->drawItemText(painter, button->rect,
                                      Qt::AlignAbsolute | side | Qt::AlignVCenter | Qt::TextShowMnemonic,
                                      button->palette, enabled(option), button->text, QPalette::ButtonText);
                return;
            }
            break;
        case CE_MenuItem:
        case CE_MenuBarItem:
            if (const auto* item = qstyleoption_cast<const QStyleOptionMenuItem*>(option)) {
                // The hovered item takes the soft accent, as rows do elsewhere in the app.
                QStyleOptionMenuItem soft = *item;
                // Changes a copy, so the caller's palette stays as it was. The base class still
                // paints the whole item and merely finds other colours in these three roles.
                soft.palette.setColor(QPalette::Window, c.menu);
                soft.palette.setColor(QPalette::Highlight, c.menuHover);
                soft.palette.setColor(QPalette::HighlightedText, c.ink);
                QProxyStyle::drawControl(element, &soft, painter, widget);
                return;
            }
            break;
        default:
            break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

void AppStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                  const QWidget* widget) const {
    const ControlColors c = colors();
    switch (control) {
        case CC_ScrollBar:
            if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
                // Nothing to scroll, so not even a groove is painted.
                if (bar->maximum <= bar->minimum) return;
                const bool horizontal = bar->orientation == Qt::Horizontal;
                // A pressed bar stays active when the pointer leaves it, so the handle does not
                // shrink in the middle of a drag.
                const bool active = hovered(option) || (bar->state & State_Sunken);
                const QRect handle = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
                // The handle widens under the pointer so a thin bar is still easy to grab.
                const qreal thickness = active ? 8 : 6;
                // Centres the handle across the bar: in 10 pixels, a thickness of 6 leaves 2 on
                // each side and one of 8 leaves 1.
                const qreal inset = ((horizontal ? handle.height() : handle.width()) - thickness) / 2;
                const QRectF shape = horizontal ? QRectF(handle).adjusted(2, inset, -2, -inset)
                                                : QRectF(handle).adjusted(inset, 2, -inset, -2);
                drawCapsule(painter, shape, active ? c.handleHover : c.handle);
                return;
            }
            break;
        case CC_ToolButton:
            if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option)) {
                const QRect button = subControlRect(control, tool, SC_ToolButton, widget);
                const QRect menu = subControlRect(control, tool, SC_ToolButtonMenu, widget);
                // A split button has a separate part that opens its menu. The other buttons with a
                // menu have no such part and just show a chevron beside the label.
                const bool split = tool->features & QStyleOptionToolButton::MenuButtonPopup;
                const bool arrow = !split && (tool->features & QStyleOptionToolButton::HasMenu);
                State flags = tool->state;
                // Drops the pressed flag from a split button unless its main part is the one being
                // pressed, so the label does not react to a press on the menu part.
                flags.setFlag(State_Sunken, (tool->state & State_Sunken) &&
                                                (bool(tool->activeSubControls & SC_ToolButton) || !split));
                QStyleOptionToolButton panel = *tool;
                panel.state = flags;
                // The panel spans both parts, so it gets the flag back for a press on the menu
                // part; the label keeps the reduced flags.
                if (split && (tool->state & State_Sunken) && (tool->activeSubControls & SC_ToolButtonMenu))
                    panel.state |= State_Sunken;
                if (tool->state & State_AutoRaise) {
                    drawQuietPanel(painter, &panel, tool->rect, c);
                    if (keyboardFocus(option)) drawFocusRing(painter, tool->rect, controlRadius, c);
                } else {
                    panel.rect = tool->rect;
                    drawButtonPanel(painter, &panel, c);
                    if (keyboardFocus(option)) drawFocusRing(painter, tool->rect, controlRadius, c);
                }
                QStyleOptionToolButton label = *tool;
                label.state = flags;
                const int frame = pixelMetric(PM_DefaultFrameWidth, option, widget);
                // Starts from the main part's rectangle, so the label of a split button stays out
                // of the menu part.
                label.rect = button.adjusted(frame, frame, -frame, -frame);
                const bool leftToRight = tool->direction == Qt::LeftToRight;
                if (split) {
                    // The divider runs along the side of the menu part that faces the label, which
                    // is the right side in a right-to-left layout.
                    const int x = leftToRight ? menu.left() : menu.right();
                    painter->fillRect(QRect(x, menu.top() + 5, 1, std::max(0, menu.height() - 10)), c.outline);
                    drawChevron(painter, menu, Towards::down, labelColor(option));
                } else if (arrow) {
                    // The menu's chevron takes its own room at the trailing edge, clear of the label.
                    const int room = pixelMetric(PM_MenuButtonIndicator, option, widget);
                    // Starts as the full label area and is cut down after the label, because its
                    // edge is derived from the label's new one. QRect edges are inclusive: a label
                    // from 0 to 39 with 12 pixels of room ends at 27, and the chevron gets 28 to
                    // 39.
                    QRect place = label.rect;
                    if (leftToRight) {
                        label.rect.setRight(label.rect.right() - room);
                        place.setLeft(label.rect.right() + 1);
                    } else {
                        label.rect.setLeft(label.rect.left() + room);
                        place.setRight(label.rect.left() - 1);
                    }
                    drawChevron(painter, place, Towards::down, labelColor(option));
                }
                // Comes last, so that icon and text lie on top of the panel.
                drawControl(CE_ToolButtonLabel, &label, painter, widget);
                return;
            }
            break;
        case CC_ComboBox:
            if (const auto* combo = qstyleoption_cast<const QStyleOptionComboBox*>(option)) {
                if (combo->frame) {
                    // An editable box looks like a text field and shows focus by its outline; a
                    // closed list looks like a button and gets a ring for keyboard focus.
                    if (combo->editable) {
                        drawField(painter, option, option->rect, c);
                    } else {
                        QStyleOptionComboBox panel = *combo;
                        // QComboBox sets State_On while its list is open. That is shown as
                        // pressed, and the flag is then cleared so the panel is not taken for a
                        // checked button.
                        if (combo->state & State_On) panel.state |= State_Sunken;
                        panel.state.setFlag(State_On, false);
                        drawButtonPanel(painter, &panel, c);
                        if (keyboardFocus(option)) drawFocusRing(painter, option->rect, controlRadius, c);
                    }
                }
                const QRect arrow = subControlRect(control, combo, SC_ComboBoxArrow, widget);
                // The chevron is drawn with or without a frame. The current text is not painted
                // here, as QComboBox asks for it separately through CE_ComboBoxLabel.
                drawChevron(painter, arrow, Towards::down, labelColor(option));
                return;
            }
            break;
        case CC_SpinBox:
            if (const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option)) {
                if (spin->frame) drawField(painter, option, option->rect, c);
                if (spin->buttonSymbols == QAbstractSpinBox::NoButtons) return;
                // A step that leads nowhere is off: at the maximum of a spin box that does not
                // wrap, the up arrow turns to the disabled ink while the down arrow stays live.
                const struct {
                    SubControl part;
                    Towards towards;
                    bool on;
                } steps[] = {{SC_SpinBoxUp, Towards::up, bool(spin->stepEnabled & QAbstractSpinBox::StepUpEnabled)},
                             {SC_SpinBoxDown, Towards::down, bool(spin->stepEnabled & QAbstractSpinBox::StepDownEnabled)}};
                for (const auto& step : steps) {
                    const QRect box = subControlRect(control, spin, step.part, widget);
                    const bool live = step.on && enabled(option);
                    // activeSubControls names the part in use, so one arrow lights up and not
                    // both.
                    if (live && (spin->activeSubControls & step.part)) {
                        const QColor fill = (spin->state & State_Sunken) ? c.buttonPressed
                                            : hovered(option)            ? c.buttonHover
                                                                         : QColor();
                        drawShape(painter, QRectF(box).adjusted(1, 1, -1, -1), 3, fill, QColor());
                    }
                    const QColor ink = live ? c.ink : c.disabledInk;
                    if (spin->buttonSymbols == QAbstractSpinBox::PlusMinus) {
                        painter->save();
                        painter->setRenderHint(QPainter::Antialiasing);
                        painter->setPen(QPen(ink, 1.5, Qt::SolidLine, Qt::RoundCap));
                        const QPointF centre = QRectF(box).center();
                        painter->drawLine(centre - QPointF(3, 0), centre + QPointF(3, 0));
                        // Both signs share the horizontal stroke; the vertical one turns it into a
                        // plus for the upper step.
                        if (step.part == SC_SpinBoxUp) painter->drawLine(centre - QPointF(0, 3), centre + QPointF(0, 3));
                        painter->restore();
                    } else {
                        drawChevron(painter, box, step.towards, ink);
                    }
                }
                return;
            }
            break;
        case CC_Slider:
            if (const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
                if (slider->subControls & SC_SliderTickmarks) {
                    // The copy asks for tick marks alone, which keeps the base class from painting
                    // its own groove and handle. They come first, so the track and knob lie over
                    // them.
                    QStyleOptionSlider ticks = *slider;
                    ticks.subControls = SC_SliderTickmarks;
                    QProxyStyle::drawComplexControl(control, &ticks, painter, widget);
                }
                const QRect groove = subControlRect(control, slider, SC_SliderGroove, widget);
                const QRect handle = subControlRect(control, slider, SC_SliderHandle, widget);
                const bool horizontal = slider->orientation == Qt::Horizontal;
                const QPointF middle = QRectF(handle).center();
                QRectF track, done;
                if (horizontal) {
                    track = QRectF(groove.left(), QRectF(groove).center().y() - 2, groove.width(), 4);
                    // The filled part runs from the minimum's end to the middle of the knob. With
                    // upsideDown set the minimum is on the right, so it runs from the knob to the
                    // right end.
                    done = slider->upsideDown ? QRectF(QPointF(middle.x(), track.top()), track.bottomRight())
                                              : QRectF(track.topLeft(), QPointF(middle.x(), track.bottom()));
                } else {
                    track = QRectF(QRectF(groove).center().x() - 2, groove.top(), 4, groove.height());
                    // An ordinary vertical slider has its minimum at the bottom and therefore
                    // comes with upsideDown set, which fills from the knob downwards.
                    done = slider->upsideDown ? QRectF(QPointF(track.left(), middle.y()), track.bottomRight())
                                              : QRectF(track.topLeft(), QPointF(track.right(), middle.y()));
                }
                drawCapsule(painter, track, c.track);
                drawCapsule(painter, done, enabled(option) ? c.fill : c.outline);
                // The smaller side decides, so the knob is round even in an oblong handle: 20 by
                // 24 gives 18.
                const qreal size = std::min(handle.width(), handle.height()) - 2;
                const QRectF knob(middle - QPointF(size / 2, size / 2), QSizeF(size, size));
                const bool active = hovered(option) || (slider->state & State_Sunken);
                drawShape(painter, knob, size / 2, enabled(option) ? c.menu : c.fieldDisabled,
                          !enabled(option) ? c.track : active ? c.focus : c.outline, active ? 2 : 1);
                // The ring's rectangle lies 2 pixels outside the knob, and its radius grows by the
                // same 2 to keep both circles concentric.
                if (keyboardFocus(option)) drawFocusRing(painter, knob.adjusted(-2, -2, 2, 2), size / 2 + 2, c);
                return;
            }
            break;
        default:
            break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect AppStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl subControl,
                               const QWidget* widget) const {
    if (control == CC_ScrollBar) {
        if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
            // No step arrows: the whole bar is the groove the handle travels.
            const bool horizontal = bar->orientation == Qt::Horizontal;
            const QRect whole = bar->rect;
            const int length = horizontal ? whole.width() : whole.height();
            // The handle painted in drawComplexControl comes from this same span, so the spot that
            // can be grabbed is the one that is seen.
            const auto [offset, handle] = sliderSpan(bar, length);
            auto along = [&](int from, int size) {
                return horizontal ? QRect(whole.left() + from, whole.top(), size, whole.height())
                                  : QRect(whole.left(), whole.top() + from, whole.width(), size);
            };
            // The two page areas and the handle fill the bar without a gap: a length of 200 with
            // offset 75 and handle 50 gives 0 to 74, 75 to 124 and 125 to 199. Other parts, the
            // step arrows among them, get an empty rectangle.
            QRect result;
            switch (subControl) {
                case SC_ScrollBarGroove: result = whole; break;
                case SC_ScrollBarSlider: result = along(offset, handle); break;
                case SC_ScrollBarSubPage: result = along(0, offset); break;
                case SC_ScrollBarAddPage: result = along(offset + handle, length - offset - handle); break;
                default: return {};
            }
            // Mirrors a horizontal bar in a right-to-left layout. A vertical bar's parts span its
            // full width, so they stay where they are.
            return visualRect(bar->direction, whole, result);
        }
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QSize AppStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                 const QWidget* widget) const {
    QSize result = QProxyStyle::sizeFromContents(type, option, size, widget);
    if (type == CT_ToolButton) {
        // Adds the room that drawComplexControl later takes from the label for the chevron;
        // without it the text would be squeezed. Split buttons are left out, as their chevron sits
        // in the menu part.
        if (const auto* tool = qstyleoption_cast<const QStyleOptionToolButton*>(option);
            tool && (tool->features & QStyleOptionToolButton::HasMenu) &&
            !(tool->features & QStyleOptionToolButton::MenuButtonPopup))
            result.rwidth() += pixelMetric(PM_MenuButtonIndicator, option, widget);
    }
    return result;
}

int AppStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
        case PM_ScrollBarExtent: return scrollBarExtent;
        // The same minimum as in sliderSpan, which uses its own number, so change both together.
        case PM_ScrollBarSliderMin: return 28;
        default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

QIcon AppStyle::standardIcon(StandardPixmap pixmap, const QStyleOption* option, const QWidget* widget) const {
    // Every menu bar asks for its overflow arrow when it is made. Fusion's is an image file,
    // whose format is found by loading every image-format plugin; the icon font draws it.
    if (pixmap == SP_ToolBarHorizontalExtensionButton || pixmap == SP_ToolBarVerticalExtensionButton) {
        // Both pointers may be null, so the colours come from the option if there is one, then the
        // widget, then the application.
        const QPalette& palette = option ? option->palette : widget ? widget->palette() : QGuiApplication::palette();
        return icons::icon(pixmap == SP_ToolBarHorizontalExtensionButton ? QStringLiteral("chevron.right")
                                                                        : QStringLiteral("chevron.down"),
                           palette.color(QPalette::ButtonText), 16);
    }
    return QProxyStyle::standardIcon(pixmap, option, widget);
}
