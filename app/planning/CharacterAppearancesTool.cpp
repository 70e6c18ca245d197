/*
 * Turns a book's appearance map into folding groups of labelled bars and draws it again whenever
 * the host's reload signal fires. The constructor builds the fixed labels and an empty row column,
 * then calls reload() itself for the first drawing. reload() reads the map, hides the page when it
 * gets none, and otherwise matches groups to rows by index, so existing widgets are reused.
 * cellLabel() and cellFraction() turn one cell into a bar's text and fill without touching member
 * state.
 */
#include "planning/CharacterAppearancesTool.h"

#include <algorithm>

#include <QLabel>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/DisclosureGroup.h"
#include "controls/LabelledBar.h"
#include "controls/PlainTextLabel.h"
#include "library/LibraryModel.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

CharacterAppearancesTool::CharacterAppearancesTool(PlanningView& host) : QWidget(&host), host_(host) {
    setObjectName("characterAppearances");
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The labels and rows sit in page_ so that reload() can hide them with one call and leave the
    // tool's own visibility alone.
    page_ = new QWidget(this);
    outer->addWidget(page_);
    auto* column = new QVBoxLayout(page_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    auto* title = plainTextLabel(page_, Type::pageTitle());
    title->setText(uiText("Character appearances"));
    summary_ = plainTextLabel(page_, Type::body());
    emptyTitle_ = plainTextLabel(page_, Type::headline());
    emptyBody_ = plainTextLabel(page_, Type::body());
    column->addWidget(title);
    column->addWidget(summary_);
    column->addWidget(emptyTitle_);
    column->addWidget(emptyBody_);
    rows_ = new QVBoxLayout;
    rows_->setSpacing(Space::s);
    column->addLayout(rows_);

    followTheme(this, [this, title] {
        const Palette& colors = currentPalette();
        setTextColor(title, colors.ink);
        setTextColor(summary_, colors.ink2);
        setTextColor(emptyTitle_, colors.ink);
        setTextColor(emptyBody_, colors.muted);
    });
    connect(&host_, &PlanningView::reload, this, &CharacterAppearancesTool::reload);
    reload();
}

QString CharacterAppearancesTool::cellLabel(const quenbar::HeatMap& map, size_t index,
                                            const quenbar::MentionCell& cell) {
    // A tooltip from the map wins over the built text, even when it is an empty string.
    if (cell.tooltip) return QString::fromStdString(*cell.tooltip);
    // A row may hold more cells than there are chapters. With 3 chapters, index 3 gets an empty
    // title and a count of 1 reads " · 1".
    const QString title = index < map.chapters.size() ? QString::fromStdString(map.chapters[index].title) : QString();
    return title + QStringLiteral(" \u00b7 ") + QLocale().toString(cell.count);
}

double CharacterAppearancesTool::cellFraction(const quenbar::MentionCell& cell) {
    // Level 3 fills 0.75 of the bar and level 4 all of it; the clamp keeps higher levels at 1.0.
    return std::clamp(cell.level * 0.25, 0.0, 1.0);
}

void CharacterAppearancesTool::reload() {
    std::optional<quenbar::HeatMap> map;
    if (const auto library = host_.model().library()) {
        try {
            map = library->countAppearances(host_.book().id, std::nullopt);
        } catch (const std::exception&) {
            // A map that cannot be read shows nothing.
        }
    }
    page_->setVisible(map.has_value());
    if (!map) return;
    summary_->setText(QString::fromStdString(map->summary));
    emptyTitle_->setVisible(map->empty.has_value());
    emptyBody_->setVisible(map->empty.has_value());
    if (map->empty) {
        emptyTitle_->setText(QString::fromStdString(map->empty->title));
        emptyBody_->setText(QString::fromStdString(map->empty->body));
    }
    // Groups keep their place and folding by position; the bars are set afresh.
    while (groups_.size() > map->rows.size()) {
        // deleteLater() leaves the deletion to the event loop, while pop_back() drops the pointer
        // at once, so groups_ holds no widget that is about to go.
        groups_.back()->deleteLater();
        groups_.pop_back();
    }
    for (size_t r = 0; r < map->rows.size(); ++r) {
        const auto& row = map->rows[r];
        // Rows are visited in order, so r passes the last group by at most one and this equality
        // finds each missing group.
        if (r == groups_.size()) {
            auto* bars = new QWidget;
            auto* barColumn = new QVBoxLayout(bars);
            barColumn->setSpacing(Space::xs);
            groups_.push_back(new DisclosureGroup(QString(), bars, page_));
            rows_->addWidget(groups_.back());
        }
        DisclosureGroup* group = groups_[r];
        group->heading()->setText(QString::fromStdString(row.name));
        auto* barColumn = static_cast<QVBoxLayout*>(group->content()->layout());
        auto bars = group->content()->findChildren<LabelledBar*>(QString(), Qt::FindDirectChildrenOnly);
        // Surplus bars go from the end: 5 bars for 3 cells deletes indices 4 and 3. Their stale
        // pointers stay in the list, but the loop below stops at the cell count and does not reach
        // them.
        for (qsizetype i = bars.size(); i > qsizetype(row.cells.size()); --i) delete bars[i - 1];
        for (size_t c = 0; c < row.cells.size(); ++c) {
            const QString label = cellLabel(*map, c, row.cells[c]);
            const double fraction = cellFraction(row.cells[c]);
            if (c < size_t(bars.size())) {
                bars[qsizetype(c)]->setValue(label, fraction);
            } else {
                barColumn->addWidget(new LabelledBar(label, fraction, group->content()));
            }
        }
    }
}
