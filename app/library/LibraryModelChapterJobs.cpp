// The background checks of a saved chapter. One job per chapter waits out the pause, asks
// the core what is due, sends it to the writer's model and hands the replies back. A job
// ends quietly when the library or the writing settings changed under it; a failed step
// is tried again at the chapter's next save. Last, the chapter's passages are refreshed in
// the meaning search.

#include <QPointer>
#include <QTimer>

#include "BackgroundWork.h"
#include "bible_service/MeaningSearch.h"
#include "library/LibraryModel.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

constexpr const char* summaryStep = "chapter-summary";
constexpr const char* scanStep = "bible-scan";

// A core call's outcome as the main thread gets it back.
template <typename T>
using CoreOutcome = std::variant<T, std::string>;

// T must be named by the caller; the other types are deduced. Deliver gets either the value or the
// error's text, told apart by type, so T itself must not be std::string.
template <typename T, typename Call, typename Deliver>
void onWorker(QObject* receiver, Call call, Deliver deliver) {
    quenbar::background::run(
        receiver,
        [call = std::move(call)]() -> CoreOutcome<T> {
            try {
                return call();
            } catch (const std::exception& error) {
                return LibraryModel::errorMessage(error);
            }
        },
        std::move(deliver));
}

}  // namespace

// State shared by the steps of one job. Callbacks hold it by shared_ptr, so it outlives its entry
// in backgroundJobs_ until the last of them has run.
struct LibraryModel::ChapterJob {
    quenbar::ChapterSummary chapter;
    std::shared_ptr<Library> library;
    // The settings at the start of the job, compared later to notice a change.
    WritingConfiguration configuration;
    // Filled by askChapterJob before the summary and scan steps, which dereference it without a
    // test.
    std::optional<quenbar::ChapterBackgroundRequest> request;
    // Set while a request to the model is under way, so that it can be cancelled.
    std::optional<QUuid> send;
    // Once true, callbacks return at once and the job neither reports nor removes itself; whoever
    // set it has taken care of the map entry.
    bool cancelled = false;
};

// A newer save replaces the chapter's running job, and the pause starts again. With two saves
// inside one pause, only the second gets as far as asking the core.
void LibraryModel::startChapterJob(const quenbar::ChapterSummary& chapter, std::shared_ptr<Library> library) {
    if (const auto running = backgroundJobs_.find(chapter.id); running != backgroundJobs_.end()) {
        // The flag goes first, so a callback set off by the cancellation already finds the job
        // cancelled.
        running->second->cancelled = true;
        if (running->second->send) writingAI().cancel(*running->second->send);
    }
    auto job = std::make_shared<ChapterJob>();
    job->chapter = chapter;
    job->library = std::move(library);
    job->configuration = writingAI().configuration();
    backgroundJobs_[chapter.id] = job;
    // The timer is tied to the model, so it does not fire once the model is gone.
    QTimer::singleShot(chapterJobPauseMs, this, [this, job] {
        if (job->cancelled) return;
        if (!chapterJobSituationHolds(*job)) return finishChapterJob(job);
        askChapterJob(job);
    });
}

// Compares the library by identity: another library object ends the job even if it was opened from
// the same place.
bool LibraryModel::chapterJobSituationHolds(const ChapterJob& job) {
    return library_ == job.library && writingAI().configuration() == job.configuration;
}

// Chooses the way on: no request leads straight to indexing, a request leads through summary and
// scan, and an error ends the job.
void LibraryModel::askChapterJob(std::shared_ptr<ChapterJob> job) {
    using Request = std::optional<quenbar::ChapterBackgroundRequest>;
    onWorker<Request>(
        this, [library = job->library, id = job->chapter.id] { return library->chapterBackgroundRequest(id); },
        [this, job](const CoreOutcome<Request>& outcome) {
            if (job->cancelled) return;
            if (const auto* failure = std::get_if<std::string>(&outcome)) return failChapterJob(job, *failure);
            const Request& request = std::get<Request>(outcome);
            // Nothing is due from the model, but the search passages still need refreshing after
            // the save.
            if (!request) return indexChapterJob(job);
            job->request = *request;
            // With account credits the job is for the selected book only, indexing included.
            if (job->configuration.service == ModelService::quenbar && selectedBookID_ != request->bookId)
                return finishChapterJob(job);
            runChapterSummary(job);
        });
}

// Sends the summary prompt if one is due, stores the reply on a worker and then moves on to the
// scan. Without a prompt it goes to the scan directly.
void LibraryModel::runChapterSummary(std::shared_ptr<ChapterJob> job) {
    const auto& request = *job->request;
    if (!request.summaryPrompt) return runChapterScan(job);
    // With account credits the request is paid for the selected book only.
    if (job->configuration.service == ModelService::quenbar && selectedBookID_ != request.bookId)
        return finishChapterJob(job);
    WritingRequest send;
    send.prompt = *request.summaryPrompt;
    send.feature = QString::fromUtf8(summaryStep);
    job->send = writingAI().send(send, [this, model = QPointer<LibraryModel>(this), job](const WritingOutcome& outcome) {
        // The model is tested first because the reply may arrive after it is gone, and the lines
        // below use it.
        if (!model || job->cancelled) return;
        job->send.reset();
        // Library or settings may have changed while the reply was on its way, so it is tested
        // again before anything is written.
        if (!chapterJobSituationHolds(*job)) return finishChapterJob(job);
        if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
            // A cancelled request is not an error to show; other failures reach the status line.
            if (failure->cancelled()) return finishChapterJob(job);
            return failChapterJob(job, failure->message().toStdString());
        }
        const auto& r = *job->request;
        onWorker<bool>(this, [library = job->library, id = job->chapter.id, fingerprint = r.fingerprint,
                        previous = r.previousSummary, summary = std::get<QString>(outcome).toStdString()] {
            return library->chapterBackgroundSave(id, fingerprint, previous, summary, false);
        }, [this, job](const CoreOutcome<bool>& saved) {
            if (job->cancelled) return;
            if (const auto* failure = std::get_if<std::string>(&saved)) return failChapterJob(job, *failure);
            // The visible list is refreshed only when the core reports a save and this chapter is
            // the selected one.
            if (std::get<bool>(saved) && selectedChapterID_ == job->chapter.id) chapterList_.reload();
            runChapterScan(job);
        });
    });
}

// Works like the summary step, for the story passage. With no passage due, the job goes on to
// indexing.
void LibraryModel::runChapterScan(std::shared_ptr<ChapterJob> job) {
    const auto& request = *job->request;
    if (!request.storyPassage) return indexChapterJob(job);
    // Asked again because the writer may have selected another book while the summary was being
    // made.
    if (job->configuration.service == ModelService::quenbar && selectedBookID_ != request.bookId)
        return finishChapterJob(job);
    if (!chapterJobSituationHolds(*job)) return finishChapterJob(job);
    WritingRequest send;
    send.prompt = quenbar::bindings::storyScanPrompt(request.storyPassage->text);
    send.feature = QString::fromUtf8(scanStep);
    job->send = writingAI().send(send, [this, model = QPointer<LibraryModel>(this), job](const WritingOutcome& outcome) {
        if (!model || job->cancelled) return;
        job->send.reset();
        if (!chapterJobSituationHolds(*job)) return finishChapterJob(job);
        if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
            if (failure->cancelled()) return finishChapterJob(job);
            return failChapterJob(job, failure->message().toStdString());
        }
        // The lambda below captures the request by copy, so the worker reads its own data and not
        // the job's.
        const auto& r = *job->request;
        onWorker<bool>(this, [library = job->library, id = job->chapter.id, r,
                              reply = std::get<QString>(outcome).toStdString()] {
            // The suggestions it finds wait in the story bible's review list.
            library->storyAiScanTakeSourceReply(r.bookId, *r.storyPassage, reply);
            // Reached only if the reply was taken without an exception; otherwise the failure goes
            // to failChapterJob and this call is skipped. It passes no summary and true, where the
            // summary step passes its text and false.
            return library->chapterBackgroundSave(id, r.fingerprint, r.previousSummary, std::nullopt, true);
        }, [this, job](const CoreOutcome<bool>& saved) {
            if (job->cancelled) return;
            if (const auto* failure = std::get_if<std::string>(&saved)) return failChapterJob(job, *failure);
            indexChapterJob(job);
        });
    });
}

// The last step of a job, reached also when neither summary nor scan was due.
void LibraryModel::indexChapterJob(std::shared_ptr<ChapterJob> job) {
    if (job->cancelled) return;
    // The standard tag for an undetermined language, kept when the chapter's book is not in
    // books_.
    std::string language = "und";
    for (const auto& book : books_)
        if (book.id == job->chapter.projectId) language = book.manuscriptLanguage;
    quenbar::background::whenDone(
        this, meaningIndex().index(job->chapter, job->library, language),
        [this, job](const MeaningSearch::Outcome<std::monostate>& outcome) {
            if (job->cancelled) return;
            if (const auto* error = std::get_if<std::exception_ptr>(&outcome)) {
                // Rethrown only to get at the message, since an exception_ptr cannot be read
                // directly.
                try {
                    std::rethrow_exception(*error);
                } catch (const std::exception& e) {
                    return failChapterJob(job, errorMessage(e));
                }
            }
            finishChapterJob(job);
        });
}

// Shows the message as the writing status, not as an alert, and only while the settings are the
// job's own; an error from former settings would mislead. The job ends in either case.
void LibraryModel::failChapterJob(const std::shared_ptr<ChapterJob>& job, const std::string& message) {
    if (!job->cancelled && writingAI().configuration() == job->configuration)
        writingAI().setStatus(QString::fromStdString(message));
    finishChapterJob(job);
}

void LibraryModel::finishChapterJob(const std::shared_ptr<ChapterJob>& job) {
    if (job->cancelled) return;
    const auto entry = backgroundJobs_.find(job->chapter.id);
    // The entry is compared as well as found, so an old job cannot remove a newer one stored under
    // the same chapter.
    if (entry != backgroundJobs_.end() && entry->second == job) backgroundJobs_.erase(entry);
}

// Stops the jobs of all chapters. Callbacks still to come hold their job themselves and end at its
// flag.
void LibraryModel::cancelChapterJobs() {
    for (const auto& [chapter, job] : backgroundJobs_) {
        // Set before the request is cancelled: a callback that ran at once would otherwise reach
        // finishChapterJob and erase from the map during this loop.
        job->cancelled = true;
        if (job->send) writingAI().cancel(*job->send);
    }
    backgroundJobs_.clear();
}
