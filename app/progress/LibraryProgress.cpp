/*
 * Shows a card whose body is thrown away and built again whenever its state, its data or the theme
 * changes. Opening the card or storing a goal reads page_ through load, and rebuild then draws
 * from page_ and expanded_ alone. Calls into the library run inside the model's runAlerting, and
 * the results are checked afterwards. The popover and the analytics sheet belong to the card and
 * not to its body, so a rebuild leaves them open. Guarded pointers follow the widgets that can
 * disappear.
 */
#include "progress/LibraryProgress.h"

#include <QAccessibleWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/ButtonStyles.h"
#include "progress/DailyGoalControl.h"
#include "library/LibraryModel.h"
#include "progress/AnalyticsSheet.h"
#include "progress/DayBarChart.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }
const QString dot = QStringLiteral(" · ");

// The card's header: screen readers read whether the card is open as its value.
class CardHeader : public QToolButton {
public:
    explicit CardHeader(QWidget* parent) : QToolButton(parent) {}
    bool expanded() const { return expanded_; }
    void setExpanded(bool expanded) {
        // rebuild calls this on theme changes too; without the check a screen reader would be told
        // of a change that did not happen.
        if (expanded == expanded_) return;
        expanded_ = expanded;
        // The event is built just when an assistive client is listening.
        if (QAccessible::isActive()) {
            QAccessibleValueChangeEvent event(this, stateText(expanded));
            QAccessible::updateAccessibility(&event);
        }
    }
    static QString stateText(bool expanded) { return expanded ? uiText("Expanded") : uiText("Collapsed"); }

private:
    bool expanded_ = false;
};

// Gives the header a button role with a value, which a plain tool button does not offer, and keeps
// a press action that clicks it.
class CardHeaderAccessible : public QAccessibleWidget {
public:
    explicit CardHeaderAccessible(CardHeader* header) : QAccessibleWidget(header, QAccessible::Button) {}
    QString text(QAccessible::Text kind) const override {
        const auto* header = static_cast<const CardHeader*>(widget());
        if (kind == QAccessible::Value) return CardHeader::stateText(header->expanded());
        // An accessible name set on the header wins; otherwise its visible text is the name.
        if (kind == QAccessible::Name && header->accessibleName().isEmpty()) return header->text();
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return QStringList{pressAction()} + QAccessibleWidget::actionNames(); }
    void doAction(const QString& name) override {
        // Goes through click(), so a screen reader's press reaches toggle by the same signal as
        // the mouse.
        if (name == pressAction()) static_cast<CardHeader*>(widget())->click();
        else QAccessibleWidget::doAction(name);
    }
};

// Qt asks installed factories about objects of other kinds too. Returning null for those lets it
// go on to the next factory. The cast tests the C++ type because CardHeader has no Q_OBJECT and so
// no class name of its own to compare.
QAccessibleInterface* cardHeaderFactory(const QString&, QObject* object) {
    if (auto* header = dynamic_cast<CardHeader*>(object)) return new CardHeaderAccessible(header);
    return nullptr;
}

}  // namespace

LibraryProgress::LibraryProgress(LibraryModel& model, QWidget* parent) : QWidget(parent), model_(model) {
    setObjectName(QStringLiteral("library-progress"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(Space::s);
    // Before the header exists: its first setter asks for its accessible object.
    static const bool accessible = [] {
        QAccessible::installFactory(cardHeaderFactory);
        return true;
    }();
    (void)accessible;
    header_ = new CardHeader(this);
    header_->setObjectName(QStringLiteral("library-progress-header"));
    header_->setAutoRaise(true);
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setText(uiText("Writing Stats"));
    header_->setFont(Type::headline());
    header_->setCursor(Qt::PointingHandCursor);
    connect(header_, &QToolButton::clicked, this, &LibraryProgress::toggle);
    column_->addWidget(header_, 0, Qt::AlignLeft);
    followTheme(this, [this] { rebuild(); });
}

// Without an open library page_ becomes empty. If the read throws, the assignment is not reached
// and the earlier page_ stays.
void LibraryProgress::load() {
    model_.runAlerting([this] {
        const auto library = model_.library();
        page_ = library ? std::optional(library->statsStreakCard(model_.nowMs())) : std::nullopt;
    });
}

void LibraryProgress::toggle() {
    // Every opening reads the card afresh; closing never does.
    if (!expanded_) load();
    // The state flips whether or not the read gave a page, so the header still answers the click.
    expanded_ = !expanded_;
    rebuild();
}

// Updates the header in place and replaces the body. It reads nothing from the library, so a theme
// change costs no query.
void LibraryProgress::rebuild() {
    const Palette& colors = currentPalette();
    header_->setIcon(icons::icon(expanded_ ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"),
                                 colors.ink, 12));
    // The cast holds because the constructor makes header_ a CardHeader and nothing here reassigns
    // it.
    static_cast<CardHeader*>(header_)->setExpanded(expanded_);
    header_->setStyleSheet(QStringLiteral("QToolButton { color: %1; border: none; }").arg(colors.ink.name()));
    // The old body lives on until the event loop deletes it. body_ is cleared at once, so rowTexts
    // does not read from a body on its way out.
    if (body_) body_->deleteLater();
    body_ = nullptr;
    // With no page an open card is just its header with the downward chevron.
    if (!page_ || !expanded_) return;
    const auto& page = *page_;
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    auto* row = new QHBoxLayout();
    row->setSpacing(Space::m);
    const auto text = [&](const QString& value, bool muted = false) {
        auto* label = new QLabel(value, body);
        label->setFont(Type::body());
        setTextColor(label, muted ? colors.muted : colors.ink);
        return label;
    };
    row->addWidget(text(qs(page.todayLabel) + dot + qs(page.todayValue)));
    goalButton_ = new StyledButton(ButtonKind::quiet, qs(page.goalButton), body);
    connect(goalButton_, &StyledButton::clicked, this, &LibraryProgress::openGoalEditor);
    row->addWidget(goalButton_);
    row->addWidget(text(qs(page.streakLabel) + dot + qs(page.streakValue) + " " + qs(page.streakUnit)));
    row->addWidget(text(qs(page.monthLabel) + dot + qs(page.monthValue)));
    row->addWidget(text(qs(page.timeLabel) + dot + qs(page.timeValue)));
    row->addStretch(1);
    column->addLayout(row);
    // emptyChart holds the text to show in place of the chart; when it is absent, the days are
    // plotted.
    if (page.emptyChart) {
        column->addWidget(text(qs(*page.emptyChart), true));
    } else {
        auto* chart = new DayBarChart(page.days, 90, body);
        chart->setAccessibleName(qs(page.chartTitle));
        column->addWidget(chart);
    }
    analyticsButton_ = new StyledButton(ButtonKind::secondary, uiText("Full Analytics"), body);
    connect(analyticsButton_, &StyledButton::clicked, this, &LibraryProgress::openAnalytics);
    column->addWidget(analyticsButton_, 0, Qt::AlignLeft);
    column_->addWidget(body);
    body_ = body;
}

// The labels come first and the two buttons last, which is not their order on screen. A collapsed
// card gives an empty list.
QStringList LibraryProgress::rowTexts() const {
    QStringList texts;
    if (!body_) return texts;
    for (auto* label : body_->findChildren<QLabel*>()) texts << label->text();
    if (goalButton_) texts << goalButton_->text();
    if (analyticsButton_) texts << analyticsButton_->text();
    return texts;
}

// Needs a loaded page for the current goal and the button label, and does nothing while a popover
// is already there.
void LibraryProgress::openGoalEditor() {
    if (!page_ || goalPopover_) return;
    auto* popover = new QFrame(this, Qt::Popup);
    popover->setObjectName(QStringLiteral("library-goal-popover"));
    // As a popup it also closes on a click outside. Deleting it then clears goalPopover_ and
    // goalField_, so the next click on the goal button can open a new one.
    popover->setAttribute(Qt::WA_DeleteOnClose);
    const Palette& colors = currentPalette();
    popover->setStyleSheet(QStringLiteral("QFrame#library-goal-popover { background: %1; border: 1px solid %2; }")
                               .arg(colors.surfaceRaised.name(), colors.border.name()));
    auto* row = new QHBoxLayout(popover);
    row->setContentsMargins(Space::sides(Space::m, Space::s));
    auto* field = new QLineEdit(QString::number(page_->goal), popover);
    field->setPlaceholderText(uiText("Daily word goal"));
    row->addWidget(field);
    auto* save = new StyledButton(ButtonKind::primary, qs(page_->saveGoalLabel), popover);
    connect(save, &StyledButton::clicked, this, &LibraryProgress::saveGoal);
    row->addWidget(save);
    popover->adjustSize();
    // Places the popover's top left corner 4 pixels below the card's bottom left, in screen
    // coordinates.
    popover->move(mapToGlobal(QPoint(0, height() + 4)));
    goalPopover_ = popover;
    goalField_ = field;
    popover->show();
}

// A goal that readGoal rejects leaves the popover open with the typed text, so the writer can
// correct it. "+500" is read as 500, while "0" or an empty field is rejected.
void LibraryProgress::saveGoal() {
    if (!goalField_) return;
    const auto goal = DailyGoalControl::readGoal(goalField_->text());
    if (!goal) return;
    const bool stored = model_.runAlerting([&] {
        if (const auto library = model_.library()) library->progressSetGoal(*goal);
    });
    // The card is read again so that the texts derived from the goal change with it.
    if (stored) load();
    // Closes whether or not the goal was stored.
    if (goalPopover_) goalPopover_->close();
    // Closing deletes the popover later, not now, so the pointer would still be set. Clearing it
    // lets openGoalEditor work straight away.
    goalPopover_ = nullptr;
    rebuild();
}

// analytics stays empty when there is no library or the read fails, and then no sheet opens.
void LibraryProgress::openAnalytics() {
    std::optional<quenbar::AnalyticsPage> analytics;
    model_.runAlerting([&] {
        if (const auto library = model_.library()) analytics = library->statsLoad(model_.nowMs());
    });
    if (!analytics) return;
    auto* sheet = new AnalyticsSheet(
        *analytics,
        [this] {
            model_.runAlerting([&] {
                if (const auto library = model_.library()) library->guideMarkTourSeen(quenbar::WriterTour::analytics);
            });
        },
        this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    sheet_ = sheet;
    sheet->open();
}
