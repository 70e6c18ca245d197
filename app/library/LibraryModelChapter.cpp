// Opening the selected chapter and saving it as the writer types: each opening
// has its own token and save scheduler, saves run on the scheduler's thread, and
// their results come back to the main thread as state and alerts.

#include <QCoreApplication>
#include <stdexcept>

#include "library/LibraryModel.h"
#include "writing_ai_service/WritingConnection.h"

using quenbar::editor::SaveScheduler;

namespace {

constexpr std::chrono::milliseconds saveDelay{800};

}  // namespace

std::string LibraryModel::plainText(const quenbar::Document& document) {
    std::string text;
    for (size_t i = 0; i < document.blocks.size(); ++i) {
        if (i > 0) text += '\n';
        for (const auto& run : document.blocks[i].runs) text += run.text;
    }
    return text;
}

void LibraryModel::openChapter(const std::shared_ptr<Library>& library, const std::string& chapterId) {
    // A model made without its own closures loads and saves through the library's entries.
    quenbar::Document loaded = openDocument_ ? openDocument_(*library, chapterId)
                                             : library->libraryChapterDocument(chapterId);
    setDocument(std::move(loaded));
    ++documentRevision_;
    emit documentRevisionChanged();
    setWordCount(quenbar::bindings::countWords(plainText(document_)));
    setOpenChapterID(chapterId);
    ++opens_;
    setOpenToken(chapterId + "#" + std::to_string(opens_));
    // The previous scheduler was cancelled when its chapter closed.
    scheduler_ = makeSaveScheduler(chapterId, library);
}

std::unique_ptr<SaveScheduler> LibraryModel::makeSaveScheduler(const std::string& chapterId,
                                                               std::shared_ptr<Library> library) {
    SaveDocument save = saveDocument_;
    if (!save) {
        save = [](Library& target, const std::string& id, const quenbar::Document& document) {
            return target.librarySaveDocument(id, document);
        };
    }
    // Bound now, so this scheduler keeps saving into its own chapter whatever opens later.
    return std::make_unique<SaveScheduler>(
        saveDelay, [model = QPointer<LibraryModel>(this), save = std::move(save), library = std::move(library),
                    chapterId](const quenbar::Document& document) {
            saveOnQueue(model, save, *library, chapterId, document);
        });
}

void LibraryModel::saveOnQueue(QPointer<LibraryModel> model, const SaveDocument& save, Library& library,
                               const std::string& chapterId, const quenbar::Document& document) {
    SaveResult result;
    try {
        result = save(library, chapterId, document);
    } catch (...) {
        result = std::current_exception();
    }
    // Posted, never awaited: the main thread may itself be waiting for this queue.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [model, chapterId, result] {
            if (model) model->finishSave(chapterId, result);
        },
        Qt::QueuedConnection);
    if (const auto* error = std::get_if<std::exception_ptr>(&result)) std::rethrow_exception(*error);
}

void LibraryModel::finishSave(const std::string& chapterId, const SaveResult& result) {
    savesInFlight_ = std::max<int64_t>(savesInFlight_ - 1, 0);
    const bool open = openChapterID_ == chapterId;
    if (open) adoptPreparedDocument();

    if (const auto* error = std::get_if<std::exception_ptr>(&result)) {
        // A chapter deleted meanwhile, or of a book the writer has left, fails silently.
        if (!listsChapter(chapterId)) return;
        const bool alreadyFailed = open && saveState_ == SaveState::failed;
        if (open) setSaveState(SaveState::failed);
        // One alert per run of failures; typing again starts a new run.
        if (alreadyFailed) return;
        try {
            std::rethrow_exception(*error);
        } catch (const std::exception& failure) {
            setAlert(saveFailureText(failure));
        } catch (...) {
            setAlert(saveFailureText(std::runtime_error(quenbar::bindings::localizedCatalog("unknown error"))));
        }
        return;
    }

    const auto& saved = std::get<quenbar::ChapterSummary>(result);
    scheduleAccountSync();
    if (saved.wordCount >= 200 && library_) {
        const WritingConfiguration configuration = writingAI().configuration();
        if (configuration.isReady() && configuration.backgroundChecks.value_or(false)) startChapterJob(saved, library_);
    }
    // The sidebar's word count follows each save.
    chapterList_.reload();
    reloadBooks();
    if (open && savesInFlight_ == 0 && !(scheduler_ && scheduler_->hasUnsaved())) setSaveState(SaveState::saved);
}

void LibraryModel::adoptPreparedDocument() {
    if (!scheduler_) return;
    std::optional<quenbar::Document> prepared = scheduler_->takePrepared();
    if (!prepared) return;
    setDocument(std::move(*prepared));
    ++documentRevision_;
    emit documentRevisionChanged();
}

std::optional<quenbar::editor::ProseSnapshot> LibraryModel::captureEdit(const std::string& token,
                                                                        const quenbar::editor::ProseEdit& edit) {
    if (openToken_ != token) return std::nullopt;
    ++savesInFlight_;
    return edit.capture();
}

bool LibraryModel::listsChapter(const std::string& chapterId) {
    if (!library_ || !selectedBookID_) return false;
    try {
        for (const auto& chapter : library_->libraryChapterRows(*selectedBookID_))
            if (chapter.id == chapterId) return true;
    } catch (const std::exception&) {
    }
    return false;
}

std::string LibraryModel::saveFailureText(const std::exception& error) {
    return quenbar::bindings::localizedCatalog("Your latest changes couldn't be saved.") + " " + errorMessage(error);
}

bool LibraryModel::flushPendingSave() {
    const bool textsWritten = flushPendingTexts();
    const bool notesWritten = chapterList_.flushPending() && textsWritten;
    if (!scheduler_) return notesWritten;
    scheduler_->flush();
    // The posted completions have not run yet; take the prepared text now.
    adoptPreparedDocument();
    return notesWritten && !scheduler_->hasUnsaved();
}

bool LibraryModel::leaveChapterOrAlert() {
    if (flushPendingSave()) return true;
    setAlert(quenbar::bindings::localizedCatalog(
        "Your latest changes couldn't be saved, so the chapter stays open. Try again in a moment, or copy the text "
        "somewhere safe."));
    return false;
}

void LibraryModel::closeChapter() {
    lastInputMs_.reset();
    setShowStuckNudge(false);
    if (scheduler_) {
        scheduler_->cancel();
        scheduler_.reset();
    }
    setOpenChapterID(std::nullopt);
    setOpenToken(std::nullopt);
    setDocument({});
    setWordCount(0);
    setSaveState(SaveState::saved);
}

void LibraryModel::setOpenChapterID(std::optional<std::string> value) {
    store(openChapterID_, std::move(value), &LibraryModel::openChapterIDChanged);
}
void LibraryModel::setOpenToken(std::optional<std::string> value) {
    store(openToken_, std::move(value), &LibraryModel::openTokenChanged);
}
void LibraryModel::setDocument(quenbar::Document value) {
    store(document_, std::move(value), &LibraryModel::documentChanged);
}
void LibraryModel::setWordCount(uint64_t value) { store(wordCount_, value, &LibraryModel::wordCountChanged); }
void LibraryModel::setSaveState(SaveState value) { store(saveState_, value, &LibraryModel::saveStateChanged); }
