// Typing, then leaving the chapter, the stage, the screen or the app at once.

#include "selfcheck/SmokeBook.h"
#include "selfcheck/SmokePhases.h"

using quenbar::Stage;
using SaveState = LibraryModel::SaveState;

namespace smoke {

// Every part types and then leaves at once, without running the event loop in between. Text found
// on disk must therefore have been saved by the act of leaving, not by a delayed save that
// happened to fire.
void checkEditing(const std::string& path) {
    SmokeBook book(path, defaultSave(), defaultOpen());
    LibraryModel& model = *book.model;
    expect(book.disk->libraryChapterRows(*model.selectedBookID()).size(), size_t(2), "the chapters of the new book");

    model.selectChapter(book.c1);
    const auto t1 = typeIntoOpenChapter(model, "<p>Typed, then <em>straight</em> to another chapter.</p>");
    expect(model.saveState(), SaveState::unsaved, "the save state while typing");
    // Typed, then, straight, to, another, chapter: six words, with the emphasis markup adding
    // none.
    expect(model.wordCount(), uint64_t(6), "the word count while typing");
    model.selectChapter(book.c2);
    expect(book.onDisk(book.c1), t1, "the chapter left for another at once");
    model.selectChapter(book.c1);
    expect(model.document(), t1, "the chapter opened again");

    model.selectChapter(book.c2);
    const auto t2 = typeIntoOpenChapter(model, "<p>Typed, then another stage.</p>");
    model.selectStage(Stage::plan);
    expect(book.onDisk(book.c2), t2, "the chapter after switching stage at once");
    // Revise opens on the writing screen with c2 still the open chapter, so typing can go on
    // without selecting it again.
    model.selectStage(Stage::revise);
    expect(model.screenId(), std::string("write:"), "the screen Revise opens on");
    const auto t3 = typeIntoOpenChapter(model, "<p>Typed, then another screen.</p>");
    model.selectScreen("outline:matrix");
    expect(book.onDisk(book.c2), t3, "the chapter after switching screen at once");
    expect(model.document(), t3, "the document the editor shows when it comes back");

    // Goes back from the outline to a stage where the chapter can be typed into.
    model.selectStage(Stage::draft);
    const auto t4 = typeIntoOpenChapter(model, "<p>Typed, then quit.</p>");
    model.applicationWillTerminate();
    expect(book.onDisk(book.c2), t4, "the chapter after quitting at once");
    // Closes the book before the alert is read, so an error from closing it is reported too.
    model.selectBook(std::nullopt);
    if (model.alert()) throw SmokeFailure("no error while saving: " + *model.alert());
}

}  // namespace smoke
