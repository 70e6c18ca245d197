// Deleting chapters: the open one, another one, a book's only one, and the
// words of the chapter list.

#include "selfcheck/SmokeChapterScenario.h"
#include "library_screens/BookDialogTexts.h"

using quenbar::Document;
using Ids = std::vector<std::string>;

namespace smoke {

namespace {

// Returns a copy, so the summary stays usable after a deletion has changed the list it came from.
quenbar::ChapterSummary summaryIn(const ChapterListModel& list, const std::string& id) {
    for (const auto& chapter : list.chapters())
        if (chapter.id == id) return chapter;
    throw SmokeFailure("the list has no row for chapter " + id);
}

}  // namespace

// The texts are gathered in the same order as the expected words below, so a new text must be
// added at the same place in both.
void checkListWords() {
    const ChapterListTexts& texts = ChapterListTexts::shared();
    std::vector<std::string> words;
    for (const QString* text : {&texts.chapters, &texts.addChapter, &texts.changeAct, &texts.moveToAct, &texts.actNumber,
                                &texts.go, &texts.chapterNotes, &texts.notesPlaceholder, &texts.summary,
                                &texts.summaryPlaceholder, &texts.targetPlaceholder, &texts.doubleClickToRename,
                                &texts.book, &texts.hideChapters, &texts.showChapters})
        words.push_back(text->toStdString());
    expect(words,
           {"Chapters", "Add chapter", "Change act", "Move to act", "Act #", "Go", "Chapter notes",
            "Private chapter notes\u2026", "Summary", "A short summary of this chapter\u2026", "e.g. 2000",
            "Double-click to rename", "Book", "Hide chapters", "Show chapters"},
           "the words of the chapter list");
}

// Works in a new book of three chapters and deletes down to the last one, which must be refused.
// Throughout, text typed but not yet saved must end up in its own chapter or go with it, never in
// another.
void checkDeleting(ChapterScenario& s) {
    LibraryModel& model = *s.model;
    ChapterListModel& list = s.list;
    model.createBook("Untitled book", "und");
    require(model.selectedBookID().has_value(), "New book didn't open a book");
    const std::string k2 = *model.selectedBookID();
    model.addChapter();
    model.addChapter();
    const Ids chapters = s.onDisk(k2);
    require(chapters.size() >= 3, "the book on disk has fewer chapters than were made");
    const std::string b1 = chapters[0], b2 = chapters[1], b3 = chapters[2];
    const auto docOnDisk = [&](const std::string& id) { return s.disk->libraryChapterDocument(id); };

    expect(model.openChapterID(), std::optional(b3), "the chapter open after adding two");
    // Position 3 lies past the last of three rows, so b1 goes to the end; moving row 2 to 0 then
    // restores the order.
    list.moveInAct(1, {0}, 3);
    expect(s.onDisk(k2), {b2, b3, b1}, "the book after dragging b1 to the end");
    list.moveInAct(1, {2}, 0);
    expect(s.onDisk(k2), {b1, b2, b3}, "the book after dragging b1 back");

    // The token is kept to show later that the editor still holds the same opened chapter and
    // wasn't loaded afresh.
    const auto t1 = model.openToken();
    const Document stillTyped = typeIntoOpenChapter(model, "<p>Still being typed.</p>");
    // b1 gets unsaved notes while b3 stays open with unsaved text, so the deletion meets both
    // kinds of waiting change.
    list.showNotes(b1);
    list.edit(ChapterListModel::Field::notes, b1, "Notes on a chapter that is going.");
    // This deletion goes through the question and its confirmation; the later ones call
    // deleteChapter directly.
    model.presentDialog(LibraryModel::DeleteChapter{summaryIn(list, b1)});
    require(model.dialog().has_value(), "Delete didn't ask");
    expect(bookDialogTitle(model.dialog()).toStdString(),
           std::string("Delete \"Chapter 1\"? This permanently removes its text."), "the question before deleting a chapter");
    expect(bookDialogButtonLabel(*model.dialog()).toStdString(), std::string("Delete"),
           "the button that deletes a chapter");
    model.confirmDialog(*model.dialog());
    expect(s.onDisk(k2), {b2, b3}, "the book after deleting b1");
    expect(s.rowIds(), {b2, b3}, "the list after deleting b1");
    expect(list.notesOpen(), std::nullopt, "the notes open after their chapter was deleted");
    require(!list.details(), "the details of a chapter that was deleted");
    // The notes waiting for b1 have no chapter left to go to, so the flush must succeed without
    // trying to save them.
    expect(list.flushPending(), true, "saving notes typed in a chapter that was deleted");
    expect(model.openChapterID(), std::optional(b3), "the chapter open after another chapter was deleted");
    // An unchanged token means the typing in b3 wasn't interrupted, and the next lines show that
    // its text still reaches the disk.
    expect(model.openToken(), t1, "the editor after another chapter was deleted");
    expect(model.flushPendingSave(), true, "saving after another chapter was deleted");
    expect(docOnDisk(b3), stillTyped, "what was typed in the open chapter, after another was deleted");

    // b2's text is remembered before b3 is deleted with unsaved typing, to prove that this typing
    // isn't written into the chapter that opens next.
    const Document x = docOnDisk(b2);
    typeIntoOpenChapter(model, "<p>Going with its chapter.</p>");
    model.deleteChapter(summaryIn(list, b3));
    expect(s.onDisk(k2), {b2}, "the book after deleting the open chapter");
    expect(model.selectedChapterID(), std::optional(b2), "the chapter selected after deleting the open chapter");
    expect(model.openChapterID(), std::optional(b2), "the chapter open after deleting the open chapter");
    expect(docOnDisk(b2), x, "the chapter that opened, unchanged");
    expect(model.document(), x, "the text the chapter that opened shows");
    // Gives a late save of the deleted chapter time to run and raise its alert before the alert
    // and the save state are checked.
    pumpRunLoop(0.1);
    if (model.alert()) throw SmokeFailure("an error after deleting the open chapter: " + *model.alert());
    expect(model.saveState(), LibraryModel::SaveState::saved, "the save state after deleting the open chapter");

    // The refusal must leave the editor as it was: same token, same open chapter, and the text
    // typed before it still saved.
    const auto t2 = model.openToken();
    const Document beforeRefusal = typeIntoOpenChapter(model, "<p>Typed before the refusal.</p>");
    model.deleteChapter(summaryIn(list, b2));
    expect(model.alert(), std::optional<std::string>("Can't delete the only chapter"),
           "the alert after deleting a book's only chapter");
    expect(s.rowIds(), {b2}, "the chapters after deleting a book's only chapter");
    expect(model.openChapterID(), std::optional(b2), "the chapter open after the refusal");
    expect(model.openToken(), t2, "the editor after the refusal");
    expect(model.flushPendingSave(), true, "saving after the refusal");
    expect(docOnDisk(b2), beforeRefusal, "what was typed before the refusal");
    // The refusal's alert is cleared here, so any alert found further down must come from the
    // typing and saving that follow.
    model.setAlert(std::nullopt);
    const Document afterRefusal = typeIntoOpenChapter(model, "<p>Typed after the refusal.</p>");
    expect(model.flushPendingSave(), true, "saving what was typed after the refusal");
    expect(docOnDisk(b2), afterRefusal, "what was typed after the refusal");
    // "Typed after the refusal." has four words. The row may catch up only after the save, so the
    // check waits instead of reading it at once.
    waitUntil("the list to show the words saved", 2,
              [&] { return !s.rows().empty() && s.rows().front().chapter.wordCount == 4; });
    expect(s.row(b2).words, std::string("4"), "the words in the row");
    // With one chapter in the book, its four words are also the book's total.
    expect(list.list() ? std::optional(list.list()->bookLabel) : std::nullopt,
           std::optional<std::string>("4 / 80,000 words"), "the book's words in the footer");
    expect(model.alert(), std::nullopt, "an alert after typing following the refusal");
    expect(list.list() ? std::optional(list.list()->canDelete) : std::nullopt, std::optional(false),
           "a book's only chapter can be deleted");
    expect(ChapterListTexts::shared().cantDeleteOnlyChapter.toStdString(), std::string("Can't delete the only chapter"),
           "the tooltip of the disabled trash button");
}

}  // namespace smoke
