// The chapter edited last, folding, and what a reopened book comes back with.

#include "selfcheck/SmokeChapterScenario.h"

namespace smoke {

namespace {

// Only a strictly later time replaces the candidate, so of chapters with equal times the first in
// list order wins. A book with no chapters gives an empty id.
std::string lastEdited(const std::vector<quenbar::ChapterSummary>& chapters) {
    const quenbar::ChapterSummary* latest = nullptr;
    for (const auto& chapter : chapters)
        if (!latest || chapter.updatedAtMs > latest->updatedAtMs) latest = &chapter;
    return latest ? latest->id : std::string();
}

}  // namespace

// Needs the book and the four chapter ids that earlier checks stored in the scenario.
void checkReopenedBook(ChapterScenario& s) {
    LibraryModel& model = *s.model;
    ChapterListModel& list = s.list;
    const std::string &c2 = s.c2, &c3 = s.c3, &c4 = s.c4, &c1 = s.c1;
    model.selectChapter(c3);
    pumpRunLoop(0.02);
    // Written through the second handle while c3 stays selected, so the chapter edited last and
    // the chapter selected last differ. Without this, reopening at c3 could not be told from
    // reopening at the newest edit.
    s.disk->librarySaveDocument(c4, quenbar::bindings::documentFromHtml("<p>Written somewhere else.</p>"));
    require(lastEdited(s.disk->libraryChapterRows(s.book)) == c4, "the chapter edited last");
    list.toggleFolded();
    expect(list.folded(), true, "the list after folding it");

    {
        const auto b = s.restart();
        expect(b->selectedBookID(), std::optional(s.book), "the book open when the app last quit");
        expect(b->chapterList().folded(), true, "the list a book comes back with, after it was folded");
        expect(b->selectedChapterID(), std::optional(c3), "the chapter a book comes back with");
        expect(b->openChapterID(), std::optional(c3), "the chapter a book comes back open");
        expect(b->document(), s.disk->libraryChapterDocument(c3), "the text a book comes back with");
        // The first model's list was loaded before c4 was written behind it, so it is read again
        // before the two lists are compared.
        list.reload();
        expect(b->chapterList().list(), list.list(), "the list a book comes back with");
        if (b->alert()) throw SmokeFailure("an error while reopening the book: " + *b->alert());
    }
    // Unfolding and restarting once more shows that both values survive, not just one that happens
    // to match a default.
    list.toggleFolded();
    {
        const auto c = s.restart();
        expect(c->chapterList().folded(), false, "the list a book comes back with, after it was unfolded");
    }
    // The first model isn't told of this deletion. The next model has to settle on c2, the first
    // of the remaining c2, c4, c1, rather than on c4, which was written to above.
    s.disk->libraryDeleteChapter(c3);
    const auto e = s.restart();
    expect(s.bookChapters(), {c2, c4, c1}, "the book without its remembered chapter");
    expect(e->selectedChapterID(), std::optional(c2), "the chapter a book comes back with when it was deleted");
    expect(e->openChapterID(), std::optional(c2), "the chapter a book comes back open when it was deleted");
    if (e->alert()) throw SmokeFailure("an error while reopening the book without its chapter: " + *e->alert());
}

}  // namespace smoke
