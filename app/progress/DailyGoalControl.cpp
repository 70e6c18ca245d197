/*
 * Shows the day's progress as a flat button with a small bar beside it, and lets the writer change
 * the goal in a popup. Readings come from the library at the start and at each document revision,
 * and from the answer to a saved goal. They all pass through display(), which stores the reading
 * and hides both widgets when there is none. The popup is built anew each time it opens, and
 * save() closes it only after the goal was stored.
 */
#include "progress/DailyGoalControl.h"

#include <algorithm>

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

#include <quenbar/bindings.h>

#include "library/LibraryModel.h"
#include "text/UiText.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

constexpr int capsuleWidth = 64;
constexpr int capsuleHeight = 4;

// The track and its fill; painted by the capsule's owner.
class GoalCapsule : public QWidget {
public:
    explicit GoalCapsule(QWidget* parent) : QWidget(parent) {
        setFixedSize(capsuleWidth, capsuleHeight);
        setAccessibleName(QString());
    }
    // Share of the goal reached. Zero or less paints the bare track, and values above 1 fill it.
    double fraction = 0;
    bool reached = false;

protected:
    void paintEvent(QPaintEvent*) override {
        const Palette& colors = currentPalette();
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colors.border);
        painter.drawRoundedRect(rect(), capsuleHeight / 2.0, capsuleHeight / 2.0);
        // Capped at the track's width: 0.5 gives 32 of the 64 pixels, and 1.5 gives 64, not 96.
        const double width = fraction <= 0 ? 0 : capsuleWidth * std::min(fraction, 1.0);
        if (width <= 0) return;
        painter.setBrush(reached ? colors.successSolid : colors.accent);
        painter.drawRoundedRect(QRectF(0, 0, width, capsuleHeight), capsuleHeight / 2.0, capsuleHeight / 2.0);
    }
};

}  // namespace

DailyGoalControl::DailyGoalControl(LibraryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("quenbar-tour-writing-goals"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(6);
    button_ = new QPushButton(this);
    button_->setObjectName(QStringLiteral("daily-goal-button"));
    button_->setFlat(true);
    button_->setFont(Type::caption());
    button_->setCursor(Qt::PointingHandCursor);
    button_->setToolTip(QString::fromStdString(quenbar::bindings::copyText(quenbar::CopyKey::changeDailyGoal)));
    connect(button_, &QPushButton::clicked, this, &DailyGoalControl::openEditor);
    row->addWidget(button_, 0, Qt::AlignVCenter);
    capsule_ = new GoalCapsule(this);
    row->addWidget(capsule_, 0, Qt::AlignVCenter);
    connect(&model_, &LibraryModel::documentRevisionChanged, this, &DailyGoalControl::refresh);
    // Shows a copy of the last reading again, without asking the library, because the button's
    // style sheet holds a fixed colour.
    followTheme(this, [this] { display(progress_); });
    refresh();
}

// Accepts ASCII digits after at most one plus sign, for values from 1 to 4294967295, the range of
// the return type. `+250` gives 250, while `0`, `-5`, `1 000` and an empty text give nothing.
std::optional<uint32_t> DailyGoalControl::readGoal(const QString& text) {
    QStringView digits(text);
    if (digits.startsWith(u'+')) digits = digits.mid(1);
    if (digits.isEmpty()) return std::nullopt;
    uint64_t value = 0;
    for (const QChar c : digits) {
        if (c < u'0' || c > u'9') return std::nullopt;
        value = value * 10 + static_cast<uint64_t>(c.unicode() - u'0');
        // Tested after each digit, so the 64-bit value stays below about ten times the limit and
        // cannot wrap, however long the text is. 4294967296 is refused at its last digit.
        if (value > 4294967295ull) return std::nullopt;
    }
    if (value == 0) return std::nullopt;
    return static_cast<uint32_t>(value);
}

void DailyGoalControl::refresh() {
    std::optional<quenbar::DailyProgress> progress;
    // A failed read shows nothing until a later save refreshes it.
    if (const auto library = model_.library()) {
        try {
            progress = library->progressDaily();
        } catch (const std::exception&) {
        }
    }
    display(std::move(progress));
}

void DailyGoalControl::display(std::optional<quenbar::DailyProgress> progress) {
    progress_ = std::move(progress);
    button_->setVisible(progress_.has_value());
    capsule_->setVisible(progress_.has_value());
    if (!progress_) return;
    const Palette& colors = currentPalette();
    button_->setText(QString::fromStdString(progress_->label));
    button_->setStyleSheet(QStringLiteral("QPushButton { border: none; padding: 0; color: %1; }")
                               .arg((progress_->reached ? colors.accent : colors.ink).name()));
    // The constructor puts a GoalCapsule in `capsule_`, which is what makes this unchecked cast
    // valid.
    auto* capsule = static_cast<GoalCapsule*>(capsule_);
    capsule->fraction = progress_->fraction;
    capsule->reached = progress_->reached;
    // The two values are plain members that trigger nothing when set, so the repaint is asked for
    // here.
    capsule->update();
}

void DailyGoalControl::openEditor() {
    // The field starts from the current goal, so a reading is needed, and a popup that is already
    // open is not doubled.
    if (!progress_ || popover_) return;
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("daily-goal-popover"));
    // A click outside closes a popup window, and this makes closing delete it, so an abandoned
    // edit stores nothing and leaves no widget behind.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    const Palette& colors = currentPalette();
    popover->setStyleSheet(QStringLiteral("QFrame#daily-goal-popover { background: %1; border: 1px solid %2; }")
                               .arg(colors.surfaceRaised.name(), colors.border.name()));
    auto* row = new QHBoxLayout(popover);
    row->setContentsMargins(12, 10, 12, 10);
    auto* field = new QLineEdit(QString::number(progress_->goal), popover);
    field->setPlaceholderText(uiText("Daily word goal"));
    row->addWidget(field);
    auto* saveButton = new QPushButton(uiText("Save"), popover);
    saveButton->setDefault(true);
    row->addWidget(saveButton);
    connect(saveButton, &QPushButton::clicked, this, &DailyGoalControl::save);
    connect(field, &QLineEdit::returnPressed, this, &DailyGoalControl::save);
    // Settles the size before the popup is shown, because the position below is worked out from
    // its width and height.
    popover->adjustSize();
    // Above the text: the bar lies along the bottom of the draft.
    const QPoint top = button_->mapToGlobal(QPoint(button_->width() / 2, 0));
    // Centred over the button with a gap of 4 pixels. With the button's top middle at (500, 800)
    // and a popup of 200 by 50, the corner lands at (400, 746).
    popover->move(top.x() - popover->width() / 2, top.y() - popover->height() - 4);
    popover_ = popover;
    field_ = field;
    popover->show();
    field->setFocus();
}

void DailyGoalControl::save() {
    if (!field_) return;
    const auto goal = readGoal(field_->text());
    // An entry that is no valid goal leaves the popup open with its text as typed.
    if (!goal) return;
    std::optional<quenbar::DailyProgress> stored;
    const bool ok = model_.runAlerting([&] {
        if (const auto library = model_.library()) stored = library->progressSetGoal(*goal);
    });
    // After a failed write the popup stays open too, so the writer can try again without retyping.
    if (!ok) return;
    // The write returns the new progress, so it is shown directly without a second read. If there
    // was no library, `stored` is still empty and the control hides.
    display(std::move(stored));
    // Closing deletes it later; it counts as gone at once.
    if (popover_) popover_->close();
    popover_ = nullptr;
}
