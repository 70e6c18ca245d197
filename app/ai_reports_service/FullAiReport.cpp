/*
 * Drives one report run at a time as a loop of callbacks: the connection says whether the model
 * has a wide context, prepare makes the scan, then step, send and accept follow one another until
 * the core has no pass left. Core calls go through offMain, while requests, progress and endings
 * are handled in this object's callbacks. run_ names the current run, and a callback holding any
 * other run drops out. The ways a run ends meet in finish, which lets go of run_ before it calls
 * done.
 */
#include "ai_reports_service/FullAiReport.h"

#include <QPointer>
#include <optional>

#include "BackgroundWork.h"
#include "ai_reports_service/ReportRuns.h"

// Held by shared pointer in each callback of the run, so it outlives run_ being reset. The pointer
// itself is the run's identity, which is what stale compares.
struct FullAiReport::Run {
    std::shared_ptr<Library> library;
    std::string bookID;
    std::string reportID;
    // The configuration the run began with; step ends the run once the connection's differs from
    // it.
    WritingConfiguration snapshot;
    Progress progress;
    Done done;
    std::shared_ptr<Scan> scan;
    // The request now out, or null between requests; cancel and the destructor read it to know
    // whether there is one to withdraw.
    QUuid sending;
};

namespace {

template <typename Result>
using Returned = std::variant<Result, WritingFailure>;

WritingFailure coreFailure(const std::exception& e) {
    return WritingFailure::passed(WritingFailure::Source::core, QString::fromUtf8(e.what()));
}

}  // namespace

FullAiReport::FullAiReport(WritingConnection& connection, QObject* parent) : QObject(parent), connection_(connection) {}

FullAiReport::~FullAiReport() {
    if (run_ && !run_->sending.isNull()) connection_.cancel(run_->sending);
}

QString FullAiReport::modelIdentity(const WritingConfiguration& configuration) {
    return model_service::rawValue(configuration.service) + "|" + configuration.model() + "|" + QString::number(configuration.port());
}

void FullAiReport::runFullReport(std::shared_ptr<Library> library, const QString& bookID, const QString& reportID,
                                 Progress progress, Done done) {
    // The earlier run must end before run_ is replaced, or its callbacks would find themselves
    // stale and its done would not be called.
    cancel();
    auto run = std::make_shared<Run>();
    run->library = std::move(library);
    run->bookID = bookID.toStdString();
    run->reportID = reportID.toStdString();
    run->snapshot = connection_.configuration();
    run->progress = std::move(progress);
    run->done = std::move(done);
    // Set before anything below can end the run, since finish ignores a run that is not the
    // current one.
    run_ = run;

    if (!sendsWholeManuscript(connection_, reportID))
        return finish(run, WritingFailure::of({ModelError::Kind::disabled}));
    QPointer<FullAiReport> self(this);
    connection_.hasWideContext(run->snapshot, [self, run](bool wide) {
        if (self && !self->stale(run)) self->prepare(run, wide);
    });
}

void FullAiReport::cancel() {
    if (!run_) return;
    // A copy is needed because finish takes the run by reference and resets run_; given run_
    // itself it would then read done through a null pointer.
    const auto run = run_;
    if (!run->sending.isNull()) {
        // The connection answers a cancelled request at once, which ends the run.
        connection_.cancel(run->sending);
        // The answer to the cancelled request may have ended the run already, and its done may
        // even have begun another. Only a run that is still current, such as one waiting for the
        // core, is finished here.
        if (run_ != run) return;
    }
    finish(run, WritingFailure::cancellation());
}

bool FullAiReport::stale(const std::shared_ptr<Run>& run) const { return run_ != run; }

// Work runs on another thread and must use only what it captured by value; then comes back to this
// object. A std::exception from work becomes a failure that ends the run. Staleness is tested
// first, so a late result of a replaced run, good or bad, is dropped.
template <typename Result, typename Work, typename Then>
void FullAiReport::offMain(const std::shared_ptr<Run>& run, Work work, Then then) {
    quenbar::background::run(
        this,
        [work]() -> Returned<Result> {
            try {
                return work();
            } catch (const std::exception& e) {
                return coreFailure(e);
            }
        },
        [this, run, then](const Returned<Result>& result) {
            if (stale(run)) return;
            if (const auto* failure = std::get_if<WritingFailure>(&result)) return finish(run, *failure);
            then(std::get<Result>(result));
        });
}

void FullAiReport::prepare(const std::shared_ptr<Run>& run, bool wide) {
    const std::string identity = modelIdentity(run->snapshot).toStdString();
    offMain<std::shared_ptr<Scan>>(
        run,
        [library = run->library, book = run->bookID, report = run->reportID, identity, wide] {
            return std::make_shared<Scan>(library->aiScanPrepare(book, report, identity, wide));
        },
        [this, run](const std::shared_ptr<Scan>& scan) {
            run->scan = scan;
            step(run);
        });
}

void FullAiReport::step(const std::shared_ptr<Run>& run) {
    offMain<std::optional<quenbar::FullAiReportStep>>(
        run, [scan = run->scan] { return scan->nextStep(); },
        [this, run](const std::optional<quenbar::FullAiReportStep>& pass) {
            // Tested before each pass and before the finished scan is handed over, so replies
            // gathered under one configuration are not continued, or delivered, under another.
            if (connection_.configuration() != run->snapshot) return finish(run, WritingFailure::cancellation());
            if (!pass) return finish(run, run->scan);
            if (run->progress) run->progress(pass->passagesRead, pass->totalPassages);
            // The progress callback may itself cancel or start another run, so the run is tested
            // again before a request goes out for it.
            if (stale(run)) return;
            send(run, *pass);
        });
}

void FullAiReport::send(const std::shared_ptr<Run>& run, const quenbar::FullAiReportStep& pass) {
    WritingRequest request;
    request.prompt = pass.prompt;
    request.feature = QString::fromStdString(run->reportID);
    request.schema = QString::fromStdString(pass.schema);
    QPointer<FullAiReport> self(this);
    run->sending = connection_.send(request, [self, run](const WritingOutcome& outcome) {
        // Cleared before the tests below, so that a later cancel does not withdraw a request that
        // has been answered.
        run->sending = QUuid();
        if (!self || self->stale(run)) return;
        if (const auto* failure = std::get_if<WritingFailure>(&outcome)) return self->finish(run, *failure);
        self->accept(run, std::get<QString>(outcome));
    });
}

void FullAiReport::accept(const std::shared_ptr<Run>& run, const QString& reply) {
    // The bool only fills the result type, as a variant cannot hold void. A reply the core rejects
    // by throwing ends the run in offMain; otherwise the next step is asked for.
    offMain<bool>(
        run,
        [scan = run->scan, text = reply.toStdString()] {
            scan->acceptReply(text);
            return true;
        },
        [this, run](bool) { step(run); });
}

void FullAiReport::finish(const std::shared_ptr<Run>& run, const Outcome& outcome) {
    if (stale(run)) return;
    // Reset before done is called, so running() is already false there and the callback can start
    // a new run. It also makes a second ending of the same run do nothing.
    run_.reset();
    if (run->done) run->done(outcome);
}
