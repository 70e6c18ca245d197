/*
 * Lets the writer choose an act, either from a column of buttons or by typing a number. Both ways
 * end in the same `pick_` callback, which gets the act's number; the picker does not close or
 * update itself afterwards. typedAct() is the one judge of typed text: it decides whether the go
 * button is enabled and is asked again on commit. restyle() recomputes the colors, and runs on
 * changes of text, focus and theme.
 */
#include "chapters/ActPicker.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include "library/ChapterListModel.h"
#include "chapters/ChapterStyle.h"
#include "theme/Font.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

// Only the current act is checkable, and setCheckable() has to come first because a button that is
// not checkable ignores setChecked(). The painting goes by isCurrent_, not by the checked state.
ActChoiceButton::ActChoiceButton(const quenbar::ActChoice& choice, bool isCurrent, QWidget* parent)
    : QAbstractButton(parent), isCurrent_(isCurrent) {
    setText(QString::fromStdString(choice.label));
    setFont(Font::system(12, isCurrent ? QFont::DemiBold : QFont::Normal));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(text());
    setCheckable(isCurrent);
    setChecked(isCurrent);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize ActChoiceButton::sizeHint() const {
    const QFontMetrics metrics(font());
    // The 12 and 8 are the insets of paintEvent(), 6 px on each side and 4 px above and below. The
    // 20 leaves room for the checkmark, on the other buttons too, so a label 50 px wide asks for
    // 82.
    return {metrics.horizontalAdvance(text()) + 12 + 20, metrics.height() + 8};
}

void ActChoiceButton::paintEvent(QPaintEvent*) {
    const Palette& colors = currentPalette();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), 5, 5);
    // The current act keeps its accent tint under the pointer; the hover fill is for the others.
    if (isCurrent_)
        painter.fillPath(shape, withAlpha(colors.accent, 0.14));
    else if (hovering_)
        painter.fillPath(shape, colors.bgSunken);
    const QColor ink = isCurrent_ ? colors.accent : colors.ink;
    const QRect content = rect().adjusted(6, 4, -6, -4);
    painter.setPen(ink);
    painter.setFont(font());
    painter.drawText(content, Qt::AlignVCenter | Qt::AlignLeft, text());
    if (isCurrent_) {
        const QPixmap check = icons::pixmap(QStringLiteral("checkmark"), ink, 12, devicePixelRatioF());
        painter.drawPixmap(content.right() - 12, content.center().y() - 6, check);
    }
}

void ActChoiceButton::enterEvent(QEnterEvent* event) {
    hovering_ = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ActChoiceButton::leaveEvent(QEvent* event) {
    hovering_ = false;
    update();
    QAbstractButton::leaveEvent(event);
}

ActPicker::ActPicker(uint32_t current, const std::vector<quenbar::ActChoice>& acts, std::function<void(uint32_t)> pick,
                     QWidget* parent)
    : QWidget(parent), pick_(std::move(pick)) {
    const auto& texts = ChapterListTexts::shared();
    setFixedWidth(168);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(Space::even(Space::s));
    column->setSpacing(Space::hairline);

    auto* heading = new QLabel(texts.moveToAct.toUpper(), this);
    heading->setFont(trackedFont(10, QFont::DemiBold, 0.4));
    heading->setContentsMargins(6, 0, 6, 2);
    // restyle() finds the heading and the rule below by these object names, so a rename must be
    // made in both places.
    heading->setObjectName(QStringLiteral("heading"));
    column->addWidget(heading);

    for (const auto& choice : acts) {
        auto* button = new ActChoiceButton(choice, choice.act == current, this);
        // The act number is captured by value, as `choice` refers to the caller's list, which need
        // not outlive the constructor.
        connect(button, &QAbstractButton::clicked, this, [this, act = choice.act] { pick_(act); });
        choices_.push_back(button);
        column->addWidget(button);
    }

    auto* rule = new QWidget(this);
    rule->setObjectName(QStringLiteral("rule"));
    rule->setFixedHeight(1);
    // Without this the plain widget would not paint the Window color that restyle() gives it.
    rule->setAutoFillBackground(true);
    column->addSpacing(Space::xs);
    column->addWidget(rule);
    column->addSpacing(Space::xs);

    auto* line = new QHBoxLayout;
    line->setSpacing(6);
    number_ = new QLineEdit(this);
    number_->setPlaceholderText(texts.actNumber);
    number_->setFont(Type::caption());
    number_->setFixedWidth(64);
    // Focus changes of the field are watched from here, to color its border; see eventFilter().
    number_->installEventFilter(this);
    go_ = new QPushButton(texts.go, this);
    go_->setFont(Font::system(12, QFont::Medium));
    go_->setCursor(Qt::PointingHandCursor);
    go_->setEnabled(false);
    line->addWidget(number_);
    line->addWidget(go_);
    line->addStretch(1);
    column->addLayout(line);

    connect(number_, &QLineEdit::textChanged, this, [this](const QString& text) {
        // Enabled first, then restyled, because the button's colors depend on whether it is
        // enabled.
        go_->setEnabled(typedAct(text).has_value());
        restyle();
    });
    connect(number_, &QLineEdit::returnPressed, this, &ActPicker::commitTyped);
    connect(go_, &QPushButton::clicked, this, &ActPicker::commitTyped);
    followTheme(this, [this] { restyle(); });
}

// Takes 1 to 4294967295 with spaces or tabs around it and one leading plus: " +12 " gives 12 and
// "007" gives 7. Empty text, "0", "-3", "1a" and "+ 5" give none.
std::optional<uint32_t> ActPicker::typedAct(const QString& number) {
    QString text = number;
    while (!text.isEmpty() && (text.front() == ' ' || text.front() == '\t')) text.remove(0, 1);
    while (!text.isEmpty() && (text.back() == ' ' || text.back() == '\t')) text.chop(1);
    if (text.startsWith('+')) text.remove(0, 1);
    if (text.isEmpty()) return std::nullopt;
    uint64_t value = 0;
    for (QChar c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c.unicode() - '0');
        // Checked after each digit, so the value is at most 4294967295 before the next
        // multiplication and cannot overflow 64 bits.
        if (value > 0xFFFFFFFFull) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<uint32_t>(value);
}

void ActPicker::commitTyped() {
    // Return in the field arrives here even while the go button is disabled, so the text is parsed
    // again and an invalid number does nothing.
    if (const auto act = typedAct(number_->text())) pick_(*act);
}

void ActPicker::restyle() {
    const Palette& colors = currentPalette();
    if (auto* heading = findChild<QLabel*>(QStringLiteral("heading"))) setTextColor(heading, colors.muted);
    if (auto* rule = findChild<QWidget*>(QStringLiteral("rule"))) {
        // Works on a copy, so only the Window color of this line changes.
        QPalette palette = rule->palette();
        palette.setColor(QPalette::Window, colors.border);
        rule->setPalette(palette);
    }
    const QColor edge = number_->hasFocus() ? withAlpha(colors.accent, 0.6) : colors.border;
    number_->setStyleSheet(
        QStringLiteral("QLineEdit { background: %1; color: %2; border: 1px solid %3; border-radius: 5px; padding: 3px 6px; }")
            .arg(colors.surface.name(QColor::HexArgb), colors.ink.name(QColor::HexArgb), edge.name(QColor::HexArgb)));
    // Disabled, the button keeps its colors at 40 percent opacity.
    go_->setStyleSheet(QStringLiteral("QPushButton { background: %1; color: %2; border: none; border-radius: 5px; padding: 3px 9px; }")
                           .arg(withAlpha(colors.accent, go_->isEnabled() ? 1.0 : 0.4).name(QColor::HexArgb),
                                withAlpha(colors.accentInk, go_->isEnabled() ? 1.0 : 0.4).name(QColor::HexArgb)));
    update();
}

void ActPicker::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), currentPalette().surfaceRaised);
}

bool ActPicker::eventFilter(QObject* watched, QEvent* event) {
    // Only restyles; the event goes on to the field through the base class, so focus works as
    // usual.
    if (watched == number_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) restyle();
    return QWidget::eventFilter(watched, event);
}
