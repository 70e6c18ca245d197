// Dialogs, book forms and the book and chapter operations: each asks the core
// through the library object and then reloads what the screens show.

#include "BackgroundWork.h"
#include "library/LibraryModel.h"

namespace {

// Joins several lambdas into one visitor; std::visit then picks the overload that fits the
// dialog's type, with the generic lambda as the fallback.
template <class... Ts>
struct Cases : Ts... {
    using Ts::operator()...;
};
// Lets Cases{...} work out its base types from the lambdas passed in.
template <class... Ts>
Cases(Ts...) -> Cases<Ts...>;

}  // namespace

// A rename starts from the current title. Other dialogs start empty, so for DeleteBook the writer
// has to type the title that confirmDialog compares. The draft is set before the dialog, so it is
// ready when the dialog is announced.
void LibraryModel::presentDialog(const Dialog& dialog) {
    setDraftTitle(std::visit(Cases{
                                 [](const RenameBook& d) { return d.book.title; },
                                 [](const RenameChapter& d) { return d.chapter.title; },
                                 [](const auto&) { return std::string(); },
                             },
                             dialog));
    setDialog(dialog);
}

// Takes the dialog by value because clearing the stored dialog would otherwise destroy the one
// being handled if the caller passed that very object.
void LibraryModel::confirmDialog(Dialog dialog) {
    // The dialog closes whatever the core then says.
    setDialog(std::nullopt);
    std::visit(Cases{
                   [&](const RenameBook& d) { renameBook(d.book, draftTitle_); },
                   [&](const DeleteBook& d) {
                       // The dialog's copy may be stale: confirm against the listed title.
                       for (const auto& book : books_) {
                           // If the book is no longer listed, the loop ends without deleting
                           // anything.
                           if (book.id != d.book.id) continue;
                           // The loop is left right after this call, since deleteBook reloads the
                           // lists and books_ may change under the iteration.
                           if (quenbar::bindings::classifyTextValue(draftTitle_, book.title)) deleteBook(book);
                           return;
                       }
                   },
                   [&](const RenameChapter& d) { renameChapter(d.chapter, draftTitle_); },
                   [&](const DeleteChapter& d) { deleteChapter(d.chapter); },
               },
               dialog);
}

// The open chapter must be saved before the selection moves, or nothing is created. The lists are
// reloaded before selectBook so that the new book is already known to them.
void LibraryModel::createBook(const std::string& title, const std::string& manuscriptLanguage) {
    if (!library_) return;
    if (!leaveChapterOrAlert()) return;
    withLibrary([&](Library& library) {
        const auto book = library.booksCreate(quenbar::NewBook{title, manuscriptLanguage});
        reloadBody(library);
        selectBook(book.id);
    });
}

// An empty result means either no open library or a failed read; only the failure raises an alert.
std::optional<quenbar::BookSettingsForm> LibraryModel::bookSettings(const std::string& bookId) {
    if (!library_) return std::nullopt;
    try {
        return library_->bookSettings(bookId);
    } catch (const std::exception& error) {
        setAlert(errorMessage(error));
        return std::nullopt;
    }
}

// Returns false before touching the settings when there is no library or the open chapter could
// not be saved.
bool LibraryModel::saveBookSettings(const std::string& bookId, const quenbar::BookSettings& settings) {
    if (!library_) return false;
    if (!leaveChapterOrAlert()) return false;
    // The local handle keeps the library alive until both steps are done, even if library_ is
    // replaced meanwhile.
    const auto library = library_;
    return runAlerting([&] {
        library->booksUpdate(bookId, settings);
        reloadBody(*library);
    });
}

void LibraryModel::renameBook(const quenbar::ProjectSummary& book, const std::string& title) {
    withLibrary([&](Library& library) {
        library.libraryRenameProject(book.id, title);
        reloadBody(library);
    });
}

void LibraryModel::deleteBook(const quenbar::ProjectSummary& book) {
    if (!library_) return;
    // Read before the reload, because the book parameter may refer to an entry of books_, as it
    // does when called from confirmDialog.
    const bool wasSelected = book.id == selectedBookID_;
    // Its text goes with the book: no save may be left waiting or retrying, and
    // nothing must hold the selection on a book that is gone.
    if (wasSelected) closeChapter();
    withLibrary([&](Library& library) {
        library.libraryDeleteProject(book.id);
        reloadBody(library);
        if (wasSelected) selectBook(std::nullopt);
    });
}

void LibraryModel::addChapter() {
    if (!library_ || !selectedBookID_) return;
    if (!leaveChapterOrAlert()) return;
    // Copied, so the steps below work on this book even if the selection changes during a reload.
    const std::string bookId = *selectedBookID_;
    withLibrary([&](Library& library) {
        const auto chapter = library.libraryAddChapter(bookId, "", std::nullopt);
        // The chapter list is refreshed before selectChapter, so the new chapter is in it.
        chapterList_.reload();
        reloadBody(library);
        selectChapter(chapter.id);
    });
}

void LibraryModel::renameChapter(const quenbar::ChapterSummary& chapter, const std::string& title) {
    withLibrary([&](Library& library) {
        library.libraryRenameChapter(chapter.id, title);
        chapterList_.reload();
    });
}

// The core deletes first; if that fails, the model's open chapter, list and selection stay as they
// are.
void LibraryModel::deleteChapter(const quenbar::ChapterSummary& chapter) {
    if (!library_) return;
    const auto library = library_;
    if (!runAlerting([&] { library->libraryDeleteChapter(chapter.id); })) return;
    chapterList_.forgetChapter(chapter.id);
    // Closing cancels the scheduler, so no pending save is aimed at the deleted chapter. Open and
    // selected are tested separately because they are separate fields.
    if (chapter.id == openChapterID_) closeChapter();
    chapterList_.reload();
    reloadBooks();
    if (chapter.id != selectedChapterID_) return;
    const auto& rest = chapterList_.chapters();
    // Moves to the first remaining chapter, not the neighbour: deleting C from A, B, C selects A.
    // An empty list clears the selection.
    selectChapter(rest.empty() ? std::nullopt : std::optional<std::string>(rest.front().id));
}

void LibraryModel::dismissContinueCard() {
    withLibrary([this](Library& library) {
        library.booksDismissContinue();
        reloadHome();
    });
}

quenbar::BookViewState LibraryModel::bookViewState(const std::string& bookId) {
    // This is the answer when the library call does not deliver one.
    quenbar::BookViewState state{std::nullopt, false};
    withLibrary([&](Library& library) { state = library.libraryBookState(bookId); });
    return state;
}

quenbar::Stage LibraryModel::bookStage(const std::string& bookId) {
    // Draft is the fallback when the stage cannot be read.
    quenbar::Stage stage = quenbar::Stage::draft;
    withLibrary([&](Library& library) { stage = library.libraryProjectStage(bookId); });
    return stage;
}

void LibraryModel::openSampleBook(bool showContinuity) {
    // One sample book or import at a time.
    if (!library_ || importing_) return;
    if (!leaveChapterOrAlert()) return;
    // Set before the worker starts, so a second call is turned away; the callback clears it on
    // success and failure alike.
    setImporting(true);
    using Result = std::variant<quenbar::SampleOutcome, std::string>;
    quenbar::background::run(this, [library = library_]() -> Result {
        try {
            return library->sampleBook();
        } catch (const std::exception& error) {
            return errorMessage(error);
        }
    }, [this, showContinuity](const Result& result) {
        if (const auto* message = std::get_if<std::string>(&result)) {
            setAlert(*message);
        } else {
            const std::string book = std::get<quenbar::SampleOutcome>(result).book.id;
            reloadBooks();
            selectBook(book);
            // The screen is opened only if the selection really ended on the sample book.
            if (showContinuity && selectedBookID_ == book) showScreen("analysis:ai-continuity");
        }
        setImporting(false);
    });
}
