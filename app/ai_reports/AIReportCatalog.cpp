/*
 * Builds the folding group of report tiles for one mode and, above it, a button back to the last
 * stored result when there is one. The constructor and setQuery() both end in reload(), which
 * filters the core's catalogue into rows_, asks resumeRow() whether one of those rows fits the
 * stored result, and then makes the widgets anew. Only the mode, the query and the remembered fold
 * state outlive a reload, so a button or group taken from the accessors must not be kept across
 * one. A click goes to the library model, which shows the report's screen by its id.
 */
#include "ai_reports/AIReportCatalog.h"

#include <QCollator>
#include <QGridLayout>
#include <QLocale>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include <quenbar/bindings.h>

#include "ai_reports/AIReportButton.h"
#include "controls/ButtonStyles.h"
#include "controls/DisclosureGroup.h"
#include "library/LibraryModel.h"
#include "planning/PlanningScreens.h"
#include "planning/ToolTileGrid.h"
#include "text/UiText.h"
#include "theme/Icons.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

// The family's reports whose English name holds the text; only those whose screen is built.
std::vector<quenbar::Screen> passing(const QString& mode, const QString& query) {
    // The core's order is kept here; reload() sorts a copy for display.
    std::vector<quenbar::Screen> rows;
    for (auto& row : quenbar::bindings::aiReportCatalog(mode.toStdString())) {
        if (!planningScreenFor(row.id)) continue;
        if (query.isEmpty() || qs(row.label).contains(query, Qt::CaseInsensitive)) rows.push_back(std::move(row));
    }
    return rows;
}

}  // namespace

AIReportCatalog::AIReportCatalog(LibraryModel& model, QString mode, QString query, QWidget* parent)
    : QWidget(parent), model_(model), mode_(std::move(mode)), query_(std::move(query)) {
    setObjectName(QStringLiteral("aiReportCatalog"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::s);
    reload();
}

bool AIReportCatalog::matches(const QString& mode, const QString& query) {
    // An empty query counts as no match, although passing() would then let the whole family
    // through.
    return !query.isEmpty() && !passing(mode, query).empty();
}

void AIReportCatalog::setQuery(const QString& query) {
    query_ = query;
    reload();
}

std::optional<quenbar::Screen> AIReportCatalog::resumeRow() const {
    // Resuming is offered only outside a search, and only with a book selected and a library open.
    if (!query_.isEmpty() || !model_.selectedBookID() || !model_.library()) return std::nullopt;
    std::optional<std::string> last;
    try {
        last = model_.library()->aiReportResult(*model_.selectedBookID(), mode_.toStdString());
    } catch (const std::exception&) {
        // A result that cannot be read only costs the resume button; the tiles are still built.
        return std::nullopt;
    }
    if (!last) return std::nullopt;
    // The synopsis of the query letter resumes through the query letter's own row.
    for (const auto& row : rows_)
        if (row.id == *last || row.id + "#synopsis" == *last) return row;
    // A stored id that none of the rows carries, such as a report passing() left out, offers
    // nothing to resume.
    return std::nullopt;
}

void AIReportCatalog::reload() {
    QLayout* column = layout();
    while (QLayoutItem* item = column->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // Deletion waits for the event loop, so the old widget is hidden at once, or it would
            // stay on screen beside its replacement. Waiting also lets a reload run from inside a
            // signal of one of these widgets.
            widget->hide();
            widget->deleteLater();
        }
        // takeAt() hands the item to the caller, and deleting it does not delete the widget it
        // held.
        delete item;
    }
    // The pointers are cleared before the early return below, so with no rows the accessors give
    // null and an empty list, not widgets about to be deleted.
    resume_ = nullptr;
    group_ = nullptr;
    buttons_.clear();
    rows_ = passing(mode_, query_);
    setVisible(!rows_.empty());
    if (rows_.empty()) return;

    if (const auto row = resumeRow()) {
        resume_ = new StyledButton(ButtonKind::quiet, uiFormat("Resume {report}", {{"report", uiText(row->label.c_str())}}), this);
        resume_->setIconSize(QSize(14, 14));
        // The handler holds the button itself, since resume_ is null or another button after the
        // next reload.
        followTheme(resume_, [button = resume_] {
            button->setIcon(icons::icon(QStringLiteral("clock.arrow.circlepath"), currentPalette().ink2, 14));
        });
        resume_->setToolTip(uiText("Open your saved result without running it again."));
        connect(resume_, &QAbstractButton::clicked, this, [this, id = row->id] { model_.showScreen(id); });
        column->addWidget(resume_);
        static_cast<QVBoxLayout*>(column)->setAlignment(resume_, Qt::AlignLeft);
    }

    // A copy is sorted because rows() promises the core's order. In numeric mode "Part 2" comes
    // before "Part 10", and equal names keep their order.
    std::vector<quenbar::Screen> ordered = rows_;
    QCollator collator;
    collator.setNumericMode(true);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::stable_sort(ordered.begin(), ordered.end(), [&](const quenbar::Screen& a, const quenbar::Screen& b) {
        return collator.compare(qs(a.label), qs(b.label)) < 0;
    });
    auto* grid = new ToolTileGrid(nullptr, 185);
    static_cast<QGridLayout*>(grid->layout())->setVerticalSpacing(Space::s);
    for (const auto& row : ordered) {
        auto* button = new AIReportButton(uiText(row.label.c_str()));
        connect(button, &QAbstractButton::clicked, this, [this, id = row.id] { model_.showScreen(id); });
        grid->addTile(button);
        buttons_.push_back(button);
    }
    auto* content = new QWidget;
    auto* contentColumn = new QVBoxLayout(content);
    contentColumn->setContentsMargins(0, Space::s, 0, 0);
    contentColumn->addWidget(grid);
    group_ = new DisclosureGroup(uiFormat("AI tools ({count})", {{"count", QLocale().toString(qulonglong(rows_.size()))}}),
                                 content, this);
    group_->heading()->setFont(Type::headline());
    group_->setLabelSymbol(QStringLiteral("sparkles"));
    // A search opens the group whatever the remembered choice. With expanded_ false, the query
    // "plot" shows it open, and clearing the query builds it folded again.
    group_->setExpanded(expanded_ || !query_.isEmpty());
    // Connected only now, so a search opening the group is not taken for the writer's
    // choice; folding by hand while a search holds it open only clears that choice.
    connect(group_, &DisclosureGroup::expandedChanged, this, [this](bool open) { expanded_ = open; });
    column->addWidget(group_);
}
