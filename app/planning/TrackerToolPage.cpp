/*
 * Gives tracker tools a common page: a title, a column for their controls, and folding rows kept
 * by id. A subclass places rows_.column in column_, reads its record, calls setReadable with the
 * outcome, and passes the ids to syncRows with callbacks that build or refresh a row. Deletions
 * pass through confirm, which asks before the host runs the change.
 */
#include "planning/TrackerToolPage.h"

#include <algorithm>

#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/DisclosureGroup.h"
#include "planning/PlanningView.h"
#include "controls/AlertPresenter.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

constexpr int pageWidth = 960;

}  // namespace

TrackerToolPage::TrackerToolPage(PlanningView& host, const QString& title, const char* objectName)
    : QWidget(&host), host_(host) {
    setObjectName(objectName);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // Content sits on an inner widget so that setReadable can hide it while the tool itself stays
    // in place.
    page_ = new QWidget(this);
    outer->addWidget(page_);
    column_ = new QVBoxLayout(page_);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(Space::m);
    column_->setAlignment(Qt::AlignTop);
    title_ = new QLabel(title, page_);
    title_->setFont(Type::pageTitle());
    column_->addWidget(title_);
    rows_ = rowSet();
    followTheme(this, [this] { setTextColor(title_, currentPalette().ink); });
}

QSize TrackerToolPage::sizeHint() const { return {pageWidth, QWidget::sizeHint().height()}; }

TrackerToolPage::RowSet TrackerToolPage::rowSet() const {
    RowSet set;
    set.column = new QVBoxLayout;
    set.column->setSpacing(Space::xs);
    return set;
}

void TrackerToolPage::setReadable(bool readable) { page_->setVisible(readable); }

void TrackerToolPage::setTitle(const QString& title) { title_->setText(title); }

bool TrackerToolPage::confirm(const QString& question, const std::function<void(Library&)>& change) {
    Alert alert;
    alert.title = question;
    alert.buttons = {{uiText("Delete"), AlertButton::Role::destructive, {}},
                     {uiText("Cancel"), AlertButton::Role::cancel, {}}};
    // Button 0 is "Delete" by its place in the list above, so the order there and this test must
    // change together.
    if (AlertPresenter::shared().run(alert).button != 0) return false;
    return host_.run(change);
}

QString TrackerToolPage::joined(const std::vector<std::string>& parts) {
    // Right to left each part is isolated: the interface's digits in an English part would
    // otherwise swap places with the next part's figures.
    const bool isolated = QGuiApplication::isRightToLeft();
    QStringList texts;
    for (const auto& part : parts) {
        const QString text = QString::fromStdString(part);
        // Left to right the parts are joined as they are: "One" and "20%" become "One · 20%". The
        // isolating marks are added only right to left.
        texts << (isolated ? QStringLiteral("\u2068") + text + QStringLiteral("\u2069") : text);
    }
    return texts.join(QStringLiteral(" \u00b7 "));
}

QHBoxLayout* TrackerToolPage::pickerLine(QComboBox* picker, QWidget* parent) {
    auto* line = new QHBoxLayout;
    // The caption copies the accessible name once, so the name must be set before this call.
    auto* caption = new QLabel(picker->accessibleName(), parent);
    caption->setFont(Type::body());
    picker->setMinimumWidth(240);
    // Pickers of one group line up after their captions.
    caption->setMinimumWidth(110);
    line->addWidget(caption);
    line->addWidget(picker);
    line->addStretch(1);
    return line;
}

// With options "Hero" and "Mentor", a current value of "Rival" gives Rival, Hero, Mentor with the
// first selected, while "Mentor" gives the two options with index 1 selected. Signals are not
// blocked, so a listener to currentIndexChanged hears the refill.
void TrackerToolPage::fillTextOptions(QComboBox* picker, const std::vector<std::string>& options,
                                      const std::string& current) {
    picker->clear();
    if (std::find(options.begin(), options.end(), current) == options.end())
        picker->addItem(current.empty() ? QStringLiteral("Choose\u2026") : QString::fromStdString(current),
                        QString::fromStdString(current));
    for (const auto& option : options) picker->addItem(QString::fromStdString(option), QString::fromStdString(option));
    picker->setCurrentIndex(std::max(0, picker->findData(QString::fromStdString(current))));
}

void TrackerToolPage::syncRows(RowSet& set, const std::vector<std::pair<std::string, QString>>& idsAndShapes,
                               const std::function<QString(size_t)>& label,
                               const std::function<QWidget*(size_t)>& make,
                               const std::function<void(size_t, QWidget*)>& update) {
    // Rows still wanted move from set.rows to next, and what is left over is removed at the end.
    // With rows a, b and ids b, c, b is kept and put first, c is built and a goes. Emptying the
    // column deletes layout items, not the groups.
    std::map<std::string, Row> next;
    while (auto* item = set.column->takeAt(0)) delete item;
    for (size_t i = 0; i < idsAndShapes.size(); ++i) {
        const auto& [id, shape] = idsAndShapes[i];
        // The first of two equal ids wins; a second would overwrite the entry in next and leave a
        // group that nothing tracks.
        if (next.contains(id)) continue;
        const auto found = set.rows.find(id);
        Row row;
        if (found != set.rows.end() && found->second.shape == shape) {
            row = found->second;
            // Taken out of set.rows so that the last loop does not delete the kept group.
            set.rows.erase(found);
            update(i, row.group->content());
            row.group->heading()->setText(label(i));
        } else {
            row.group = new DisclosureGroup(label(i), make(i), page_);
            row.shape = shape;
            // On a changed shape the old group is still in set.rows, so its folded or open state
            // can pass to the new one. The last loop then removes the old group.
            if (found != set.rows.end()) row.group->setExpanded(found->second.group->expanded());
        }
        set.column->addWidget(row.group);
        row.group->show();
        next[id] = row;
    }
    for (auto& [id, gone] : set.rows) {
        gone.group->hide();
        // Deferred because a reload can start from a handler of a button inside the group, which
        // must return before its widget is destroyed.
        gone.group->deleteLater();
    }
    set.rows = std::move(next);
}
