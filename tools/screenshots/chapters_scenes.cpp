// The chapter sidebar of a twelve-chapter book in three acts: the list with one
// chapter open, the open chapter's details with notes, the list with those notes
// open, and the act picker.

#include <QAbstractButton>
#include <QPushButton>

#include "Backstage.h"
#include "library/ChapterListModel.h"
#include "chapters/ChapterRow.h"
#include "chapters/ChapterRows.h"
#include "chapters/ChapterSidebar.h"
#include "scenes.h"

namespace {

// Fills a library with a twelve-chapter book, puts a chapter sidebar over it and hands back the
// widget to picture. moonfall() does the groundwork: it writes the chapters, reloads the list,
// builds the sidebar, selects the sixth chapter and shows the result. withNotes() goes on from
// there, and the four scenes return the sidebar, one row or a popover. This struct holds
// references to the stage's model and sidebar, so a scene's widget outlives the local copy.
struct Moonfall {
    LibraryModel& model;
    ChapterSidebar& sidebar;
    std::vector<std::string> ids;

    // The index counts from zero, while the error counts from one: a missing row(5) is reported as
    // chapter 6. An index past the last id throws from at() instead.
    ChapterRowView& row(size_t index) const {
        ChapterRowView* shown = sidebar.rows()->row(ids.at(index));
        if (!shown) throw SceneError("chapter " + std::to_string(index + 1) + " has no row in the sidebar");
        return *shown;
    }
};

// What the draft screen gives the sidebar, over the library model; the second
// chapter has two open continuity findings.
ChapterSidebarHost host(LibraryModel& model, const std::vector<std::string>& ids) {
    ChapterSidebarHost host;
    host.selectedChapterID = [&model] { return model.selectedChapterID(); };
    host.openChapterID = [&model] { return model.openChapterID(); };
    host.selectChapter = [&model](const std::string& id) { model.selectChapter(id); };
    host.addChapter = [&model] { model.addChapter(); };
    host.renameChapter = [&model](const quenbar::ChapterSummary& chapter, const std::string& title) {
        model.renameChapter(chapter, title);
    };
    // The second id is copied into the closure, because ids refers to a local vector of moonfall()
    // that is gone once the sidebar is in use. The model is held by reference and has to outlive
    // the sidebar.
    host.openFindings = [second = ids.at(1)](const std::string& id) { return size_t(id == second ? 2 : 0); };
    host.showScreen = [&model](const std::string& id) { model.showScreen(id); };
    host.flushPendingSave = [&model] { return model.flushPendingSave(); };
    return host;
}

Moonfall moonfall(Backstage& stage) {
    LibraryModel& model = stage.model();
    model.createBook("Moonfall", "en");
    const std::string book = *model.selectedBookID();
    auto& library = *model.library();
    const std::vector<uint32_t> acts{1, 1, 1, 1, 2, 2, 2, 2, 2, 3, 3, 3};
    const std::vector<const char*> titles{"The Letter", "Baker Street", "A Cab in the Rain", "The Empty House",
                                          "Lauriston Gardens", "What the Ring Said", "Night Watch", "The Landlady",
                                          "Salt Lake", "The Flight", "The Avenging Angels", "Reminiscences"};
    // The new book already has a chapter, which becomes the first of the twelve; the loop adds the
    // other eleven. The length of acts sets the count, so titles needs as many entries.
    std::vector<std::string> ids{library.libraryChapterRows(book).front().id};
    while (ids.size() < acts.size()) ids.push_back(library.libraryAddChapter(book, "", std::nullopt).id);
    for (size_t i = 0; i < ids.size(); ++i) {
        library.chapterSetAct(ids[i], acts[i]);
        library.libraryRenameChapter(ids[i], titles[i]);
        std::string text;
        // Lengths grow by 170 words a chapter: 40 in the first, 890 in the sixth, 1910 in the
        // twelfth. The sixth is thus at about 30% of its target of 3000.
        for (size_t word = 0; word < 40 + 170 * i; ++word) text += "word ";
        library.librarySaveText(ids[i], text);
    }
    library.chapterSetTarget(ids[5], 3000);
    for (int step = 0; step < 2; ++step) library.chapterNextStatus(ids[5]);
    for (int step = 0; step < 3; ++step) library.chapterNextStatus(ids[0]);
    library.chapterNextStatus(ids[1]);
    // The writes above went straight to the library, past the list model, so it has to read them
    // before the sidebar is built on it.
    model.chapterList().reload();

    auto& sidebar = stage.make<ChapterSidebar>(model.chapterList(), host(model, ids));
    // Connected before the selection below, so the sidebar hears of it; the host's functions only
    // answer when asked.
    QObject::connect(&model, &LibraryModel::selectedChapterIDChanged, &sidebar, &ChapterSidebar::selectionChanged);
    QObject::connect(&model, &LibraryModel::openChapterIDChanged, &sidebar, &ChapterSidebar::selectionChanged);
    model.selectChapter(ids[5]);
    stage.show(sidebar, QSize(250, 760));
    return {model, sidebar, ids};
}

// The sixth chapter's notes open, with a summary, under the pointer.
Moonfall withNotes(Backstage& stage) {
    Moonfall book = moonfall(stage);
    book.row(5).summary()->notesPill()->click();
    book.model.chapterList().editNotes(book.ids[5], "Check the ring's inscription against chapter two.");
    book.model.chapterList().editSummary(book.ids[5], "Holmes reads the ring and sets a trap.");
    settle();
    // Set by hand, as no real pointer is over the row. The row is looked up again after settling,
    // not kept from before the edits.
    book.row(5).setHovering(true);
    settle();
    return book;
}

}  // namespace

QWidget& chapterSidebar(Backstage& stage) { return moonfall(stage).sidebar; }

QWidget& chapterDetails(Backstage& stage) { return withNotes(stage).row(5); }

QWidget& chapterSidebarNotes(Backstage& stage) { return withNotes(stage).sidebar; }

QWidget& chapterActPicker(Backstage& stage) {
    Moonfall book = moonfall(stage);
    book.row(2).actBadge()->click();
    // Asked for after the click, which is what opens it. The scene returns the popover itself, so
    // it must be visible first.
    QWidget* popover = book.row(2).actPopover();
    if (!popover) throw SceneError("the act badge opened no picker");
    waitFor([popover] { return popover->isVisible(); }, "the act picker to show");
    settle();
    return *popover;
}
