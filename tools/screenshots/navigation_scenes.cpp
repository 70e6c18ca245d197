// The navigation bars: the stage bar with and without labels, the screen row of a
// book and an empty one, the screen picker, the tool rail beside the side panel,
// and the library's header in both workspaces.

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "Backstage.h"
#include "controls/NavTab.h"
#include "navigation/PlanScreenPicker.h"
#include "navigation/ScreenRowView.h"
#include "navigation/SidePanel.h"
#include "navigation/StageBar.h"
#include "navigation/ToolRail.h"
#include "navigation/WorkspaceHeader.h"
#include "scenes.h"

using quenbar::RailPanel;

namespace {

quenbar::StageLayout layout(quenbar::Stage stage, std::string label, std::string hint) {
    return {stage, std::move(label), std::move(hint), {}, {}, std::nullopt};
}

quenbar::Screen screen(std::string id, std::string label) {
    return {std::move(id), "write", std::nullopt, std::move(label), false};
}

}  // namespace

QWidget& stageBar(Backstage& stage) {
    using quenbar::Stage;
    const std::vector<quenbar::StageLayout> stages{layout(Stage::plan, "Plan", "Shape the story before you write"),
                                                   layout(Stage::draft, "Draft", "Write the chapters"),
                                                   layout(Stage::revise, "Revise", "Read back and improve"),
                                                   layout(Stage::prepare, "Prepare", "Get the book ready to share")};
    QWidget& window = sheet(stage);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(16, 16, 16, 16);
    for (bool labels : {true, false}) {
        auto* bar = new StageBar(labels);
        bar->setLayouts(stages);
        bar->setStage(Stage::draft);
        column->addWidget(bar, 0, Qt::AlignLeft);
    }
    stage.show(window, QSize(400, 110));
    return window;
}

// A book's row with its third tab under the pointer, and a row with no screens.
QWidget& screenRow(Backstage& stage) {
    // Stands in for the revision-plan button, which loads what it shows by itself.
    const auto planButton = [](const quenbar::ProjectSummary& book) {
        auto* button = new QLabel(QStringLiteral("Revision plan"));
        button->setObjectName(QString::fromStdString("plan-" + book.id));
        return static_cast<QWidget*>(button);
    };
    QWidget& window = sheet(stage);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 16, 0, 16);
    auto* row = new ScreenRowView(planButton);
    row->setScreens({screen("write", "Write"), screen("outline", "Outline"), screen("story-bible:", "Story bible")});
    row->setScreenId("outline");
    row->setBook(quenbar::ProjectSummary{"b1", "The Hollow", 0, 0, 0, std::nullopt, "en", std::nullopt, std::nullopt,
                                         false, std::nullopt});
    column->addWidget(row);
    column->addWidget(new ScreenRowView(planButton));
    stage.show(window, QSize(640, 120));
    hover(row->tabs().at(2), true);
    return window;
}

// The draft's picker with the matrix added after the draft, so both carry arrows and reset shows.
QWidget& screenPicker(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    model.selectStage(quenbar::Stage::draft);
    model.library()->screenSwitch(*model.selectedBookID(), quenbar::Stage::draft, "outline:matrix");
    auto& picker = stage.make<PlanScreenPicker>(model);
    stage.show(picker, QSize(460, 640));
    return picker;
}

// Every panel on the rail, research open beside it, copilot under the pointer.
QWidget& toolRail(Backstage& stage) {
    QWidget& window = sheet(stage);
    auto* row = new QHBoxLayout(&window);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(new QWidget, 1);
    auto* panel = new SidePanel(RailPanel::research);
    auto* content = new QLabel("Links for this chapter");
    content->setAlignment(Qt::AlignCenter);
    panel->setContent(content);
    row->addWidget(panel);
    auto* rail = new ToolRail;
    rail->setRail({RailPanel::outline, RailPanel::bible, RailPanel::research, RailPanel::comments, RailPanel::history,
                   RailPanel::copilot, RailPanel::continuity, RailPanel::tools});
    rail->setOpenPanel(RailPanel::research);
    row->addWidget(rail);
    stage.show(window, QSize(520, 560));
    hover(rail->buttons().at(5), true);
    return window;
}

// The writer's header on the series section, and the editor's while a book imports.
QWidget& workspaceHeader(Backstage& stage) {
    QWidget& window = sheet(stage);
    auto* column = new QVBoxLayout(&window);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    auto* writer = new WorkspaceHeader(stage.theme());
    writer->setLibrarySection(LibraryModel::LibrarySection::series);
    column->addWidget(writer);
    auto* editor = new WorkspaceHeader(stage.theme());
    editor->setWorkspace(LibraryModel::Workspace::editor);
    editor->setImporting(true);
    column->addWidget(editor);
    column->addStretch();
    stage.show(window, QSize(1000, 130));
    return window;
}
