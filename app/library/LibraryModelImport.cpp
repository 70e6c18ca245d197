// The import sheet's request and the book made of a reviewed import draft.

#include <utility>

#include "BackgroundWork.h"
#include "library/LibraryModel.h"

void LibraryModel::setShowImporter(bool value) { store(showImporter_, value, &LibraryModel::showImporterChanged); }

void LibraryModel::finishImport(std::shared_ptr<quenbar::bindings::ImportDraft> draft, std::string title,
                                std::string language, std::function<void(bool)> done) {
    // One sample book or import at a time.
    if (!library_ || importing_ || !draft || !leaveChapterOrAlert()) {
        done(false);
        return;
    }
    setImporting(true);
    using Result = std::variant<quenbar::ImportResult, std::string>;
    // The first run's answers go with this import only.
    auto answers = std::exchange(firstImportAnswers_, std::nullopt);
    quenbar::background::run(
        this,
        [library = library_, draft, answers = std::move(answers),
         book = quenbar::NewBook{std::move(title), std::move(language)}]() -> Result {
            try {
                quenbar::ImportResult result = library->importCreateBook(*draft, book);
                if (answers) library->firstRunApply(result.project.id, *answers);
                return result;
            } catch (const std::exception& error) {
                return errorMessage(error);
            }
        },
        [this, done = std::move(done)](const Result& result) {
            setImporting(false);
            if (const auto* message = std::get_if<std::string>(&result)) {
                setAlert(*message);
                done(false);
                return;
            }
            reloadBooks();
            selectBook(std::get<quenbar::ImportResult>(result).project.id);
            done(true);
        });
}
