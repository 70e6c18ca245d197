// Deleting the chapter that is being saved, and adding a chapter while saves fail.

#include <QSemaphore>
#include <QThread>
#include <QtConcurrent/QtConcurrentRun>

#include "selfcheck/SmokeChapterScenario.h"

namespace smoke {

namespace {

// Counts through the separate handle, so the checks see what is stored and not what the model's
// own list claims.
size_t chaptersOnDisk(quenbar::bindings::BookLibrary& disk, const LibraryModel& model) {
    return disk.libraryChapterRows(model.selectedBookID().value_or(std::string())).size();
}

// Holds a save at a semaphore while its chapter is deleted. The gate is shared because the save
// hook and the pool task both keep a reference that may outlast this function's locals.
void checkDeletingWhileSaving(const std::string& path, quenbar::bindings::BookLibrary& disk) {
    auto gate = std::make_shared<QSemaphore>(0);
    MemoryDefaults defaults;
    LibraryModel model(path, defaults, std::nullopt,
                       [gate](LibraryModel::Library& library, const std::string& id, const quenbar::Document& document) {
                           // The wait ends after three seconds even without a permit, so a save
                           // that nobody releases slows the check down but can't hang it.
                           gate->tryAcquire(1, 3000);
                           return library.librarySaveDocument(id, document);
                       },
                       defaultOpen());
    model.createBook("Untitled book", "und");
    model.addChapter();
    require(model.selectedBookID() && model.openChapterID(), "New book didn't open a chapter");
    const std::string open = *model.openChapterID();
    typeIntoOpenChapter(model, "<p>Typed, then the chapter was deleted.</p>");
    // Gives the save of the typed text time to start and reach the gate before the deletion.
    pumpRunLoop(1.1);
    (void)QtConcurrent::run([gate] {
        // The permit comes from a pool thread some 200 ms later, so this thread can already be
        // inside deleteChapter while the save is still held.
        QThread::msleep(200);
        gate->release();
    });
    std::optional<quenbar::ChapterSummary> summary;
    for (const auto& chapter : model.chapterList().chapters())
        if (chapter.id == open) summary = chapter;
    require(summary.has_value(), "no summary for the open chapter");
    model.deleteChapter(*summary);
    // The new book came with one chapter and addChapter made it two, so one must be left. The
    // count is taken at once, before the run loop gets another turn.
    expect(chaptersOnDisk(disk, model), size_t(1), "the chapters after deleting the chapter being saved");
    // Lets late results of the save arrive, so that an alert raised by one would be seen here.
    pumpRunLoop(0.2);
    expect(model.alert(), std::nullopt, "an alert for a save whose chapter was deleted");
    expect(model.saveState(), LibraryModel::SaveState::saved, "the save state after deleting the chapter being saved");
    require(model.openChapterID() && *model.openChapterID() != open,
            "the chapter that opened after the chapter being saved was deleted");
}

// Adding a chapter means leaving the open one, which has unsaved text. If that text can't be
// saved, nothing may be added and the writer must stay where the text is.
void checkAddingWhileFailing(const std::string& path, quenbar::bindings::BookLibrary& disk) {
    auto failures = std::make_shared<SmokeFailures>();
    MemoryDefaults defaults;
    LibraryModel model(path, defaults, std::nullopt, failingSave(failures), defaultOpen());
    model.createBook("Untitled book", "und");
    require(model.selectedBookID() && model.openChapterID(), "New book didn't open a chapter");
    const std::string q = *model.openChapterID();
    const quenbar::Document typed = typeIntoOpenChapter(model, "<p>Typed while the disk was full.</p>");
    // The second addChapter below is expected to succeed, so the failures set here have to be used
    // up before it.
    failures->setLeft(2);
    model.addChapter();
    expect(chaptersOnDisk(disk, model), size_t(1), "the chapters after adding while a save fails");
    require(model.alert().has_value(), "the writer is told the chapter couldn't be left");
    expect(model.openChapterID(), std::optional(q), "the chapter open after adding while a save fails");
    // Stays zero when there is no list, so a missing list fails the comparison with one as well.
    size_t rows = 0;
    if (const auto& list = model.chapterList().list())
        for (const auto& group : list->groups) rows += group.chapters.size();
    expect(rows, size_t(1), "the list after adding while a save fails");
    model.setAlert(std::nullopt);
    // Nothing is typed again before this call, so the text found on disk afterwards must have been
    // kept by the model through the failed attempt.
    model.addChapter();
    expect(chaptersOnDisk(disk, model), size_t(2), "the chapters after adding once the save works");
    expect(disk.libraryChapterDocument(q), typed, "the text typed while the save failed, once it worked");
    require(model.openChapterID() && *model.openChapterID() != q, "the new chapter opened once the save works");
}

}  // namespace

// Both checks can use one library file because each makes its own book and counts only the
// chapters of that book.
void checkSavesAroundChapters(const std::string& path) {
    quenbar::bindings::BookLibrary disk(path);
    checkDeletingWhileSaving(path, disk);
    checkAddingWhileFailing(path, disk);
}

}  // namespace smoke
