/*
 * Shows one family of tools as titled sections of tiles under a heading and a search field, with
 * the family's AI reports between the search and the tiles. A change of the search text or a
 * reload signal from the host leads to reload, which asks the library for the grid, throws away
 * the old sections and builds new ones. The heading, search field and report catalogue live as
 * long as the view; titles and tiles last only until the next reload. Opening and pinning a tool
 * are passed on to the host.
 */
#include "workspace/ToolGridView.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "ai_reports/AIReportCatalog.h"
#include "library/LibraryModel.h"
#include "planning/PlanningView.h"
#include "planning/ToolTileGrid.h"
#include "planning/ToolTileView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

// The report family of a grid, as the report catalogue names it.
QString familyOf(quenbar::ToolGrid grid) {
    switch (grid) {
    case quenbar::ToolGrid::outline: return QStringLiteral("outline");
    case quenbar::ToolGrid::characters: return QStringLiteral("characters");
    case quenbar::ToolGrid::analysis: return QStringLiteral("analysis");
    case quenbar::ToolGrid::publishing: return QStringLiteral("publishing");
    }
    // Reached only by a value outside the four cases. With no default branch, a compiler can point
    // out a new grid that was not added here.
    return QString();
}

}  // namespace

ToolGridView::ToolGridView(PlanningView& host, quenbar::ToolGrid grid) : QWidget(&host), host_(host), grid_(grid) {
    setObjectName("toolGrid");
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(Space::m);

    heading_ = new QLabel(this);
    heading_->setObjectName("quenbar-tour-tool-grid");
    heading_->setFont(Type::pageTitle());
    subheading_ = new QLabel(this);
    subheading_->setWordWrap(true);
    subheading_->setFont(Type::body());
    search_ = new QLineEdit(this);
    search_->setObjectName("quenbar-tour-tool-search");
    search_->setPlaceholderText(uiText("Search tools…"));
    search_->setClearButtonEnabled(true);
    search_->setMaximumWidth(420);
    empty_ = new QLabel(this);
    empty_->setWordWrap(true);
    empty_->setFont(Type::body());
    auto* sections = new QWidget(this);
    // Made after the sections, so a search for the grid's tiles meets them before the
    // report buttons' own grid.
    catalog_ = new AIReportCatalog(host_.model(), familyOf(grid_), QString(), this);
    sections_ = new QVBoxLayout(sections);
    sections_->setContentsMargins(0, 0, 0, 0);
    sections_->setSpacing(Space::s);

    column->addWidget(heading_);
    column->addWidget(subheading_);
    column->addWidget(search_);
    column->addWidget(catalog_);
    column->addWidget(empty_);
    column->addWidget(sections);

    // The search field stays as it is while the sections are drawn again, so typing
    // keeps its place and focus.
    connect(search_, &QLineEdit::textChanged, this, [this] { reload(); });
    connect(&host_, &PlanningView::reload, this, &ToolGridView::reload);
    followTheme(this, [this] { restyle(); });
    reload();
}

// Without content, as when the read does not get as far as the assignment, the view is left blank:
// the old sections are already gone, and the heading, search field, catalogue and empty text are
// hidden.
void ToolGridView::reload() {
    clearSections();
    std::optional<quenbar::ToolGridContent> content;
    host_.read([&](PlanningView::Library& library) {
        content = library.toolGridView(host_.book().id, grid_, search_->text().toStdString());
    });
    for (QWidget* part : {static_cast<QWidget*>(heading_), static_cast<QWidget*>(subheading_),
                          static_cast<QWidget*>(search_)})
        part->setVisible(content.has_value());
    if (content) catalog_->setQuery(search_->text());
    // Asked only after setQuery has handed over the new search text, so that the catalogue is
    // shown or hidden for this search and not the one before.
    catalog_->setVisible(content && !catalog_->rows().empty());
    // A report of the family that matches the search stands in for the empty text.
    const QString family = familyOf(grid_);
    empty_->setVisible(content && content->empty && !AIReportCatalog::matches(family, search_->text()));
    if (!content) return;
    heading_->setText(QString::fromStdString(content->heading));
    subheading_->setText(QString::fromStdString(content->subheading));
    if (content->empty) empty_->setText(QString::fromStdString(*content->empty));
    for (const auto& section : content->sections) addSection(section);
    // The new section titles have no colour of their own yet; a theme change may be long in
    // coming.
    restyle();
}

void ToolGridView::clearSections() {
    // takeAt hands over the layout item but not its widget, so each is disposed of separately;
    // spacing items have no widget. The widget goes by deleteLater because a reload may start
    // inside a signal of one of its tiles, and it is hidden at once so that it does not linger
    // over the new sections.
    while (auto* item = sections_->takeAt(0)) {
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    // Both lists hold plain pointers into the widgets just given up, so they must be emptied along
    // with the layout.
    sectionTitles_.clear();
    tiles_.clear();
}

void ToolGridView::addSection(const quenbar::ToolSection& section) {

    auto* title = new QLabel(QString::fromStdString(section.title), this);
    title->setFont(Type::headline());
    // The first section gets no extra gap. This has to be tested before the title joins
    // sectionTitles_, or the list would never be empty here.
    sections_->addSpacing(sectionTitles_.empty() ? 0 : Space::s);
    sections_->addWidget(title);
    sectionTitles_.push_back(title);
    auto* grid = new ToolTileGrid(this);
    for (const auto& tile : section.tiles) {
        auto* view = new ToolTileView(tile, grid);
        // The outline grid's way into the chapter matrix stands for the matrix in the tour.
        if (tile.screenId == "outline:matrix") view->setObjectName(QStringLiteral("quenbar-tour-chapter-matrix"));
        connect(view, &ToolTileView::openRequested, this,
                [this](const std::string& screenId) { host_.model().showScreen(screenId); });
        // The handler changes the pin in the library but does not redraw; the tiles change when
        // reload next runs.
        connect(view, &ToolTileView::pinRequested, this, [this](const std::string& toolId) {
            host_.run([&](PlanningView::Library& library) { library.toolGridPin(host_.book().id, grid_, toolId); });
        });
        grid->addTile(view);
        tiles_.push_back(view);
    }
    sections_->addWidget(grid);
}

QStringList ToolGridView::sectionTitles() const {
    QStringList titles;
    for (const QLabel* title : sectionTitles_) titles << title->text();
    return titles;
}

// Goes through the tiles in the order they were drawn, so of two tiles with the same tool id the
// first is returned. The pointer must not be kept past the next reload.
ToolTileView* ToolGridView::tile(const std::string& toolId) const {
    for (ToolTileView* view : tiles_)
        if (view->tile().id == toolId) return view;
    return nullptr;
}

// Runs on a theme change and at the end of each reload, so it may touch only widgets that exist
// from the constructor on and the titles now in sectionTitles_.
void ToolGridView::restyle() {
    const Palette& palette = currentPalette();
    const QString ink = QStringLiteral("color: %1;").arg(palette.ink.name());
    heading_->setStyleSheet(ink);
    subheading_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.muted.name()));
    empty_->setStyleSheet(QStringLiteral("color: %1;").arg(palette.muted.name()));
    for (QLabel* title : sectionTitles_) title->setStyleSheet(ink);
}
