/*
 * Moves the writer between books, chapters and stages, and keeps the book list and home record in
 * step with the library. Library calls made through withLibrary run under runAlerting, which turns
 * an exception into alert text instead of letting it reach the caller. Navigation follows one
 * order: leave the open chapter, and stop there if that is refused, then change the selection,
 * then read or store the library's side. selectBook ends by going through selectChapter, so the
 * book must already be selected by then.
 */
#include "library/LibraryModel.h"

#include <QSettings>

#include "text/ErrorText.h"

std::string LibraryModel::errorMessage(const std::exception& error) { return errorText(error); }

// Catches only std::exception; anything else thrown passes through. Success leaves an earlier
// alert standing.
bool LibraryModel::runAlerting(const std::function<void()>& body) {
    try {
        body();
        return true;
    } catch (const std::exception& error) {
        setAlert(errorMessage(error));
        return false;
    }
}

// Tells the caller neither that no library was open nor that the body threw. A caller that needs
// to know sets a flag as the body's last step, as selectStage does.
void LibraryModel::withLibrary(const std::function<void(Library&)>& body) {
    if (!library_) return;
    // The body may replace the handle; keep this one alive until it returns.
    const auto library = library_;
    runAlerting([&] { body(*library); });
}

void LibraryModel::selectBook(const std::optional<std::string>& bookId) {
    // Only a real id is skipped as a repeat; nullopt always runs through and clears the stored
    // openBookID.
    if (bookId && bookId == selectedBookID_) return;
    if (bookId && showsReadOnly(*bookId)) return;
    if (!leaveChapterOrAlert()) return;
    // Must come before setSelectedBookID, while selectedBookID_ still names the book being left.
    if (selectedBookID_ && !restoring_) runScheduledBackup();
    closeChapter();
    setSelectedBookID(bookId);
    if (bookId)
        defaults_.setValue("openBookID", QString::fromStdString(*bookId));
    else
        defaults_.remove("openBookID");

    quenbar::BookViewState state{std::nullopt, false};
    if (library_ && bookId) state = bookViewState(*bookId);
    chapterList_.setBook(bookId, state.chaptersFolded);
    std::optional<std::string> chapter = state.openChapterId;
    // Needs setBook to have filled the list already. With no stored chapter and a list of c1, c2
    // this picks c1; a book without chapters leaves nullopt, which clears the selection below.
    if (!chapter && !chapterList_.chapters().empty()) chapter = chapterList_.chapters().front().id;
    selectChapter(chapter);

    if (bookId) {
        reloadWritingSettings();
        setWorkspace(Workspace::writer);
        setLibrarySection(LibrarySection::library);
        applyStage(bookStage(*bookId));
    }
}

void LibraryModel::selectChapter(const std::optional<std::string>& chapterId) {
    // A reveal belongs to the chapter it was found in.
    if (chapterId != selectedChapterID_) setSearchReveal(std::nullopt);
    // Both ids must match. When openChapter threw, the chapter stays selected with nothing open,
    // so choosing it again gets past this line and retries.
    if (chapterId == openChapterID_ && chapterId == selectedChapterID_) return;
    if (!leaveChapterOrAlert()) return;
    closeChapter();
    setSelectedChapterID(chapterId);
    chapterList_.flushPending();
    chapterList_.revealChapter(chapterId);
    if (!library_) return;
    if (selectedBookID_) {
        const std::string bookId = *selectedBookID_;
        // A failure here raises the alert but does not stop the chapter from opening. A null
        // chapter is stored too.
        withLibrary([&](Library& library) { library.librarySetOpenChapter(bookId, chapterId); });
    }
    if (chapterId) {
        // openChapter takes the shared handle by reference, so it gets a local copy that a change
        // of library_ cannot swap or release midway.
        const auto library = library_;
        runAlerting([&] { openChapter(library, *chapterId); });
    }
}

void LibraryModel::selectStage(quenbar::Stage stage) {
    if (!library_ || !selectedBookID_) return;
    // No alert here: the editor shows the failed save.
    if (!flushPendingSave()) return;
    const std::string bookId = *selectedBookID_;
    bool stored = false;
    withLibrary([&](Library& library) {
        library.librarySetStage(bookId, stage);
        // Reached only when librarySetStage did not throw; otherwise the model stays on its old
        // stage, matching what is stored.
        stored = true;
    });
    if (!stored) return;
    if (stage != stage_) {
        applyStage(stage);
        return;
    }
    // The current stage again goes back to its first screen.
    const auto screens = layoutScreens(currentLayout());
    setScreenId(screens.empty() ? std::string() : screens.front().id);
}

// The hooks hold a QPointer, which turns null when the model is destroyed; they then report no
// selection, a failed save, or nothing. setLibrary does not call this itself.
void LibraryModel::attachChapterList() {
    const QPointer<LibraryModel> model(this);
    ChapterListModel::Hooks hooks;
    hooks.selectedChapterID = [model]() -> std::optional<std::string> {
        return model ? model->selectedChapterID_ : std::nullopt;
    };
    hooks.saveTyping = [model] { return model && model->flushPendingSave(); };
    hooks.report = [model](const std::string& text) {
        if (model) model->setAlert(text);
    };
    chapterList_.attach(library_, std::move(hooks));
}

void LibraryModel::reloadBooks() {
    withLibrary([this](Library& library) { reloadBody(library); });
}

// A filtered home holds only matching cards, so the full list needs its own call: if a query
// matches 2 of 10 books, home gets 2 cards and books_ all 10. Both reads finish before either
// field changes, so a throw leaves the old pair intact.
void LibraryModel::reloadBody(Library& library) {
    auto home = library.booksHome(query_);
    if (!query_.empty()) {
        setBooks(library.libraryProjects());
        setHome(std::move(home));
    } else {
        showHome(std::move(home));
    }
}

void LibraryModel::showHome(quenbar::LibraryHome home) {
    std::vector<quenbar::ProjectSummary> books;
    for (const auto& card : home.cards) books.push_back(card.book);
    setBooks(std::move(books));
    // Moves the record away, so the books must be copied out of its cards first.
    setHome(std::move(home));
}

void LibraryModel::reloadHome() {
    withLibrary([this](Library& library) { setHome(library.booksHome(query_)); });
}

// Returns a copy, or nullopt when nothing is selected or the selected id is not in books_.
std::optional<quenbar::ProjectSummary> LibraryModel::selectedBook() const {
    for (const auto& book : books_)
        if (book.id == selectedBookID_) return book;
    return std::nullopt;
}

std::optional<quenbar::ChapterSummary> LibraryModel::selectedChapter() const {
    for (const auto& chapter : chapterList_.chapters())
        if (chapter.id == selectedChapterID_) return chapter;
    return std::nullopt;
}

void LibraryModel::setLibrary(std::shared_ptr<Library> library) {
    // Drops the model's reference to the old library, which may be the last one; code still using
    // that library must hold its own copy, as withLibrary does.
    library_ = std::move(library);
    emit libraryChanged();
}
void LibraryModel::setNeedsFirstRun(bool value) { store(needsFirstRun_, value, &LibraryModel::needsFirstRunChanged); }
void LibraryModel::setBooks(std::vector<quenbar::ProjectSummary> value) {
    store(books_, std::move(value), &LibraryModel::booksChanged);
}
void LibraryModel::setQuery(const std::string& value) {
    // The query is stored before reloadHome reads it. Listeners to queryChanged still see the old
    // home; homeChanged follows if the record differs.
    if (store(query_, value, &LibraryModel::queryChanged)) reloadHome();
}
void LibraryModel::setHome(std::optional<quenbar::LibraryHome> value) {
    store(home_, std::move(value), &LibraryModel::homeChanged);
}
// Changes the field and signals, with no saving, closing or loading; selectBook does those around
// it.
void LibraryModel::setSelectedBookID(std::optional<std::string> value) {
    store(selectedBookID_, std::move(value), &LibraryModel::selectedBookIDChanged);
}
void LibraryModel::setSelectedChapterID(std::optional<std::string> value) {
    store(selectedChapterID_, std::move(value), &LibraryModel::selectedChapterIDChanged);
}
void LibraryModel::setStage(quenbar::Stage value) { store(stage_, value, &LibraryModel::stageChanged); }
void LibraryModel::setWorkspace(Workspace value) { store(workspace_, value, &LibraryModel::workspaceChanged); }
void LibraryModel::setLibrarySection(LibrarySection value) {
    store(librarySection_, value, &LibraryModel::librarySectionChanged);
}
void LibraryModel::setAlert(std::optional<std::string> value) {
    // Repeating the text already held sends no signal, so the alert has to be cleared to nullopt
    // before the same failure can be announced again.
    store(alert_, std::move(value), &LibraryModel::alertChanged);
}
void LibraryModel::setDialog(std::optional<Dialog> value) {
    dialog_ = std::move(value);
    emit dialogChanged();
}
void LibraryModel::setDraftTitle(std::string value) {
    store(draftTitle_, std::move(value), &LibraryModel::draftTitleChanged);
}
void LibraryModel::setBookForm(std::optional<BookForm> value) {
    bookForm_ = std::move(value);
    emit bookFormChanged();
}
void LibraryModel::setExportID(std::optional<std::string> value) {
    store(exportID_, std::move(value), &LibraryModel::exportIDChanged);
}
void LibraryModel::setCheckedBackup(std::optional<CheckedBackup> value) {
    checkedBackup_ = std::move(value);
    emit checkedBackupChanged();
}
void LibraryModel::setCheckingLocalBackups(bool value) {
    store(checkingLocalBackups_, value, &LibraryModel::checkingLocalBackupsChanged);
}
// While this is true, selectBook skips the scheduled backup of the book being left.
void LibraryModel::setRestoring(bool value) { store(restoring_, value, &LibraryModel::restoringChanged); }
void LibraryModel::setImporting(bool value) { store(importing_, value, &LibraryModel::importingChanged); }
