// Saving while the disk is full: the writer stays with the text, is told once,
// and the saves go through once there is room again.

#include "selfcheck/SmokeBook.h"
#include "selfcheck/SmokePhases.h"

using quenbar::Stage;
using SaveState = LibraryModel::SaveState;

namespace smoke {

// Each part types a new text, arms a number of failing saves and checks both the model and the
// stored chapter, first while saving fails and then once it works. The parts build on each other:
// the text one of them saves is the old content the next compares with.
void checkSavingWhileFailing(const std::string& path) {
    auto failures = std::make_shared<SmokeFailures>();
    SmokeBook book(path, failingSave(failures), defaultOpen());
    LibraryModel& model = *book.model;
    // Read from the first chapter but also compared with the second one below, so both have to
    // start out with equal content.
    const quenbar::Document empty = book.onDisk(book.c1);
    const auto waitFor = [&](SaveState state, const char* what) {
        waitUntil(what, 5, [&] { return model.saveState() == state; });
    };

    model.selectChapter(book.c1);
    const auto f1 = typeIntoOpenChapter(model, "<p>Typed while the disk was full.</p>");
    // The second selectChapter has to save straight away, so the first attempt to leave must use
    // up both failures.
    failures->setLeft(2);
    model.selectChapter(book.c2);
    expect(model.selectedChapterID(), std::optional(book.c1), "the chapter after leaving it failed to save");
    require(model.alert().has_value(), "the writer is told the chapter couldn't be saved");
    expect(book.onDisk(book.c1), empty, "the chapter on disk while saving fails");
    // Cleared so that an alert seen later belongs to a later failure.
    model.setAlert(std::nullopt);
    model.selectChapter(book.c2);
    expect(model.selectedChapterID(), std::optional(book.c2), "the chapter after a save that worked");
    expect(book.onDisk(book.c1), f1, "the edit, saved when the save worked again");

    const auto f2 = typeIntoOpenChapter(model, "<p>Typed, the autosave failed, then Save.</p>");
    failures->setLeft(2);
    waitFor(SaveState::failed, "the autosave to fail");
    const auto alert = model.alert();
    if (!alert || alert->find("The disk is full") == std::string::npos)
        throw SmokeFailure("the writer is told why the save failed: " + alert.value_or("nothing"));
    // With the first alert gone, one that shows up after the next failed autosave can only be a
    // new one.
    model.setAlert(std::nullopt);
    waitUntil("the autosave to try again", 5, [&] { return failures->remaining() == 0; });
    // Gives the model a moment to react to the second failure before its state and alert are read.
    // The pause has to stay short: no failures are left, so a further retry would save the text
    // and the state would no longer be failed.
    pumpRunLoop(0.1);
    expect(model.saveState(), SaveState::failed, "the save state while the saves keep failing");
    if (model.alert()) throw SmokeFailure("a second alert for a save that was already failing: " + *model.alert());
    expect(book.onDisk(book.c2), empty, "the chapter on disk while the autosave fails");
    // As with leaving a chapter, the first Save must use up both failures for the second one to
    // return true.
    failures->setLeft(2);
    expect(model.flushPendingSave(), false, "Save while the saves keep failing");
    expect(book.onDisk(book.c2), empty, "the chapter on disk after a Save that failed");
    expect(model.flushPendingSave(), true, "Save once the disk has room");
    expect(book.onDisk(book.c2), f2, "the chapter after a Save that worked");
    waitFor(SaveState::saved, "the header to say saved");

    const auto f3 = typeIntoOpenChapter(model, "<p>Typed, the autosave failed, then quit.</p>");
    // The autosave takes the single failure, so the save made on quitting is the first that can
    // succeed. It has to happen even though the state already says failed.
    failures->setLeft(1);
    waitFor(SaveState::failed, "the autosave to fail");
    model.applicationWillTerminate();
    expect(book.onDisk(book.c2), f3, "the chapter after quitting, with a save that had failed");

    // Revise has the matrix screen, which Draft's layout lacks, so there is somewhere to go from
    // the editor.
    model.selectStage(Stage::revise);
    const auto f4 = typeIntoOpenChapter(model, "<p>Typed, then another screen while the disk was full.</p>");
    failures->setLeft(2);
    // Leaving the editor has to save first. When that fails the screen stays put and the model
    // keeps the draft, so the same call can be repeated below.
    model.selectScreen("outline:matrix");
    expect(model.screenId(), std::string("write:"), "the editor stays on screen while its save fails");
    expect(model.document(), f4, "the draft retained after a failed save");
    expect(book.onDisk(book.c2), f3, "the chapter on disk while the save fails after switching screen");
    model.selectScreen("outline:matrix");
    expect(model.screenId(), std::string("outline:matrix"), "navigation succeeds after freeing space");
    expect(book.onDisk(book.c2), f4, "the chapter after the retry");
}

}  // namespace smoke
