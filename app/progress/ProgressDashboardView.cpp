/*
 * Draws a book's progress record as one column of texts, thin bars, two editable fields and folded
 * lists. load() reads the record into dashboard_ and rebuild() replaces the whole body_ widget
 * from it, so the two run in that order on each reload, while a theme change needs only the
 * rebuild. Edits go the other way, from a field through saveGoal() or saveDeadline() to the host,
 * and do not touch dashboard_ here.
 */
#include "progress/ProgressDashboardView.h"

#include <algorithm>
#include <cmath>

#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/LeadingEdge.h"
#include "progress/DailyGoalControl.h"
#include "library/LibraryModel.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }
const QString dot = QStringLiteral(" · ");

// A label over a thin bar of `fraction`, held between empty and full.
QWidget* progressRow(const QString& label, double fraction, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* column = new QVBoxLayout(row);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::xs);
    auto* text = new QLabel(label, row);
    text->setFont(Type::body());
    alignToLeadingEdge(text);
    setTextColor(text, currentPalette().ink);
    column->addWidget(text);
    auto* bar = new QProgressBar(row);
    // A thousand steps let the bar show tenths of a percent: 0.375 becomes 375. A fraction of 1.4
    // is cut to 1000, while an infinite one counts as no number and gives 0, not a full bar.
    bar->setRange(0, 1000);
    bar->setTextVisible(false);
    bar->setFixedHeight(5);
    // The bar shows no text of its own, so a screen reader gets the label from here.
    bar->setAccessibleName(label);
    // A value that is not a number shows as none.
    bar->setValue(static_cast<int>((std::isfinite(fraction) ? std::clamp(fraction, 0.0, 1.0) : 0.0) * 1000));
    column->addWidget(bar);
    return row;
}

// A folded group: a header that opens and closes its rows.
// A folded group's triangle points along the line, so right to left it points left. The
// title is isolated, so an English title with the interface's digits keeps its word order.
QString disclosureText(const QWidget& header, bool open, const QString& title) {
    const QString mark = open                    ? QStringLiteral("\u25BE")
                         : header.isRightToLeft() ? QStringLiteral("\u25C2")
                                                  : QStringLiteral("\u25B8");
    // The isolate opened after the mark must be closed at the end, or it would run on past the
    // title.
    return mark + QStringLiteral(" \u2068") + title + QStringLiteral("\u2069");
}

// Builds the header and an empty, indented content widget, and hands the content's layout back
// through `rows`. Callers add their rows there and use rows->parentWidget() as the parent, so that
// hiding the content hides them all.
QWidget* disclosure(const QString& title, QWidget* parent, QVBoxLayout*& rows) {
    auto* group = new QWidget(parent);
    auto* column = new QVBoxLayout(group);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    auto* header = new QToolButton(group);
    header->setObjectName(QStringLiteral("dashboard-disclosure"));
    header->setText(disclosureText(*header, false, title));
    header->setAutoRaise(true);
    header->setCheckable(true);
    header->setFont(Type::headline());
    // A heading that folds, not a pressed button.
    header->setStyleSheet(QStringLiteral("QToolButton { border: none; background: transparent; color: %1; }")
                              .arg(currentPalette().ink.name()));
    column->addWidget(header, 0, Qt::AlignLeft);
    auto* content = new QWidget(group);
    rows = new QVBoxLayout(content);
    rows->setContentsMargins(Space::l, 0, 0, 0);
    rows->setSpacing(Space::s);
    // Matches the closed triangle set above. A rebuild makes new groups, so a list the writer had
    // opened is folded again after it.
    content->hide();
    column->addWidget(content);
    // The content is the connection's context and the header its sender; both belong to the group,
    // so the captured pointers last as long as the connection does.
    QObject::connect(header, &QToolButton::toggled, content, [header, content, title](bool open) {
        header->setText(disclosureText(*header, open, title));
        content->setVisible(open);
    });
    return group;
}

}  // namespace

ProgressDashboardView::ProgressDashboardView(PlanningView& host, QWidget* parent)
    : QWidget(parent ? parent : &host), host_(host) {
    setObjectName(QStringLiteral("progress-dashboard"));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    // The record is read again before the redraw, since rebuild() only draws what dashboard_
    // holds.
    connect(&host_, &PlanningView::reload, this, [this] {
        load();
        rebuild();
    });
    // Read before the theme hook is set, so a rebuild it runs has a record to draw.
    load();
    followTheme(this, [this] { rebuild(); });
}

void ProgressDashboardView::load() {
    // Filled in a local first: when the read brings nothing, the move below empties dashboard_ as
    // well, and old figures do not linger.
    std::optional<quenbar::ProgressDashboard> read;
    // A dashboard that cannot be read leaves the screen empty, with no message.
    host_.read([&](LibraryModel::Library& library) { read = library.statusDashboard(host_.book().id); });
    dashboard_ = std::move(read);
}

void ProgressDashboardView::rebuild() {
    if (body_) {
        // The old body may hold the very field or button whose handler led here, so it is deleted
        // later, from the event loop. Until then it would still be on screen beside the new one,
        // hence the hide.
        body_->hide();
        body_->deleteLater();
        body_ = nullptr;
    }
    // The old body is already gone at this point, so a missing record leaves an empty column.
    if (!dashboard_) return;
    const auto& board = *dashboard_;
    const Palette& colors = currentPalette();
    body_ = new QWidget(this);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);
    // Appends one wrapped line to the column, so the order of the calls below is the order on
    // screen.
    const auto text = [&](const QString& value, const QFont& font, bool muted = false) {
        auto* label = new QLabel(value, body_);
        label->setFont(font);
        label->setWordWrap(true);
        alignToLeadingEdge(label);
        setTextColor(label, muted ? colors.muted : colors.ink);
        column->addWidget(label);
    };
    text(qs(board.title), Type::pageTitle());
    text(qs(board.bookTitle), Type::body(), true);
    text(qs(board.coachTitle) + dot + qs(board.stage), Type::headline());
    text(qs(board.coachText), Type::body());
    column->addWidget(progressRow(qs(board.todayLabel) + dot + qs(board.todayWords) + " " + qs(board.wordsUnit) + dot +
                                      qs(board.todayPercent),
                                  board.todayFraction, body_));
    column->addWidget(new PlanField(host_.model(), qs(board.goalButton), std::to_string(board.goal),
                                    PlanField::Style::labeled,
                                    [view = QPointer(this)](const std::string& typed) {
                                        // The view is held through a QPointer, so a save that
                                        // comes after the view was destroyed does nothing.
                                        if (view) view->saveGoal(typed);
                                    },
                                    {}, body_));
    // Streak and finish come first, then the totals in the record's own order; all are drawn as
    // the same kind of line.
    std::vector<quenbar::ProgressCard> cards{board.streak, board.finish};
    cards.insert(cards.end(), board.totals.begin(), board.totals.end());
    for (const auto& card : cards) text(qs(card.label) + dot + qs(card.value) + " " + qs(card.detail), Type::body());
    // A book without a deadline gets an empty field, and the help text below in place of the pace.
    column->addWidget(new PlanField(host_.model(), uiFormat("{title} (YYYY-MM-DD)", {{"title", qs(board.deadlineTitle)}}),
                                    board.deadline.value_or(""), PlanField::Style::labeled,
                                    [view = QPointer(this)](const std::string& typed) {
                                        if (view) view->saveDeadline(typed);
                                    },
                                    {}, body_));
    if (board.pace) {
        const auto& pace = *board.pace;
        text(qs(pace.daysLeft) + " " + qs(pace.daysLeftLabel) + dot + qs(pace.needed) + " " + qs(pace.neededLabel) +
                 dot + qs(pace.status) + dot + qs(pace.average),
             Type::body());
    } else {
        text(qs(board.deadlineHelp), Type::body(), true);
    }

    // Shared by all the groups below: each disclosure() call points it at the new group's layout.
    // A group's rows must therefore be added before the next group is made, or they would land in
    // the wrong list.
    QVBoxLayout* rows = nullptr;
    column->addWidget(disclosure(qs(board.heatTitle), body_, rows));
    // Halving maps the level to a bar: 0 is empty, 1 is half full, 2 is full, and progressRow()
    // holds anything above that at full.
    for (const auto& day : board.heat)
        rows->addWidget(progressRow(qs(day.tooltip), day.level * 0.5, rows->parentWidget()));
    // Lists the chapters of one risk table, each as a link-like button over its score bar; used
    // for both the risk list and the heat map.
    const auto riskGroup = [&](const QString& title, const std::vector<quenbar::RiskRow>& risks) {
        column->addWidget(disclosure(title, body_, rows));
        for (const auto& risk : risks) {
            auto* open = new QPushButton(qs(risk.orderLabel) + " " + qs(risk.title), rows->parentWidget());
            open->setFlat(true);
            open->setCursor(Qt::PointingHandCursor);
            open->setStyleSheet(QStringLiteral("QPushButton { border: none; text-align: left; color: %1; }")
                                    .arg(colors.accent.name()));
            // The row is captured by value, because `risk` refers into dashboard_, which the next
            // load() replaces.
            connect(open, &QPushButton::clicked, this, [this, risk] { openRiskChapter(risk); });
            rows->addWidget(open, 0, Qt::AlignLeft);
            rows->addWidget(progressRow(qs(risk.level) + dot + QLocale().toString(risk.score), risk.fraction,
                                        rows->parentWidget()));
        }
    };
    riskGroup(qs(board.riskTitle), board.risk);
    riskGroup(qs(board.heatmapTitle), board.heatmap);
    column->addWidget(disclosure(qs(board.historyTitle), body_, rows));
    for (const auto& session : board.history)
        rows->addWidget(progressRow(qs(session.date) + dot + qs(session.words) + dot + qs(session.duration),
                                    session.fraction, rows->parentWidget()));
    column_->addWidget(body_);
}

// Gathers the labels under the current body, including those in folded groups. Group headers and
// chapter links are buttons, so their texts are not in the list. Starting at body_ also keeps out
// an old body that still waits for deletion.
QStringList ProgressDashboardView::lines() const {
    QStringList out;
    if (!body_) return out;
    for (auto* label : body_->findChildren<QLabel*>())
        if (!label->text().isEmpty()) out << label->text();
    return out;
}

// The result is also true when the text is no goal and nothing was sent, so it does not prove that
// a goal was stored.
bool ProgressDashboardView::saveGoal(const std::string& text) {
    const auto goal = DailyGoalControl::readGoal(QString::fromStdString(text));
    // A text that is no goal is kept in the field and never sent.
    if (!goal) return true;
    return host_.run([&](LibraryModel::Library& library) { library.progressSetGoal(*goal); });
}

// Hands the text on as typed, an empty one included; no date is parsed here. The id is taken
// before the run, so the deadline goes to the book that was current when the save began.
bool ProgressDashboardView::saveDeadline(const std::string& text) {
    const std::string id = host_.book().id;
    return host_.run([&](LibraryModel::Library& library) { library.statusSetDeadline(id, text); });
}

void ProgressDashboardView::openRiskChapter(const quenbar::RiskRow& row) {
    host_.model().showScreen("write:");
    host_.model().selectChapter(row.chapterId);
}
