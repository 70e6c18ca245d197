// The outline board, the story timeline and the subplots over a book of planned scenes.

#include <quenbar/bindings.h>

#include "Backstage.h"
#include "planning/PlanningView.h"
#include "scenes.h"

namespace {

using quenbar::CardEdit;

// A book whose chapters each have their scene card, the cards filled in as a writer would.
LibraryModel& outlinedBook(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    const std::string book = *model.selectedBookID();
    auto& library = *model.library();
    // The new book already has an open chapter. Its id is the anchor for the first chapter added
    // below.
    const std::string first = *model.openChapterID();
    std::vector<std::string> chapters;
    // Each chapter is added with the id of the one before it, so "The Keeper" is given Arrival's
    // id. Only Arrival, when the list is still empty, gets the original chapter's id.
    for (const char* title : {"Arrival", "The Keeper", "Storm", "The Log"})
        chapters.push_back(library.libraryAddChapter(book, title, chapters.empty() ? first : chapters.back()).id);
    // This has to follow the loop, because the first added chapter refers to this id. What remains
    // is the four titled chapters.
    library.libraryDeleteChapter(first);
    struct Scene {
        const char* summary;
        const char* pov;
        const char* location;
        std::vector<std::string> tags;
        const char* date;
    };
    // Row i fills card i, so the rows must stay in chapter order. Empty strings leave gaps: the
    // third scene has only a point of view and a tag. Dates are free text, and compared as plain
    // strings "Day 10" would come before "Day 2".
    const std::vector<Scene> scenes{
        {"Mara lands on the island with the unsigned letter.", "Mara", "The jetty", {"letter", "island"}, "Day 1"},
        {"The keeper is gone; his log ends mid-sentence.", "Mara", "Lamp room", {"keeper"}, "Day 2"},
        {"", "Tomas", "", {"letter"}, ""},
        {"A storm cuts the island off.", "", "The cliffs", {"island"}, "Day 10"},
    };
    // The list is held in a local, so the id references stay valid through the edits. The loop
    // stops at the shorter of cards and rows, which means a mismatch leaves some unfilled instead
    // of reading past the end.
    const auto cards = library.outlineView(book).cards;
    for (size_t i = 0; i < cards.size() && i < scenes.size(); ++i) {
        const auto& id = cards[i].card.id;
        // One edit carries one field, hence five calls for each card.
        library.outlineEditCard(id, CardEdit{CardEdit::summary{scenes[i].summary}});
        library.outlineEditCard(id, CardEdit{CardEdit::pov{scenes[i].pov}});
        library.outlineEditCard(id, CardEdit{CardEdit::location{scenes[i].location}});
        library.outlineEditCard(id, CardEdit{CardEdit::tags{scenes[i].tags}});
        library.outlineEditCard(id, CardEdit{CardEdit::storyDate{scenes[i].date}});
    }
    // One scene not told in any chapter yet.
    const auto loose = library.outlineAddCard(book).id;
    library.outlineEditCard(loose, CardEdit{CardEdit::title{"The boat returns"}});
    // The chapters were changed through the library, not the model, so the model's list is
    // reloaded before a view is built on it.
    model.chapterList().reload();
    return model;
}

// Needs a selected book, since the selection is dereferenced. The id chooses the tool, and the
// view field stays unset, unlike in the planning scenes.
QWidget& outlineScreen(Backstage& stage, LibraryModel& model, const char* id, const char* label, QSize size) {
    auto& host = stage.make<PlanningView>(model, stage.theme(), *model.selectedBook(),
                                          quenbar::Screen{id, "outline", std::nullopt, label, false});
    stage.show(host, size);
    settle();
    return host;
}

}  // namespace

QWidget& outlineBoard(Backstage& stage) {
    return outlineScreen(stage, outlinedBook(stage), "outline:board", "Outline", QSize(1000, 1000));
}

// Skips outlinedBook and keeps the book just as createBook made it.
QWidget& outlineBoardEmpty(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("The Lighthouse", "en");
    return outlineScreen(stage, model, "outline:board", "Outline", QSize(800, 360));
}

QWidget& storyTimeline(Backstage& stage) {
    return outlineScreen(stage, outlinedBook(stage), "outline:timeline", "Timeline", QSize(800, 1100));
}

QWidget& subplots(Backstage& stage) {
    return outlineScreen(stage, outlinedBook(stage), "outline:subplots", "Subplots", QSize(800, 520));
}
