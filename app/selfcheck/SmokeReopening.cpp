// Chapters that fail to open, and edits from an opening that is no longer current.

#include "selfcheck/SmokeBook.h"
#include "selfcheck/SmokePhases.h"

namespace smoke {

namespace {

const std::string r0 = "<p>Typed into an empty editor.</p>";
const std::string r1 = "<p>The real chapter.</p>";
const std::string r2 = "<p>The real chapter. And more.</p>";
const std::string r3 = "<p>The real chapter. And more. And again.</p>";
const std::string r4 = "<p>What the first opening's editor held.</p>";

}  // namespace

// Makes the first opening of a stored chapter fail, then sends edits carrying different ids and
// compares the stored chapter after each flush. Just the edits that carry the id of the current
// opening are expected to reach the disk.
void checkReopening(const std::string& path) {
    auto failures = std::make_shared<SmokeFailures>();
    SmokeBook book(path, defaultSave(), failingOpen(failures));
    LibraryModel& model = *book.model;
    const std::string& c1 = book.c1;
    book.saveBehind(c1, r1);
    const auto html = [](const std::string& text) { return quenbar::bindings::documentFromHtml(text); };
    // The id is a parameter so that one helper can pose as the editor of a current, past or failed
    // opening.
    const auto edit = [&](const std::string& id, const std::string& text) {
        model.noteTyping(editWith(id, html(text)));
    };

    // One failure is armed: the first selectChapter uses it up, and the second click on the same
    // row goes through.
    failures->setLeft(1);
    model.selectChapter(c1);
    expect(model.selectedChapterID(), std::optional(c1), "the chapter selected");
    expect(model.openChapterID(), std::nullopt, "the chapter open after it failed to open");
    expect(model.openToken(), std::nullopt, "the editor's id after the chapter failed to open");
    // No opening exists, so there is no token to quote and the edit carries the chapter's own id
    // instead.
    edit(c1, r0);
    model.flushPendingSave();
    expect(book.onDisk(c1), html(r1), "the chapter after an edit while it wasn't open");

    // Drops whatever alert the failed opening left, so that the check at the end sees just errors
    // raised from here on.
    model.setAlert(std::nullopt);
    model.selectChapter(c1);
    expect(model.openChapterID(), std::optional(c1), "the chapter open after clicking it again");
    // Has to hold before the token is dereferenced below.
    require(model.openToken().has_value(), "the chapter didn't open the second time");
    const std::string k1 = *model.openToken();
    expect(model.document(), html(r1), "the document the editor shows after opening again");
    edit(c1, r0);
    model.flushPendingSave();
    expect(book.onDisk(c1), html(r1), "the chapter after an edit carrying an old id");
    edit(k1, r2);
    model.flushPendingSave();
    expect(book.onDisk(c1), html(r2), "the chapter after typing in the reopened editor");
    // Left unflushed on purpose of the next step: clicking the open chapter's row must keep k1, or
    // this pending edit would belong to an outdated opening and r3 would be lost.
    edit(k1, r3);
    model.selectChapter(c1);
    expect(model.openToken(), std::optional(k1), "the editor's id after clicking the open chapter's row");
    model.flushPendingSave();
    expect(book.onDisk(c1), html(r3), "the edit typed before the open chapter's row was clicked");

    // Going to another chapter and back starts a new opening, so k1 is stale from here on although
    // the chapter is the same.
    model.selectChapter(book.c2);
    model.selectChapter(c1);
    require(model.openToken() && *model.openToken() != k1, "the chapter opened again under the id of the first time");
    expect(model.document(), html(r3), "the document the editor shows after leaving the chapter and coming back");
    edit(k1, r4);
    model.flushPendingSave();
    expect(book.onDisk(c1), html(r3), "the chapter after an edit from an earlier opening of it");
    if (model.alert()) throw SmokeFailure("no error while opening and saving: " + *model.alert());
}

}  // namespace smoke
