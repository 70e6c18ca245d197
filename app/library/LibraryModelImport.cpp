// The import sheet's request and the book made of a reviewed import draft.

#include <utility>

#include "BackgroundWork.h"
#include "library/LibraryModel.h"

void LibraryModel::setShowImporter(bool value) { store(showImporter_, value, &LibraryModel::showImporterChanged); }

void LibraryModel::setOpenGuardianAfterImport(bool value) {
    store(openGuardianAfterImport_, value, &LibraryModel::openGuardianAfterImportChanged);
}

void LibraryModel::setImportedForRevision(std::optional<std::string> value) {
    store(importedForRevision_, std::move(value), &LibraryModel::importedForRevisionChanged);
}

// The revision check has to come before importedForRevision_ is cleared, since it reads that
// value.
void LibraryModel::importerClosed() {
    setFirstImportAnswers(std::nullopt);
    setOpenGuardianAfterImport(false);
    // The plan comes up only if the imported book is still selected; the first test keeps two
    // empty optionals from counting as a match.
    if (importedForRevision_ && importedForRevision_ == selectedBookID_) setRevisionPlanBook(importedForRevision_);
    setImportedForRevision(std::nullopt);
}

// Calls done(false) when the import is refused or fails, and done(true) once the book is made,
// even if applying the first-run answers raised an alert.
void LibraryModel::finishImport(std::shared_ptr<quenbar::bindings::ImportDraft> draft, std::string title,
                                std::string language, std::function<void(bool)> done) {
    // One sample book or import at a time.
    if (!library_ || importing_ || !draft || !leaveChapterOrAlert()) {
        done(false);
        return;
    }
    setImporting(true);
    using Result = std::variant<quenbar::ImportResult, std::string>;
    // Both functions hold the library open at the start, so the answers go to the one that
    // received the book even if library_ has changed since. A failure travels as the variant's
    // string.
    quenbar::background::run(
        this,
        [library = library_, draft, book = quenbar::NewBook{std::move(title), std::move(language)}]() -> Result {
            try {
                return library->importCreateBook(*draft, book);
            } catch (const std::exception& error) {
                return errorMessage(error);
            }
        },
        [this, library = library_, done = std::move(done)](const Result& result) {
            if (const auto* message = std::get_if<std::string>(&result)) {
                setAlert(*message);
                // Cleared before done runs, so the callback may start another import without being
                // turned away.
                setImporting(false);
                done(false);
                return;
            }
            const std::string book = std::get<quenbar::ImportResult>(result).project.id;
            // The book exists from here on: a failure below is shown, and the book
            // still opens, so pressing Import again cannot make a second copy.
            if (auto answers = std::exchange(firstImportAnswers_, std::nullopt))
                runAlerting([&] { library->firstRunApply(book, *answers); });
            // The list is read again before selecting, so it can already include the new book.
            reloadBooks();
            selectBook(book);
            // Selecting can leave another book open, and the follow-up belongs only to the new
            // one.
            if (selectedBookID_ == book) {
                if (openGuardianAfterImport_) {
                    showScreen("analysis:ai-continuity");
                } else {
                    // Kept until importerClosed, which turns it into the revision plan's book.
                    setImportedForRevision(book);
                }
            }
            setImporting(false);
            done(true);
        });
}
