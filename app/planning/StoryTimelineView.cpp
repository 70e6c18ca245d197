/*
 * Lays out a book's timeline as one flat column: title, count, an optional empty message, then
 * each group's heading followed by its cards. reload runs readOnce and then colours all labels.
 * readOnce first gathers the wanted widgets in display order, reusing cards by id and headings by
 * text, and only then clears the column, drops what is no longer needed and adds the new list.
 * shown_ remembers that list for the next read and for shownLines.
 */
#include "planning/StoryTimelineView.h"

#include <optional>
#include <set>

#include <QLabel>
#include <QVBoxLayout>

#include <quenbar/bindings.h>

#include "library/LibraryModel.h"
#include "planning/PlanField.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Font.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QLabel* wrapped(QWidget* parent, const QFont& font) {
    auto* label = new QLabel(parent);
    label->setWordWrap(true);
    label->setFont(font);
    return label;
}

}  // namespace

StoryTimelineView::StoryTimelineView(PlanningView& host) : QWidget(&host), host_(host) {
    setObjectName("storyTimeline");
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(Space::s);
    title_ = wrapped(this, Type::pageTitle());
    title_->setText(uiText("Story Timeline"));
    count_ = wrapped(this, Type::body());
    emptyTitle_ = wrapped(this, Type::headline());
    emptyBody_ = wrapped(this, Type::body());
    // The four fixed labels must exist before this, because restyle uses them without checking.
    followTheme(this, [this] { restyle(); });
    connect(&host_, &PlanningView::reload, this, &StoryTimelineView::reload);
    reload();
}

// Returns the card's existing item, or builds one. storyDate counts only when building: for a
// known card it is ignored, so a reload does not overwrite a date being typed.
StoryTimelineView::Item& StoryTimelineView::item(const std::string& cardId, const std::string& storyDate) {
    if (auto found = items_.find(cardId); found != items_.end()) return found->second;
    auto* box = new QWidget(this);
    auto* rows = new QVBoxLayout(box);
    rows->setContentsMargins(Space::m, 0, 0, Space::s);
    rows->setSpacing(Space::xs);
    Item made{box, wrapped(box, Font::ui14()), wrapped(box, Type::caption()), nullptr};
    // The save keeps its own copy of cardId, since the parameter is a reference that may not
    // outlive this call.
    made.date = new PlanField(host_.model(), uiText("Story date"), storyDate, PlanField::Style::labeled,
                              host_.textSave([cardId](PlanningView::Library& library, const std::string& text) {
                                  library.outlineEditCard(cardId, quenbar::CardEdit{quenbar::CardEdit::storyDate{text}});
                              }),
                              {}, box);
    made.date->setMaximumWidth(320);
    rows->addWidget(made.title);
    rows->addWidget(made.chips);
    rows->addWidget(made.date);
    made.chips->setStyleSheet(QStringLiteral("color: %1;").arg(currentPalette().muted.name()));
    return items_.emplace(cardId, made).first->second;
}

// Labels are keyed by the whole heading, count included. If a group goes from "Spring · 2 cards"
// to "Spring · 3 cards", a new label is made and readOnce drops the old one. A new key starts as
// null, and the reference stores the created label in the map.
QLabel* StoryTimelineView::groupLabel(const QString& text) {
    auto& label = groups_[text];
    if (!label) {
        label = wrapped(this, Type::headline());
        label->setContentsMargins(0, Space::s, 0, 0);
    }
    label->setText(text);
    return label;
}

void StoryTimelineView::reload() {
    // Hiding a removed card commits its field, whose save reloads again.
    rereading_.run([this] { readOnce(); });
    // Labels made during the read get their colours here. A nested reload also reaches this line
    // while the outer read is still running, which works because restyle changes no container.
    restyle();
}

void StoryTimelineView::readOnce() {
    // Stays empty if the read fails. Then shown stays empty too, so the cards and headings are
    // removed and even the title is hidden.
    std::optional<quenbar::StoryTimeline> timeline;
    host_.read([&](PlanningView::Library& library) { timeline = library.outlineViewTimeline(host_.book().id); });
    std::vector<QWidget*> shown;
    std::set<std::string> cards;
    std::set<QString> groups;
    if (timeline) {
        shown = {title_, count_};
        count_->setText(QString::fromStdString(timeline->countLabel));
        if (timeline->empty) {
            emptyTitle_->setText(QString::fromStdString(timeline->empty->title));
            emptyBody_->setText(QString::fromStdString(timeline->empty->body));
            shown.push_back(emptyTitle_);
            shown.push_back(emptyBody_);
        }
        for (const auto& group : timeline->groups) {
            const QString heading = QString::fromStdString(group.label + " · " + group.countLabel);
            groups.insert(heading);
            shown.push_back(groupLabel(heading));
            for (const auto& entry : group.cards) {
                auto& shownItem = item(entry.card.id, entry.card.storyDate.value_or(""));
                cards.insert(entry.card.id);
                shownItem.title->setText(QString::fromStdString(entry.card.title));
                std::string chips;
                // The separator goes in only once there is text before it: chips "A" and "B"
                // become "A · B".
                for (const auto& chip : entry.chips) chips += (chips.empty() ? "" : " · ") + chip;
                shownItem.chips->setText(QString::fromStdString(chips));
                shownItem.chips->setVisible(!chips.empty());
                shown.push_back(shownItem.box);
            }
        }
    }
    // Everything stays a child of this view, so a moved card keeps its field's focus.
    for (auto* widget : shown_) column_->removeWidget(widget);
    // Hiding a box may trigger a nested reload, but that only requests another round and restyles,
    // so items_ is not modified while the iterator is in use.
    for (auto it = items_.begin(); it != items_.end();) {
        if (cards.contains(it->first)) {
            ++it;
            continue;
        }
        it->second.box->hide();
        it->second.box->deleteLater();
        it = items_.erase(it);
    }
    for (auto it = groups_.begin(); it != groups_.end();) {
        if (groups.contains(it->first)) {
            ++it;
            continue;
        }
        it->second->deleteLater();
        it = groups_.erase(it);
    }
    // All four are hidden first, and the loop below shows again just those in the new list; this
    // is how the empty message disappears once there are cards.
    for (auto* widget : {title_, count_, emptyTitle_, emptyBody_}) widget->hide();
    for (auto* widget : shown) {
        column_->addWidget(widget);
        widget->show();
    }
    // Replaced before the event loop deletes the dropped widgets, so the list holds no pointers to
    // them by then.
    shown_ = std::move(shown);
}

// Gives the column as text, top to bottom: a label yields its own text, and a card box, matched by
// pointer, yields its title indented by two spaces.
QStringList StoryTimelineView::shownLines() const {
    QStringList lines;
    for (auto* widget : shown_) {
        if (auto* label = qobject_cast<QLabel*>(widget)) {
            lines << label->text();
            continue;
        }
        for (const auto& [id, entry] : items_)
            if (entry.box == widget) lines << "  " + entry.title->text();
    }
    return lines;
}

// Returns null for a card that is not on the timeline.
PlanField* StoryTimelineView::dateField(const std::string& cardId) const {
    const auto found = items_.find(cardId);
    return found == items_.end() ? nullptr : found->second.date;
}

// Runs after every reload as well as on theme changes, so it must cover the labels of all items
// and groups held at that moment.
void StoryTimelineView::restyle() {
    const Palette& palette = currentPalette();
    for (auto* label : {title_, emptyTitle_})
        label->setStyleSheet(QStringLiteral("color: %1;").arg(palette.ink.name()));
    for (auto* label : {count_, emptyBody_})
        label->setStyleSheet(QStringLiteral("color: %1;").arg(palette.muted.name()));
    for (auto& [id, entry] : items_) {
        entry.title->setStyleSheet(QStringLiteral("color: %1;").arg(palette.ink.name()));
        entry.chips->setStyleSheet(QStringLiteral("color: %1;").arg(palette.muted.name()));
    }
    for (auto& [text, label] : groups_) label->setStyleSheet(QStringLiteral("color: %1;").arg(palette.ink.name()));
}
