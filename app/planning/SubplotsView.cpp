/*
 * Draws the subplot grid as one column of labels: the title, the summary, a message if the grid
 * brings one, then each tag as a headline with its scenes below. reload() discards the labels and
 * reads the grid again, both for the host's signal and for the theme, since font and colour are
 * fixed when a label is made. The layout is the only record of what is shown, so shownLines()
 * reads the texts back from it.
 */
#include "planning/SubplotsView.h"

#include <optional>

#include <QLabel>
#include <QVBoxLayout>

#include "library/LibraryModel.h"
#include "planning/PlanningView.h"
#include "text/UiText.h"
#include "theme/Spacing.h"
#include "theme/Theme.h"
#include "theme/ThemeObserver.h"
#include "theme/TypeScale.h"

namespace {

enum class Line { title, headline, body, muted };

// The scenes that carry the row's tag; cells beyond the scenes count for nothing.
QString carriedScenes(const quenbar::SubplotGrid& grid, const quenbar::SubplotRow& row) {
    // Cells and scenes are matched by position: with the first and third of three cells set, the
    // result is like "1 Storm, 3 Harbour". A row with no cell set gives an empty text.
    QStringList scenes;
    for (size_t i = 0; i < grid.scenes.size() && i < row.cells.size(); ++i)
        if (row.cells[i])
            scenes << QString::fromStdString(grid.scenes[i].number + " " + grid.scenes[i].title);
    return scenes.join(", ");
}

}  // namespace

SubplotsView::SubplotsView(PlanningView& host) : QWidget(&host), host_(host) {
    setObjectName("subplots");
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(0, 0, 0, 0);
    column_->setSpacing(Space::s);
    followTheme(this, [this] { reload(); });
    connect(&host_, &PlanningView::reload, this, &SubplotsView::reload);
}

void SubplotsView::reload() {
    // Nothing here is edited, so the lines are simply drawn again.
    while (auto* item = column_->takeAt(0)) {
        // Taking the item out of the layout leaves the label a child of this view, still visible,
        // so it is hidden now and deleted later from the event loop.
        if (auto* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    std::optional<quenbar::SubplotGrid> grid;
    host_.read([&](PlanningView::Library& library) { grid = library.outlineViewTracks(host_.book().id); });
    // The old lines are already removed, so without a grid the view stays blank.
    if (!grid) return;
    const Palette& palette = currentPalette();
    const auto add = [&](const QString& text, Line kind) {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        label->setFont(kind == Line::title      ? Type::pageTitle()
                       : kind == Line::headline ? Type::headline()
                                                : Type::body());
        label->setStyleSheet(
            QStringLiteral("color: %1;").arg((kind == Line::muted ? palette.muted : palette.ink).name()));
        // The extra space above a headline sets each tag apart from the scenes of the one before.
        if (kind == Line::headline) label->setContentsMargins(0, Space::s, 0, 0);
        column_->addWidget(label);
    };
    add(uiText("Subplots"), Line::title);
    add(QString::fromStdString(grid->summary), Line::muted);
    if (grid->empty) {
        add(QString::fromStdString(grid->empty->title), Line::headline);
        add(QString::fromStdString(grid->empty->body), Line::muted);
    }
    for (const auto& row : grid->rows) {
        add(QString::fromStdString(row.tag), Line::headline);
        add(carriedScenes(*grid, row), Line::body);
    }
}

QStringList SubplotsView::shownLines() const {
    QStringList lines;
    for (int i = 0; i < column_->count(); ++i)
        if (auto* label = qobject_cast<QLabel*>(column_->itemAt(i)->widget())) lines << label->text();
    return lines;
}
