// The plan stage's screens over a book of the writer's own.

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "controls/DisclosureGroup.h"
#include "planning/ChapterMatrixRow.h"
#include "planning/ChapterMatrixTool.h"
#include "planning/PlanningView.h"
#include "planning/PlotThreadCard.h"
#include "planning/PlotThreadsView.h"
#include "scenes.h"

namespace {

// A book of the given chapters, each with its act and words.
LibraryModel& plannedBook(Backstage& stage, const std::vector<std::tuple<const char*, uint32_t, int>>& chapters) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    const std::string book = *model.selectedBookID();
    auto& library = *model.library();
    // Seeding the list with the chapter the new book opened with keeps ids[i] in step with
    // chapters[i], which is why the loop starts at 1.
    std::vector<std::string> ids{*model.openChapterID()};
    for (size_t i = 1; i < chapters.size(); ++i)
        ids.push_back(library.libraryAddChapter(book, std::get<0>(chapters[i]), ids.back()).id);
    // The opening chapter takes the first title here instead of being replaced. The list must hold
    // at least one chapter, as its first entry is read without a check.
    library.libraryRenameChapter(ids[0], std::get<0>(chapters[0]));
    for (size_t i = 0; i < chapters.size(); ++i) {
        const auto& [title, act, words] = chapters[i];
        library.chapterSetAct(ids[i], act);
        std::string text;
        // Builds real text of the wanted length: 3 words give "Tide tide tide", saved below with a
        // closing full stop. With 0 words the paragraph holds the full stop alone.
        for (int w = 0; w < words; ++w) text += w ? " tide" : "Tide";
        library.librarySaveDocument(ids[i], quenbar::bindings::documentFromHtml("<p>" + text + ".</p>"));
    }
    // Titles, acts and text all went straight to the library, so the model's chapter list must
    // catch up before a view reads it.
    model.chapterList().reload();
    return model;
}

// Returns the PlanningView itself, not a plain widget, so that a scene can reach the opened tool
// through content(). It does not settle after showing; scenes that expand something do that
// themselves.
PlanningView& planningScreen(Backstage& stage, LibraryModel& model, const char* id, const char* view,
                             const char* label, QSize size) {
    auto& host = stage.make<PlanningView>(model, stage.theme(), *model.selectedBook(),
                                          quenbar::Screen{id, "outline", view, label, false});
    stage.show(host, size);
    return host;
}

}  // namespace

QWidget& plotThreads(Backstage& stage) {
    LibraryModel& model = plannedBook(stage, {{"Arrival", 1, 0}, {"The Keeper", 1, 0}, {"Storm", 2, 0},
                                              {"The Log", 2, 0}, {"Wreck", 2, 0}, {"Lamp Room", 3, 0}});
    auto& library = *model.library();
    const std::string book = *model.selectedBookID();
    // Threads are linked by position in this list, so the numbers passed to add must stay below
    // the number of chapters planned above, here 6.
    const auto chapters = library.threadsTimeline(book).chapterIds;
    // Adds one thread, links it to the chapters at the given positions and returns its id. An
    // empty list leaves the thread unlinked.
    const auto add = [&](const char* title, const char* description, const char* color,
                         std::initializer_list<int> linked) {
        const std::string id = library.threadAdd(book, title, description, color)->id;
        for (int chapter : linked) library.threadSetLinked(chapters[size_t(chapter)], id, true);
        return id;
    };
    // With the timeline in book order, positions 0, 3 and 5 are Arrival, The Log and Lamp Room.
    // The id is kept because this card is opened below.
    const std::string letter = add("Who wrote the letter?", "The unsigned letter that brought her to the island.",
                                   "#6366f1", {0, 3, 5});
    // The ids of this thread and the next are dropped, as neither gets a status or has its card
    // opened.
    add("The keeper's absence", "", "#ec4899", {1});
    add("Her brother's debt", "", "#f59e0b", {});
    const std::string wreck = add("The wreck of the Amalia", "", "#10b981", {2, 4});
    // One thread is resolved and another abandoned, while the other three keep the status they
    // were created with.
    library.threadSetStatus(wreck, quenbar::ThreadStatus::resolved);
    const std::string gull = add("The gull with the ring", "", "#ef4444", {});
    library.threadSetStatus(gull, quenbar::ThreadStatus::abandoned);

    PlanningView& host = planningScreen(stage, model, "outline:plot-threads", "plot-threads", "Plot Threads",
                                        QSize(1000, 1040));
    // content() is cast to the expected tool, and the cast gives null if the screen's id and view
    // opened something else. The scene then stops with an error instead of picturing the wrong
    // screen.
    auto* view = qobject_cast<PlotThreadsView*>(host.content());
    if (!view) throw SceneError("the plot-threads board did not open");
    view->newThread()->setExpanded(true);
    // The card is looked up by thread id, so this works wherever the board places it.
    view->card(letter)->group()->setExpanded(true);
    // Both groups were expanded after the host was shown, so settling comes last.
    settle();
    return host;
}

QWidget& plotThreadsEmpty(Backstage& stage) {
    LibraryModel& model = plannedBook(stage, {{"Arrival", 1, 0}});
    return planningScreen(stage, model, "outline:plot-threads", "plot-threads", "Plot Threads", QSize(800, 420));
}

// The word counts add up to 5,700 for act 1, 10,600 for act 2 and 1,800 for act 3. The last
// chapter has act 4, outside the three acts, with 400 words.
QWidget& threeActs(Backstage& stage) {
    LibraryModel& model = plannedBook(stage, {{"Arrival", 1, 3100}, {"The Keeper", 1, 2600}, {"Storm", 2, 4200},
                                              {"The Log", 2, 3900}, {"Wreck", 2, 2500}, {"Lamp Room", 3, 1800},
                                              {"Notes for a sequel", 4, 400}});
    return planningScreen(stage, model, "outline:three-act", "three-act", "Three Acts", QSize(1000, 760));
}

QWidget& chapterMatrix(Backstage& stage) {
    LibraryModel& model = plannedBook(stage, {{"Arrival", 1, 1840}, {"The Keeper", 1, 2310}, {"Storm", 2, 12345},
                                              {"The Log", 2, 960}});
    auto& library = *model.library();
    const std::string book = *model.selectedBookID();
    // The rows supply the chapter ids in matrix order; index 2 below is meant to be Storm, the
    // third chapter planned.
    const auto chapters = library.matrixChapters(book, std::nullopt).rows;
    const std::string letter = library.threadAdd(book, "Who wrote the letter?", "", "#6366f1")->id;
    const std::string wreck = library.threadAdd(book, "The wreck of the Amalia", "", "#10b981")->id;
    // Storm ends up with both threads, Arrival with one and the other two chapters with none.
    library.threadSetLinked(chapters[0].chapterId, letter, true);
    library.threadSetLinked(chapters[2].chapterId, wreck, true);
    library.threadSetLinked(chapters[2].chapterId, letter, true);
    library.matrixAddColumn(book, "Mood");
    // This flips the column's state, so a second call would undo it.
    library.matrixToggleColumn(book, "notes");
    using quenbar::MatrixEdit;
    const std::string storm = chapters[2].chapterId;
    // Only Storm's cells are filled in, one field to an edit; the other rows keep what plannedBook
    // gave them.
    library.matrixEditCell(storm, MatrixEdit{MatrixEdit::status{quenbar::ChapterStatus::revised}});
    library.matrixEditCell(storm, MatrixEdit{MatrixEdit::pov{"Mara"}});
    library.matrixEditCell(storm, MatrixEdit{MatrixEdit::location{"The lamp room"}});
    library.matrixEditCell(storm, MatrixEdit{MatrixEdit::storyDay{"Day 3"}});
    library.matrixEditCell(storm, MatrixEdit{MatrixEdit::synopsis{"The storm cuts the island off; the lamp fails."}});
    // Custom cells are addressed by column key, and "c_mood" has to match the Mood column added
    // above. Renaming that column means checking this key too.
    library.matrixEditCell(storm, MatrixEdit{MatrixEdit::custom{"c_mood", "Dread"}});

    // All threads, columns and cells are written before the view is built, so it opens on the
    // finished data.
    PlanningView& host = planningScreen(stage, model, "outline:matrix", "matrix", "Chapter Matrix", QSize(1000, 1280));
    auto* tool = qobject_cast<ChapterMatrixTool*>(host.content());
    if (!tool) throw SceneError("the chapter matrix did not open");
    tool->columnsGroup()->setExpanded(true);
    // The row is found by chapter id, the same one the edits used, so the expanded row is the one
    // with filled cells.
    tool->row(storm)->group()->setExpanded(true);
    settle();
    return host;
}

QWidget& toolGrid(Backstage& stage) {
    LibraryModel& model = plannedBook(stage, {{"Arrival", 1, 0}});
    return planningScreen(stage, model, "outline:home", "home", "Outline", QSize(1000, 620));
}
