/*
 * Shows a row of choices of which at most the ones matching the current selection are marked.
 * Segmented holds the items and the selection and makes one SegmentButton for each item. A click,
 * or an arrow, Home or End key passed on to moveSelection, only emits select; nothing looks
 * different until the owner answers with setSelection. The row is laid out either by a box layout
 * at natural widths or by EqualWidthSegments, which gives every segment the same share and lets
 * the text shrink.
 */
#include "controls/Segmented.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"

namespace {

constexpr int symbolGap = 5;
// Expanding segments shrink their text this far before they truncate it.
constexpr qreal smallestTextScale = 0.9;

QPainterPath roundedRect(const QRectF& rect, qreal radius) {
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

}  // namespace

Segmented::Segmented(const QString& label, std::vector<Item> items, QVariant selection, bool accented,
                     qreal fontSize, qreal horizontal, qreal vertical, bool equalWidths, QWidget* parent)
    : QWidget(parent),
      items_(std::move(items)),
      selection_(std::move(selection)),
      accented_(accented),
      fontSize_(fontSize),
      horizontal_(horizontal),
      vertical_(vertical),
      equalWidths_(equalWidths) {
    setAccessibleName(label);
    QLayout* row = nullptr;
    if (equalWidths_) {
        row = new EqualWidthSegments(equalWidthSpacing, this);
    } else {
        auto* box = new QHBoxLayout(this);
        box->setSpacing(0);
        box->setAlignment(Qt::AlignVCenter);
        row = box;
    }
    row->setContentsMargins(frameInset, frameInset, frameInset, frameInset);
    // Equal segments can share out a changing width; natural ones hold the row to its size hint.
    setSizePolicy(equalWidths_ ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Fixed);
    // The layout has to be in place by now, because build adds the segments to it.
    build();
    followTheme(this, [this] { update(); });
}

// The selection is kept, so an item with the same choice in the new list is marked again.
void Segmented::setItems(std::vector<Item> items) {
    if (items == items_) return;
    items_ = std::move(items);
    build();
}

// A selection that matches no item is accepted and leaves no segment marked.
void Segmented::setSelection(const QVariant& selection) {
    if (selection == selection_) return;
    selection_ = selection;
    for (SegmentButton* segment : segments_) segment->setChosen(segment->item().choice == selection_);
    update();
}

void Segmented::build() {
    // Deleting a child widget also makes the parent's layout drop its item, so the layout is empty
    // again before the new segments go in.
    for (SegmentButton* segment : segments_) delete segment;
    segments_.clear();
    for (const Item& item : items_) {
        auto* segment = new SegmentButton(*this, item, item.choice == selection_, accented_, fontSize_, horizontal_,
                                          vertical_, segmentRadius, equalWidths_, this);
        // The choice is captured by value, so the connection does not depend on the item list.
        connect(segment, &QAbstractButton::clicked, this, [this, choice = item.choice] { emit select(choice); });
        // The box layout needs the alignment to keep each segment at its own height; the
        // equal-width layout centres them itself.
        if (auto* box = qobject_cast<QHBoxLayout*>(layout()))
            box->addWidget(segment, 0, Qt::AlignVCenter);
        else
            layout()->addWidget(segment);
        segments_.append(segment);
    }
    updateGeometry();
    update();
}

// Works out the choice to move to and emits it without changing the selection. It returns false
// only when there are no items, which also keeps the remainders below from dividing by zero.
bool Segmented::moveSelection(Move move) {
    if (items_.empty()) return false;
    const auto n = static_cast<std::ptrdiff_t>(items_.size());
    const auto found = std::find_if(items_.begin(), items_.end(),
                                    [this](const Item& item) { return item.choice == selection_; });
    std::ptrdiff_t target = 0;
    switch (move) {
        case Move::first: target = 0; break;
        case Move::last: target = n - 1; break;
        // Wraps at the end: of 3 items, index 2 leads to (2 + 1) % 3 = 0. With no current item it
        // starts at the first.
        case Move::next: target = found == items_.end() ? 0 : (found - items_.begin() + 1) % n; break;
        // Adding n keeps the sum from going negative: of 3 items, index 0 leads to (0 + 3 - 1) % 3
        // = 2. With no current item it starts at the last.
        case Move::previous: target = found == items_.end() ? n - 1 : (found - items_.begin() + n - 1) % n; break;
    }
    emit select(items_[static_cast<std::size_t>(target)].choice);
    return true;
}

void Segmented::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(roundedRect(QRectF(rect()), outerRadius), accented_ ? colors.accentSoft : colors.bgSunken);
    // The chosen segment's shadow falls below it, so the frame draws it before the segment paints.
    for (SegmentButton* segment : segments_) {
        if (!segment->chosen()) continue;
        const qreal opacity = accented_ ? 0.18 : 0.08;
        const QRectF below = QRectF(segment->geometry()).translated(0, 1);
        // The shadow is two layers of half the opacity each, the first half a pixel larger on
        // every side, so it is fainter at its rim than in the middle.
        painter.fillPath(roundedRect(below.adjusted(-0.5, -0.5, 0.5, 0.5), segmentRadius + 0.5),
                         QColor::fromRgbF(0, 0, 0, opacity / 2));
        painter.fillPath(roundedRect(below, segmentRadius), QColor::fromRgbF(0, 0, 0, opacity / 2));
    }
    // The frame's outline comes last, so it lies over the background and any shadow that reaches
    // it.
    painter.strokePath(roundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), outerRadius - 0.5),
                       QPen(colors.border, 1));
}

// The button keeps a reference to its control, which holds because the control is its parent and
// deletes it.
SegmentButton::SegmentButton(Segmented& control, Segmented::Item item, bool chosen, bool accented, qreal fontSize,
                             qreal horizontal, qreal vertical, qreal cornerRadius, bool expands, QWidget* parent)
    : QAbstractButton(parent),
      control_(control),
      item_(std::move(item)),
      accented_(accented),
      fontSize_(fontSize),
      horizontal_(horizontal),
      vertical_(vertical),
      cornerRadius_(cornerRadius),
      expands_(expands) {
    setText(item_.label);
    setAccessibleName(item_.label);
    if (!item_.help.isEmpty()) setToolTip(item_.help);
    // Checked stands for the selected trait.
    setCheckable(true);
    setChecked(chosen);
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(expands_ ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Fixed);
    followTheme(this, [this] { update(); });
}

void SegmentButton::setChosen(bool chosen) {
    if (chosen == isChecked()) return;
    setChecked(chosen);
    // The chosen label is semi-bold rather than medium, so its width, and with it the size hint,
    // can change.
    updateGeometry();
    update();
}

QFont SegmentButton::labelFont() const {
    return Font::system(qRound(fontSize_), isChecked() ? QFont::DemiBold : QFont::Medium);
}

// One less than the text but at least 11: text of 13 gives 12, and text of 11 stays at 11.
int SegmentButton::symbolSize() const { return qRound(std::max(fontSize_ - 1, 11.0)); }

QSize SegmentButton::sizeHint() const {
    const QFontMetrics metrics(labelFont());
    int width = 0;
    int height = 0;
    if (item_.symbol) {
        width += symbolSize();
        height = symbolSize();
    }
    if (item_.showsLabel) {
        // The gap counts only when there is a symbol and a label to separate.
        if (item_.symbol) width += symbolGap;
        width += metrics.horizontalAdvance(item_.label);
        height = std::max(height, metrics.height());
    }
    const int insetH = qRound(2 * horizontal_);
    const int insetV = qRound(2 * vertical_);
    // The font size is a lower bound, so a segment with only a symbol does not end up lower: at 13
    // the symbol is 12, but the height is 13 plus the insets.
    return {width + insetH, std::max(height + insetV, qRound(fontSize_) + insetV)};
}

QSize SegmentButton::minimumSizeHint() const {
    if (!expands_) return sizeHint();
    // An expanding segment may narrow down to its symbol; its text truncates.
    return {qRound(2 * horizontal_) + (item_.symbol ? symbolSize() : 0), sizeHint().height()};
}

void SegmentButton::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    const bool chosen = isChecked();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (chosen) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), cornerRadius_, cornerRadius_);
        painter.fillPath(shape, accented_ ? colors.accent : colors.surface);
        if (!accented_) {
            QPainterPath outline;
            outline.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), cornerRadius_ - 0.5,
                                   cornerRadius_ - 0.5);
            painter.strokePath(outline, QPen(colors.border, 1));
        }
    }
    // A focus ring only once the keyboard has moved focus, as the platform does.
    if (hasFocus() && window()->testAttribute(Qt::WA_KeyboardFocusChange)) {
        QPainterPath ring;
        ring.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), cornerRadius_ - 1, cornerRadius_ - 1);
        painter.strokePath(ring, QPen(chosen && accented_ ? colors.accentInk : colors.accent, 1.5));
    }
    // Being chosen decides before hovering does, so the pointer changes the ink of unchosen
    // segments only.
    const QColor ink = chosen ? (accented_ ? colors.accentInk : colors.ink) : hovering_ ? colors.ink : colors.ink2;

    const QRect content = rect().adjusted(qRound(horizontal_), 0, -qRound(horizontal_), 0);
    const int symbol = item_.symbol ? symbolSize() : 0;
    const int gap = item_.symbol && item_.showsLabel ? symbolGap : 0;
    QFont font = labelFont();
    QString label = item_.showsLabel ? item_.label : QString();
    // Without a shown label the text is empty and measures 0, so a symbol alone never enters the
    // shrinking branch.
    int textWidth = QFontMetrics(font).horizontalAdvance(label);
    const int room = std::max(0, content.width() - symbol - gap);
    if (expands_ && textWidth > room) {
        // Text 100 wide in a room of 95 is scaled by 0.95; in a room of 60 the scale stops at 0.9
        // and the rest is cut. The text is wider than the room here, so the divisor is above zero,
        // and the pixel size is kept at 1 or more, as Qt requires.
        font.setPixelSize(std::max(1, qRound(font.pixelSize() * std::max(smallestTextScale, qreal(room) / textWidth))));
        // Measured again with the new font, since rounding the pixel size can leave the text too
        // wide even when the scale alone would have fitted it.
        label = QFontMetrics(font).elidedText(label, Qt::ElideRight, room);
        textWidth = QFontMetrics(font).horizontalAdvance(label);
    }
    const int total = symbol + gap + textWidth;
    // Symbol, gap and text are centred as one group: 50 wide in a content width of 80, it starts
    // 15 in.
    int x = content.left() + (content.width() - total) / 2;
    if (item_.symbol) {
        icons::draw(painter, QRectF(x, (height() - symbol) / 2.0, symbol, symbol), *item_.symbol, ink,
                                symbol);
        x += symbol + gap;
    }
    if (!label.isEmpty()) {
        painter.setFont(font);
        painter.setPen(ink);
        painter.drawText(QRect(x, 0, textWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         label);
    }
}

// Arrows, Home and End are taken before the base class can use them to move focus; other keys,
// such as Space for a click, still reach it.
void SegmentButton::keyPressEvent(QKeyEvent* event) {
    std::optional<Segmented::Move> move;
    switch (event->key()) {
        case Qt::Key_Left: move = Segmented::Move::previous; break;
        case Qt::Key_Right: move = Segmented::Move::next; break;
        case Qt::Key_Home: move = Segmented::Move::first; break;
        case Qt::Key_End: move = Segmented::Move::last; break;
        default: break;
    }
    if (!move) {
        QAbstractButton::keyPressEvent(event);
        return;
    }
    // With no items the event is ignored, so it can travel on to the parent.
    if (control_.moveSelection(*move))
        event->accept();
    else
        event->ignore();
}

void SegmentButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void SegmentButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// This layout gives all its items one width and stores only the items and the spacing between
// them.
EqualWidthSegments::EqualWidthSegments(int spacing, QWidget* parent) : QLayout(parent), spacing_(spacing) {}

// A layout owns its items, not the widgets they wrap, which belong to the parent widget.
EqualWidthSegments::~EqualWidthSegments() {
    while (!items_.isEmpty()) delete items_.takeFirst();
}

void EqualWidthSegments::addItem(QLayoutItem* item) { items_.append(item); }

// An index out of range yields null, which Qt relies on when it walks a layout until no item is
// left.
QLayoutItem* EqualWidthSegments::itemAt(int index) const { return items_.value(index); }

QLayoutItem* EqualWidthSegments::takeAt(int index) {
    // The list's own takeAt needs a valid index, while a layout has to answer a bad one with null.
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

QSize EqualWidthSegments::sizeHint() const {
    const QMargins margins = contentsMargins();
    // With no items the sum below would count a spacing of minus one, so only the margins are
    // returned.
    if (items_.isEmpty()) return {margins.left() + margins.right(), margins.top() + margins.bottom()};
    int widest = 0;
    int tallest = 0;
    for (QLayoutItem* item : items_) {
        widest = std::max(widest, item->sizeHint().width());
        tallest = std::max(tallest, item->sizeHint().height());
    }
    const auto n = static_cast<int>(items_.size());
    // Every segment is as wide as the widest: three items of up to 60 with a spacing of 2 need 3 *
    // 60 + 2 * 2 = 184, plus the margins.
    return QSize(n * widest + (n - 1) * spacing_, tallest).grownBy(margins);
}

QSize EqualWidthSegments::minimumSize() const {
    const QMargins margins = contentsMargins();
    if (items_.isEmpty()) return {margins.left() + margins.right(), margins.top() + margins.bottom()};
    int widest = 0;
    int tallest = 0;
    for (QLayoutItem* item : items_) {
        widest = std::max(widest, item->minimumSize().width());
        // The height still comes from the size hint, so a squeezed row gets narrower but not
        // lower.
        tallest = std::max(tallest, item->sizeHint().height());
    }
    const auto n = static_cast<int>(items_.size());
    return QSize(n * widest + (n - 1) * spacing_, tallest).grownBy(margins);
}

void EqualWidthSegments::setGeometry(const QRect& bounds) {
    // The base class records the rectangle that geometry() returns.
    QLayout::setGeometry(bounds);
    if (items_.isEmpty()) return;
    const QRect inner = bounds.marginsRemoved(contentsMargins());
    const auto n = static_cast<int>(items_.size());
    // Bounds narrower than the spacing leave no room: the segments collapse to nothing.
    const qreal width = std::max(0.0, qreal(inner.width() - (n - 1) * spacing_) / n);
    // Edges are rounded, not widths, so errors do not add up. With 101 pixels, three items and a
    // spacing of 2, each width is 32.33; the segments run from 0 to 32, 34 to 67 and 69 to 101,
    // ending exactly at the inner edge.
    for (int i = 0; i < n; ++i) {
        const int left = inner.left() + qRound(i * (width + spacing_));
        const int right = inner.left() + qRound(i * (width + spacing_) + width);
        // A segment is not stretched beyond its preferred height; spare height is split above and
        // below it.
        const int height = std::min(inner.height(), items_[i]->sizeHint().height());
        const int top = inner.top() + (inner.height() - height) / 2;
        items_[i]->setGeometry(QRect(left, top, right - left, height));
    }
}
