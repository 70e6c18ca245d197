/*
 * Holds what is shown of one book's continuity report and takes a scan from its start to the
 * reloaded result. startScan chooses between a run in passes and a single request; each saves its
 * result in the core and then meets the other in stored, which reloads the report and ends the
 * scan. Late answers are sorted out by three marks: the scan's cancelled flag, loadID_ for reads
 * and finishID_ for scans. selectBook comes first, because loading, scanning and deciding do
 * nothing for a book other than the selected one.
 */
#include "ai_reports_service/GuardianReview.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QPointer>
#include <QSettings>
#include <QTimer>
#include <algorithm>
#include <stdexcept>

#include "ai_reports_service/DetachedCall.h"
#include "ai_reports_service/FullAiReport.h"
#include "ai_reports_service/ReportRuns.h"
#include "text/ErrorText.h"
#include "text/UiText.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

// An exception_ptr cannot be looked into directly, so it is thrown again to reach its message.
// Anything not derived from std::exception gets the general sentence.
QString messageOf(const std::exception_ptr& failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const std::exception& error) {
        return QString::fromStdString(errorText(error));
    } catch (...) {
        return uiText("The operation couldn’t be completed.");
    }
}

}  // namespace

// One scan: what it was started for, and whether Cancel has let go of it.
struct GuardianReview::Scan {
    // Turns null when the owner is destroyed, which keepsScanning takes as the end of the scan.
    QPointer<QObject> owner;
    std::function<bool()> flushPendingSave;
    std::shared_ptr<Library> library;
    std::string bookID;
    // Copied to finishID_ at the start; finish and the timer in stored act only while the two are
    // equal.
    QUuid token;
    QUuid sending;
    bool whole = false;
    // Set only by cancelScan. Callbacks share ownership of the scan, so they can still read the
    // flag after scan_ has moved on.
    bool cancelled = false;
};

// The result of one background read, carried whole to the main thread so the shown fields change
// together. The defaults describe a book without a stored report.
struct GuardianReview::Read {
    bool hasReport = false;
    QString summary;
    std::vector<quenbar::GuardianIssue> issues;
    int64_t unmatched = 0;
    std::optional<quenbar::ReportInput> input;
};

GuardianReview::GuardianReview(QSettings& defaults, WritingConnection& connection, QObject* parent)
    : QObject(parent), connection_(connection), defaults_(defaults), fullRun_(new FullAiReport(connection, this)) {}

GuardianReview::~GuardianReview() { cancelScan(); }

// Signals only a real change. T is deduced from both arguments, so the value must have exactly the
// field's type; that is why the progress text is wrapped in std::optional<QString> by its caller.
template <typename T>
void GuardianReview::set(T& field, T value) {
    if (field == value) return;
    field = std::move(value);
    emit changed();
}

void GuardianReview::selectBook(const std::optional<std::string>& bookID) {
    if (bookID == book_) return;
    cancelScan();
    book_ = bookID;
    offersRating_ = false;
    savedInput_.reset();
    issues_.clear();
    summary_.clear();
    unmatchedSources_ = 0;
    message_.clear();
    hasReport_ = false;
    justFinished_ = false;
    // Comparing the book alone is not enough: after switching from A to B and back to A, a load
    // begun during the first visit would still match the book. The new id makes it stale.
    loadID_ = QUuid::createUuid();
    // Keeps the timer of a scan finished for the previous book from clearing justFinished_ later.
    finishID_ = QUuid::createUuid();
    emit changed();
}

// Static because it runs off the main thread and must not touch the model's fields. Failures are
// thrown and reach reload as an exception_ptr.
GuardianReview::Read GuardianReview::read(Library& library, const std::string& bookID) {
    Read result;
    const std::optional<std::string> stored = library.aiReportStored(bookID, reportID);
    if (!stored) return result;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(*stored), &error);
    if (error.error != QJsonParseError::NoError) throw std::runtime_error(error.errorString().toStdString());
    if (!document.isObject() && !document.isArray())
        throw std::runtime_error(uiText("The saved continuity report is unreadable.").toStdString());
    int64_t count = 0;
    int64_t unverified = 0;
    if (document.isObject()) {
        const QJsonObject object = document.object();
        if (object.value("issues").isArray()) count = object.value("issues").toArray().size();
        // For 2.5, toInteger gives 0, the comparison fails and unverified stays 0.
        const QJsonValue number = object.value("unverifiedSourceCount");
        // Only a whole number counts.
        if (number.isDouble() && number.toDouble() == double(number.toInteger())) unverified = number.toInteger();
        if (object.value("summary").isString()) result.summary = object.value("summary").toString();
    }
    result.issues = library.storyAiWarnings(bookID);
    // Findings the core could not place are added to those the report itself calls unverified.
    // With 7 issues in the report, 5 placed and an unverified count of 2, the result is 2 + (7 -
    // 5) = 4. The lower bound of 0 matters when the report has no issues array: count is then 0
    // and the difference could be negative.
    result.unmatched = unverified + std::max<int64_t>(0, count - int64_t(result.issues.size()));
    result.input = library.aiReportStoredInput(bookID, reportID);
    result.hasReport = true;
    return result;
}

void GuardianReview::reload(std::shared_ptr<Library> library, const std::string& bookID, Reloaded done) {
    if (book_ != bookID || !library) {
        if (done) done(nullptr);
        return;
    }
    const QUuid token = QUuid::createUuid();
    // Overtakes any load still under way: of two reloads, only the later one may fill the fields,
    // whichever returns first.
    loadID_ = token;
    detachedCall<Read>(
        this, [library, bookID] { return read(*library, bookID); },
        [this, bookID, token, done = std::move(done)](const DetachedOutcome<Read>& outcome) {
            if (const auto* failure = std::get_if<std::exception_ptr>(&outcome)) {
                // A failed read leaves the fields as they were, so the last loaded report stays in
                // view.
                if (done) done(*failure);
                return;
            }
            // The id also changes when a decision is made on a shown issue, so a snapshot read
            // before that decision is not put over it.
            if (book_ == bookID && loadID_ == token) {
                const Read& result = std::get<Read>(outcome);
                hasReport_ = result.hasReport;
                savedInput_ = result.input;
                summary_ = result.summary;
                issues_ = result.issues;
                unmatchedSources_ = result.unmatched;
                emit changed();
            }
            if (done) done(nullptr);
        });
}

void GuardianReview::startScan(QObject& owner, std::function<bool()> flushPendingSave, std::shared_ptr<Library> library,
                               const std::string& bookID) {
    // These three tests return without a signal or a message; a second start while a scan runs is
    // simply ignored.
    if (book_ != bookID || scan_ || !library) return;
    if (!connection_.configuration().isReady()) return;
    // Edits are saved before any field changes, so a refused save leaves the earlier message and
    // state in place.
    if (!flushPendingSave()) return;
    message_.clear();
    justFinished_ = false;
    auto scan = std::make_shared<Scan>();
    scan->owner = &owner;
    scan->flushPendingSave = std::move(flushPendingSave);
    scan->library = std::move(library);
    scan->bookID = bookID;
    scan->token = QUuid::createUuid();
    // Makes this the scan finish will accept, and at the same time disarms the timer of a scan
    // that finished a moment ago.
    finishID_ = scan->token;
    scan_ = scan;
    emit changed();
    if (sendsWholeManuscript(connection_, reportID))
        runWhole(scan);
    else
        runOneRequest(scan);
}

// Another book, or edits that cannot be saved, drop what the model answered.
bool GuardianReview::keepsScanning(const std::shared_ptr<Scan>& scan) const {
    // More than a query: it saves pending edits each time. The owner is tested before the call, so
    // the callback is not run once the owner is gone.
    return book_ == scan->bookID && scan->owner && scan->flushPendingSave();
}

void GuardianReview::runWhole(const std::shared_ptr<Scan>& scan) {
    // Tells cancelScan that this scan is carried by fullRun_ and not by a request id of its own.
    scan->whole = true;
    QPointer<GuardianReview> self(this);
    // Called before each pass. At 3 of 40 it shows the count of passages; at 40 of 40 there are
    // passages no longer to read, yet a pass is still to be sent, hence the other text.
    auto progress = [self, scan](uint32_t read, uint32_t total) {
        if (!self || scan->cancelled) return;
        self->set(self->scanProgress_,
                  std::optional<QString>(read == total ? uiText("Reviewing notes across the manuscript…")
                                                       : uiFormat("{read} of {total} passages read",
                                                                  {{"read", QLocale().toString(read)},
                                                                   {"total", QLocale().toString(total)}})));
    };
    fullRun_->runFullReport(scan->library, QString::fromStdString(scan->bookID), reportID, progress,
                            [self, scan](const FullAiReport::Outcome& outcome) {
        if (!self || scan->cancelled) return;
        if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
            // A request the connection cancelled (a changed configuration) ends quietly.
            if (failure->cancelled()) return self->finish(scan);
            return self->fail(scan, failure->message());
        }
        // The passes may have taken long, so the book, the owner and the pending edits are checked
        // again before the report is stored. If one fails, the scan ends without a message and its
        // result is not saved.
        if (!self->keepsScanning(scan)) return self->finish(scan);
        detachedCall<quenbar::SavedFullAiReport>(
            self.data(),
            [library = scan->library, finished = std::get<std::shared_ptr<FullAiReport::Scan>>(outcome)] {
                return library->aiScanSaveState(*finished);
            },
            [self, scan](const DetachedOutcome<quenbar::SavedFullAiReport>& saved) {
                if (scan->cancelled) return;
                if (const auto* failure = std::get_if<std::exception_ptr>(&saved))
                    return self->fail(scan, messageOf(*failure));
                self->stored(scan);
            });
    });
}

void GuardianReview::runOneRequest(const std::shared_ptr<Scan>& scan) {
    QPointer<GuardianReview> self(this);
    detachedCall<quenbar::ManuscriptAiRequest>(
        this, [library = scan->library, book = scan->bookID] { return library->aiReportInfo(book, reportID); },
        [self, scan](const DetachedOutcome<quenbar::ManuscriptAiRequest>& info) {
            // Also covers a destroyed model: its destructor cancels the running scan, so the flag
            // is set before self could be null here.
            if (scan->cancelled) return;
            if (const auto* failure = std::get_if<std::exception_ptr>(&info)) return self->fail(scan, messageOf(*failure));
            // Copied into the callbacks because the save needs the very request that was sent,
            // along with the reply to it.
            const auto request = std::get<quenbar::ManuscriptAiRequest>(info);
            scan->sending = runReport(self->connection_, request, reportID, [self, scan, request](const WritingOutcome& outcome) {
                // From here on there is nothing to withdraw, so cancelScan must not find the old
                // id.
                scan->sending = QUuid();
                if (!self || scan->cancelled) return;
                if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
                    if (failure->cancelled()) return self->finish(scan);
                    return self->fail(scan, failure->message());
                }
                if (!self->keepsScanning(scan)) return self->finish(scan);
                detachedCall<std::string>(
                    self.data(),
                    [library = scan->library, book = scan->bookID, request, reply = std::get<QString>(outcome).toStdString()] {
                        return library->aiReportSaveInput(book, reportID, std::nullopt, request, reply);
                    },
                    [self, scan](const DetachedOutcome<std::string>& saved) {
                        if (scan->cancelled) return;
                        if (const auto* failure = std::get_if<std::exception_ptr>(&saved))
                            return self->fail(scan, messageOf(*failure));
                        self->stored(scan);
                    });
            });
        });
}

// The common end of both routes once the core has the report. The scan counts as running until the
// reload is back, so isScanning() does not turn false while the old findings are still shown.
void GuardianReview::stored(const std::shared_ptr<Scan>& scan) {
    if (book_ != scan->bookID) return finish(scan);
    QPointer<GuardianReview> self(this);
    reload(scan->library, scan->bookID, [self, scan](std::exception_ptr failure) {
        if (!self || scan->cancelled) return;
        if (failure) return self->fail(scan, messageOf(failure));
        self->set(self->justFinished_, true);
        self->offerRating();
        const QUuid token = scan->token;
        // Compares by token because another scan or book may come within the 4000 ms; its own
        // state must not be cleared by this timer. finish leaves finishID_ unchanged, so without
        // such a change the flag does go out.
        QTimer::singleShot(justFinishedMs, self.data(), [self, token] {
            if (self && self->finishID_ == token) self->set(self->justFinished_, false);
        });
        self->finish(scan);
    });
}

void GuardianReview::fail(const std::shared_ptr<Scan>& scan, const QString& text) {
    if (scan->cancelled) return;
    set(message_, text);
    finish(scan);
}

void GuardianReview::finish(const std::shared_ptr<Scan>& scan) {
    // A cancelled scan was already cleared by cancelScan, and scan_ may belong to a newer one by
    // now, so neither may be reset on its behalf.
    if (finishID_ != scan->token || scan->cancelled) return;
    scan_.reset();
    scanProgress_.reset();
    emit changed();
}

void GuardianReview::cancelScan() {
    // The scan is detached and flagged before the requests are withdrawn. The connection answers a
    // cancelled request at once, and the callbacks that run inside the calls below must already
    // see the flag and return.
    const auto scan = std::exchange(scan_, nullptr);
    if (scan) {
        scan->cancelled = true;
        if (!scan->sending.isNull()) connection_.cancel(scan->sending);
        if (scan->whole) fullRun_->cancel();
    }
    // With no scan and no progress text nothing has changed, so no signal is sent.
    if (!scan && !scanProgress_) return;
    scanProgress_.reset();
    emit changed();
}

// The core stores the decision first, and the shown copy follows only if that worked; on failure
// the issue keeps its old decision and the message tells why. Passing no decision opens the issue
// again.
void GuardianReview::decide(const quenbar::GuardianIssue& issue, std::optional<quenbar::GuardianDecision> decision,
                            Library& library, const std::string& bookID) {
    if (book_ != bookID) return;
    try {
        library.storyAiVerdict(bookID, issue.key, decision);
    } catch (const std::exception& error) {
        set(message_, QString::fromStdString(errorText(error)));
        return;
    }
    const auto found = std::find_if(issues_.begin(), issues_.end(),
                                    [&](const quenbar::GuardianIssue& shown) { return shown.key == issue.key; });
    if (found != issues_.end()) {
        // A reload under way may have read the issues before this decision was stored; its result
        // would bring the old one back, so it is made stale.
        loadID_ = QUuid::createUuid();
        found->decision = decision;
    }
    message_.clear();
    emit changed();
}

std::vector<quenbar::GuardianIssue> GuardianReview::openIssues() const {
    std::vector<quenbar::GuardianIssue> open;
    std::copy_if(issues_.begin(), issues_.end(), std::back_inserter(open),
                 [](const quenbar::GuardianIssue& issue) { return !issue.decision; });
    return open;
}

// Lists undecided issues only. An issue counts for the chapter of either source, and one with both
// sources in the same chapter is listed once. No chapter gives an empty list.
std::vector<quenbar::GuardianIssue> GuardianReview::issuesInChapter(const std::optional<std::string>& chapterID) const {
    std::vector<quenbar::GuardianIssue> found;
    if (!chapterID) return found;
    for (const auto& issue : issues_) {
        if (issue.decision) continue;
        if (issue.source.chapterId == *chapterID || (issue.otherSource && issue.otherSource->chapterId == *chapterID))
            found.push_back(issue);
    }
    return found;
}

// The mark is kept in the settings, so offerRating turns the offer down after later scans too.
void GuardianReview::markRatingPrompted() {
    defaults_.setValue(ratingPromptedKey, true);
    set(offersRating_, false);
}

// A missing key reads as false, so the offer is made until markRatingPrompted has been called.
void GuardianReview::offerRating() { set(offersRating_, !defaults_.value(ratingPromptedKey, false).toBool()); }
