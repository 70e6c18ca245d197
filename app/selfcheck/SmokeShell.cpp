// Stages, screens and side panels through the library model, and a restart.

#include "selfcheck/MemoryDefaults.h"
#include "selfcheck/Smoke.h"
#include "selfcheck/SmokePhases.h"
#include "writing_ai_service/WritingConnection.h"

using quenbar::RailPanel;
using quenbar::Stage;
using Library = quenbar::bindings::BookLibrary;
using Panel = std::optional<RailPanel>;
using OptionalStage = std::optional<Stage>;

namespace smoke {

// Drives one model through stages, screens and panels, comparing what it shows with what a second
// library handle reads from the same path. The library must have no books at the start, and the
// last step deletes the book, so anything added after it needs another one.
void checkShell(const std::string& path) {
    // Shared by the first model and the restarted one below, which is how the remembered book gets
    // from one to the other.
    MemoryDefaults defaults;
    LibraryModel model(path, defaults, std::nullopt, defaultSave(), defaultOpen());
    expect(model.selectedBookID(), std::nullopt, "the book open in a library with none");
    model.createBook("Untitled book", "und");
    // Has to hold before the id is dereferenced on the next line.
    require(model.selectedBookID().has_value(), "New book didn't open a book");
    const std::string book = *model.selectedBookID();
    expect(defaults.value("openBookID").toString().toStdString(), book, "the book remembered as open");
    // A separate handle on the same library: it shows what the model has stored, not what it
    // merely holds in memory, and later changes the library behind the model's back.
    Library disk(path);

    expect(model.stage(), Stage::draft, "the stage a new book opens on");
    expect(model.screenId(), std::string("write:"), "the screen Draft opens on");
    expect(model.openPanel(), std::nullopt, "the panel Draft opens with");
    model.selectStage(Stage::plan);
    expect(disk.libraryProjectStage(book), Stage::plan, "the stage saved by switching to Plan");
    expect(model.stage(), Stage::plan, "the stage after switching to Plan");
    expect(model.screenId(), std::string("outline:board"), "the screen Plan opens on");
    expect(model.openPanel(), Panel(RailPanel::outline), "the panel Plan opens with");
    // One panel is open at a time: asking for another replaces it, and asking for the open one
    // closes it.
    model.togglePanel(RailPanel::bible);
    expect(model.openPanel(), Panel(RailPanel::bible), "the panel after opening Bible");
    model.togglePanel(RailPanel::comments);
    expect(model.openPanel(), Panel(RailPanel::comments), "the panel after opening Comments over Bible");
    model.togglePanel(RailPanel::comments);
    expect(model.openPanel(), std::nullopt, "the panel after closing Comments");
    // Nothing is open at this point, so a refused request has to leave the panel empty.
    model.togglePanel(RailPanel::history);
    expect(model.openPanel(), std::nullopt, "the panel after asking for History, which Plan's rail doesn't have");
    // The AI panels open even while the AI is off, since their setup is reached there. AI screens
    // differ: the request for one further down is refused.
    model.togglePanel(RailPanel::copilot);
    expect(model.openPanel(), Panel(RailPanel::copilot), "Copilot setup is reachable with writing AI off");
    model.togglePanel(RailPanel::continuity);
    expect(model.openPanel(), Panel(RailPanel::continuity), "Continuity setup is reachable with writing AI off");
    expect(model.writingAI().configuration().isReady(), false, "opening AI setup preserves the writer's consent");
    // Moves off Plan's first screen before the refused request, so that ignoring it (Timeline
    // stays) can be told from falling back to the board.
    model.selectScreen("outline:timeline");
    expect(model.screenId(), std::string("outline:timeline"), "the screen after opening Timeline");
    model.selectScreen("analysis:analysis");
    expect(model.screenId(), std::string("outline:timeline"),
           "the screen after asking for Analysis, which Plan doesn't show");
    // Choosing the stage that is already current isn't a no-op: it returns to the stage's opening
    // screen.
    model.selectStage(Stage::plan);
    expect(model.screenId(), std::string("outline:board"), "the screen after choosing Plan again");

    model.selectStage(Stage::revise);
    expect(disk.libraryProjectStage(book), Stage::revise, "the stage saved by switching to Revise");
    expect(model.screenId(), std::string("write:"), "the screen Revise opens on");
    expect(model.openPanel(), std::nullopt, "the panel Revise opens with");
    model.selectScreen("analysis:ai-continuity");
    expect(model.screenId(), std::string("write:"), "the screen after asking for Continuity, which needs the AI");
    model.selectScreen("outline:matrix");
    expect(model.screenId(), std::string("outline:matrix"), "the screen after opening Chapter matrix");
    model.selectStage(Stage::revise);
    expect(model.screenId(), std::string("write:"), "the screen after choosing Revise again");

    // The steps follow the order of the model's layouts, which the expectations fix as Plan,
    // Draft, Revise, Prepare.
    std::vector<Stage> stages;
    for (const auto& layout : model.layouts()) stages.push_back(layout.stage);
    expect(stageStep(StageStep::next, Stage::draft, stages), OptionalStage(Stage::revise), "the stage after Draft");
    // Stepping wraps round: next from the last stage gives the first, and previous from the first
    // gives the last.
    expect(stageStep(StageStep::next, Stage::prepare, stages), OptionalStage(Stage::plan), "the stage after Prepare");
    expect(stageStep(StageStep::previous, Stage::revise, stages), OptionalStage(Stage::draft), "the stage before Revise");
    expect(stageStep(StageStep::previous, Stage::plan, stages), OptionalStage(Stage::prepare), "the stage before Plan");
    expect(stageStep(StageStep::first, Stage::plan, stages), OptionalStage(Stage::plan), "the first stage");
    expect(stageStep(StageStep::last, Stage::plan, stages), OptionalStage(Stage::prepare), "the last stage");
    // With no stages there is nothing to wrap to, so the answer is empty rather than the current
    // stage.
    expect(stageStep(StageStep::next, Stage::plan, {}), std::nullopt, "the stage after Plan when there are none");

    // Both are moved off the values expected below, so the checks can tell that opening a book
    // resets them. The book is closed first to make the second selectBook a real reopening.
    model.setWorkspace(LibraryModel::Workspace::editor);
    model.setLibrarySection(LibraryModel::LibrarySection::series);
    model.selectBook(std::nullopt);
    model.selectBook(book);
    expect(model.stage(), Stage::revise, "the stage a book reopens on");
    expect(model.screenId(), std::string("write:"), "the screen a book reopens on");
    expect(model.openPanel(), std::nullopt, "the panel a book reopens with");
    expect(model.workspace(), LibraryModel::Workspace::writer, "the workspace a book opens in");
    expect(model.librarySection(), LibraryModel::LibrarySection::library, "the tab the library comes back to");

    // Shares just the path and the defaults with the first model, so the book and its stage have
    // to come from what was stored there.
    LibraryModel restarted(path, defaults, std::nullopt, defaultSave(), defaultOpen());
    expect(restarted.selectedBookID(), std::optional(book), "the book open when the app last quit");
    expect(restarted.stage(), Stage::revise, "the stage it comes back on");

    // With the book gone, the new stage can't be saved. The model must then stay on Revise and
    // raise an alert, rather than show a stage the library doesn't hold.
    disk.libraryDeleteProject(book);
    model.selectStage(Stage::prepare);
    expect(model.stage(), Stage::revise, "the stage after a switch that couldn't be saved");
    require(model.alert().has_value(), "the writer is told a switch couldn't be saved");
}

}  // namespace smoke
