/*
 * Runs the steps of a tool or workflow one after another and reports progress as one message. Each
 * step is resolved by nextStep and goes either to ruleStep, a single core call, or to aiStep,
 * which builds a request, sends it, may have the reply reviewed by a second request and then
 * saves. Core calls made through onPool run in the background, and their answers return to this
 * object's thread. The shared Run carries the state between these callbacks, which check live
 * first so that a dropped or replaced run changes nothing.
 */
#include "editorial_service/EditorialRunner.h"

#include <set>
#include <variant>

#include <QLocale>
#include <QStringList>
#include <QUuid>

#include <quenbar/bindings.h>

#include "BackgroundWork.h"

#include "text/ErrorText.h"
#include "text/UiText.h"
#include "writing_ai_service/WritingConnection.h"

namespace {

using Library = quenbar::bindings::BookLibrary;

// Holds either the result or the text of an error. The error is a QString so that a result of type
// std::string remains a distinct alternative.
template <typename T>
using CoreOutcome = std::variant<T, QString>;

// One core call on the pool; the answer comes back to `receiver`'s thread, later.
template <typename T, typename Call, typename Deliver>
void onPool(QObject* receiver, Call call, Deliver deliver) {
    quenbar::background::run(
        receiver,
        [call = std::move(call)]() -> CoreOutcome<T> {
            // Exceptions are turned into text inside the pool call, so the receiving side handles
            // failure as an ordinary value.
            try {
                return call();
            } catch (const std::exception& error) {
                return QString::fromStdString(errorText(error));
            }
        },
        std::move(deliver));
}

QString cancelled() { return uiText("The check was cancelled."); }

// A cancellation carries no words of its own.
QString failureText(const WritingFailure& failure) { return failure.cancelled() ? cancelled() : failure.message(); }

// These words go into the message as they are, untranslated. A value outside the enumerators gives
// an empty string.
QString statusName(quenbar::StepStatus status) {
    switch (status) {
        case quenbar::StepStatus::waiting: return QStringLiteral("waiting");
        case quenbar::StepStatus::running: return QStringLiteral("running");
        case quenbar::StepStatus::complete: return QStringLiteral("complete");
        case quenbar::StepStatus::cached: return QStringLiteral("cached");
        case quenbar::StepStatus::failed: return QStringLiteral("failed");
        case quenbar::StepStatus::skipped: return QStringLiteral("skipped");
    }
    return {};
}

}  // namespace

// The state of one run, shared by the callbacks it has pending, so it stays valid even after the
// runner has let go of it.
struct EditorialRunner::Run {
    // The handle the run started with. Its steps keep using it, even if the host switches to
    // another library meanwhile.
    std::shared_ptr<Library> library;
    quenbar::ReviewHeader header;
    quenbar::ToolLaunch launch;
    quenbar::CheckScope scope;
    std::size_t step = 0;
    // A set, so a finding reported by two steps counts once in the final summary.
    std::set<std::string> findingIds;
    // One entry per completed step; progress, failure and summary lines are added to a copy for
    // display.
    QStringList lines;
    bool dropped = false;

    // The AI step under way.
    quenbar::ToolInfo tool;
    // The request, the check before the second pass and the save must all be given the same
    // instructions, so they are joined once per step and kept.
    std::string instructions;
    quenbar::EditorialAiCheck check;
    // The configuration in force when the first prompt was sent, compared later to notice a change
    // between the two passes.
    WritingConfiguration configuration;
    // Starts as the model's reply and is replaced by the reviewed version, so save always stores
    // what this holds.
    std::string firstReply;
    std::optional<quenbar::EditorialCandidateReview> review;
    // Set while a request to the model is out, so that it can be cancelled.
    std::optional<QUuid> send;

    // Valid only while step is below the number of steps; nextStep checks this before using it.
    const quenbar::WorkflowStep& current() const { return launch.steps[step]; }
};

EditorialRunner::EditorialRunner(EditorialRunnerHost host, QObject* parent) : QObject(parent), host_(std::move(host)) {}

EditorialRunner::~EditorialRunner() {
    if (!run_) return;
    // Callbacks may still hold the run, so it is marked as dropped before its request is
    // cancelled.
    run_->dropped = true;
    if (run_->send) host_.writing().cancel(*run_->send);
}

// True for the run the runner currently holds. A callback from an older run fails the pointer
// comparison even when a new one has started.
bool EditorialRunner::live(const std::shared_ptr<Run>& run) const { return run && run == run_ && !run->dropped; }

// Any text other than the two compared here means the whole manuscript. The comparison uses the
// English texts, so callers must pass the untranslated scope.
quenbar::CheckScope EditorialRunner::scopeFor(const QString& checkScope, const std::string& chapter, const QString& query) {
    if (checkScope == QLatin1String("Current chapter")) return {quenbar::CheckScope::chapter{chapter}};
    if (checkScope == QLatin1String("Selected passage"))
        return {quenbar::CheckScope::passage{chapter, query.toStdString()}};
    return {quenbar::CheckScope::manuscript{}};
}

void EditorialRunner::start(const quenbar::ReviewHeader& header, const std::string& pinId, const quenbar::CheckScope& scope) {
    // One run at a time: a second start is ignored without a message, as is one without a library.
    if (running_ || !host_.library()) return;
    std::optional<quenbar::ToolLaunch> launch;
    try {
        launch = host_.library()->editorialCatalogForSurface(pinId);
    } catch (const std::exception&) {
        return;
    }
    // A pin that resolves to nothing leaves the previous run and its message untouched, since no
    // state has changed yet.
    if (!launch) return;
    auto run = std::make_shared<Run>();
    run->library = host_.library();
    run->header = header;
    run->launch = std::move(*launch);
    run->scope = scope;
    run_ = run;
    running_ = true;
    stopRequested_ = false;
    runProject_ = header.projectId;
    setMessage(uiText("Running…"));
    // The first step is queued, so start returns to its caller before any step begins.
    QMetaObject::invokeMethod(this, [this, run] { nextStep(run); }, Qt::QueuedConnection);
}

void EditorialRunner::requestStop() {
    // Only a flag is set. The step under way completes and keeps its results; nextStep reads the
    // flag before the next one.
    if (!running_ || stopRequested_) return;
    stopRequested_ = true;
    emit changed();
}

void EditorialRunner::setMessage(const QString& message) {
    checkMessage_ = message;
    emit changed();
}

void EditorialRunner::nextStep(std::shared_ptr<Run> run) {
    if (!live(run)) return;
    // The stop flag is tested as well as the count, so a stop requested during the last step still
    // ends with the stopped message.
    if (stopRequested_ || run->step >= run->launch.steps.size()) return finish(run);
    const auto& step = run->current();
    run->tool = quenbar::bindings::editorialResolveTool(step.preset, run->header.manuscriptLanguage);
    // The running line is joined to a temporary list and not to run->lines, so it disappears once
    // the step adds its own result.
    setMessage(QStringList(run->lines + QStringList{QString::fromStdString(run->tool.label) + QStringLiteral(" · Running…")})
                   .join(u'\n'));
    if (run->tool.free) return ruleStep(run);
    // The permission is checked when the step is reached, so rule steps placed before it have
    // already run and kept their findings.
    if (!run->header.aiAllowed) return failStep(run, uiText("Allow AI checks in this manuscript’s settings first."));
    aiStep(run);
}

void EditorialRunner::ruleStep(std::shared_ptr<Run> run) {
    const auto& h = run->header;
    // The lambda captures copies of the values it needs, so the pool thread does not touch the
    // Run.
    onPool<quenbar::CheckOutcome>(this, [library = run->library, id = h.projectId, preset = run->current().preset,
                                   scope = run->scope, revision = h.revision] {
        return library->editorialCheckRun(id, preset, scope, revision);
    }, [this, run](const CoreOutcome<quenbar::CheckOutcome>& outcome) {
        if (!live(run)) return;
        if (const auto* failure = std::get_if<QString>(&outcome)) return failStep(run, *failure);
        finishStep(run, std::get<quenbar::CheckOutcome>(outcome));
    });
}

void EditorialRunner::aiStep(std::shared_ptr<Run> run) {
    QStringList parts;
    // The workflow's instructions come before the step's, and empty ones are skipped: "A" and "B"
    // give two lines, "A" alone gives one without a trailing break.
    for (const auto& text : {run->launch.instructions, run->current().instructions})
        if (!text.empty()) parts << QString::fromStdString(text);
    run->instructions = parts.join(u'\n').toStdString();
    const auto& h = run->header;
    onPool<quenbar::EditorialAiCheck>(this, [library = run->library, id = h.projectId, preset = run->current().preset,
                                       scope = run->scope, revision = h.revision, instructions = run->instructions] {
        return library->editorialAiCheckRequest(id, preset, scope, revision, instructions);
    }, [this, run](const CoreOutcome<quenbar::EditorialAiCheck>& outcome) {
        if (!live(run)) return;
        if (const auto* failure = std::get_if<QString>(&outcome)) return failStep(run, *failure);
        run->check = std::get<quenbar::EditorialAiCheck>(outcome);
        // A cached result ends the step at once, without a request to the model.
        if (run->check.cachedResult) return finishStep(run, *run->check.cachedResult);
        run->configuration = host_.writing().configuration();
        WritingRequest request;
        request.prompt = run->check.prompt;
        request.feature = QString::fromStdString(run->tool.pinId);
        run->send = host_.writing().send(request, [this, run](const WritingOutcome& reply) {
            if (!live(run)) return;
            // The request is over, so its id is cleared and a later cancellation will not refer to
            // it.
            run->send.reset();
            if (const auto* failure = std::get_if<WritingFailure>(&reply)) return failStep(run, failureText(*failure));
            firstReply(run, std::get<QString>(reply));
        });
    });
}

// Decides what follows the first reply: save it as it is, save it with no candidate kept, or ask
// for a second pass.
void EditorialRunner::firstReply(std::shared_ptr<Run> run, const QString& reply) {
    run->firstReply = reply.toStdString();
    try {
        run->review = quenbar::bindings::editorialCandidateReviewRequest(run->check, run->firstReply);
        // No review request means the reply needs no second pass.
        if (!run->review) return save(run);
        if (host_.writing().configuration() != run->configuration)
            return failStep(run, cancelled());
        // With no indices to judge, a second request would have nothing to ask, so an answer that
        // retains nothing is applied locally and saved.
        if (run->review->indices.empty()) {
            run->firstReply = quenbar::bindings::editorialCandidateReviewApply(run->firstReply, *run->review,
                                                                                R"({"retain":[]})");
            return save(run);
        }
    } catch (const std::exception& error) {
        return failStep(run, QString::fromStdString(errorText(error)));
    }
    secondPass(run);
}

// Builds the request again from the current library and compares its hash with the first one
// before spending a second request. If they differ, the review would judge findings against a
// changed text.
void EditorialRunner::secondPass(std::shared_ptr<Run> run) {
    const auto& h = run->header;
    onPool<std::string>(this, [library = run->library, id = h.projectId, preset = run->current().preset,
                               scope = run->scope,
                         revision = h.revision, instructions = run->instructions] {
        return library->editorialAiCheckRequest(id, preset, scope, revision, instructions).inputHash;
    }, [this, run](const CoreOutcome<std::string>& hash) {
        if (!live(run)) return;
        if (const auto* failure = std::get_if<QString>(&hash)) return failStep(run, *failure);
        // The manuscript, the style sheet or the settings changed while the first reply was out.
        if (std::get<std::string>(hash) != run->check.inputHash || host_.writing().configuration() != run->configuration)
            return failStep(run, cancelled());
        WritingRequest request;
        request.prompt = run->review->prompt;
        request.feature = QString::fromStdString(run->tool.pinId);
        // The reviewer answers with indices, not with findings of the tool's shape.
        request.plainText = true;
        run->send = host_.writing().send(request, [this, run](const WritingOutcome& reply) {
            if (!live(run)) return;
            run->send.reset();
            if (const auto* failure = std::get_if<WritingFailure>(&reply)) return failStep(run, failureText(*failure));
            try {
                // The second answer does not replace the first; it is applied to it, and the
                // result takes the place of the first reply for save.
                run->firstReply = quenbar::bindings::editorialCandidateReviewApply(
                    run->firstReply, *run->review, std::get<QString>(reply).toStdString());
            } catch (const std::exception& error) {
                return failStep(run, QString::fromStdString(errorText(error)));
            }
            save(run);
        });
    });
}

void EditorialRunner::save(std::shared_ptr<Run> run) {
    const auto& h = run->header;
    // The input hash goes along with the reply, so the core receives both the result and the input
    // it was made from.
    onPool<quenbar::CheckOutcome>(this, [library = run->library, id = h.projectId, preset = run->current().preset,
                                   scope = run->scope, revision = h.revision, instructions = run->instructions,
                                   hash = run->check.inputHash, reply = run->firstReply] {
        return library->editorialAiCheckSave(id, preset, scope, revision, instructions, hash, reply);
    }, [this, run](const CoreOutcome<quenbar::CheckOutcome>& outcome) {
        if (!live(run)) return;
        if (const auto* failure = std::get_if<QString>(&outcome)) return failStep(run, *failure);
        finishStep(run, std::get<quenbar::CheckOutcome>(outcome));
    });
}

// Records a step's result and moves on. With the label "Pacing", status complete and one coverage
// line, the entry is "Pacing · complete" followed by that line.
void EditorialRunner::finishStep(std::shared_ptr<Run> run, const quenbar::CheckOutcome& outcome) {
    run->findingIds.insert(outcome.findingIds.begin(), outcome.findingIds.end());
    QString line = QString::fromStdString(run->tool.label) + QStringLiteral(" · ") + statusName(outcome.status) + u'\n';
    QStringList coverage;
    for (const auto& text : outcome.coverage.lines) coverage << QString::fromStdString(text);
    run->lines << line + coverage.join(u'\n');
    // The index must advance before nextStep, which would otherwise run the same step again.
    ++run->step;
    nextStep(run);
}

// Ends the whole run, not just the step: later steps are not started, and the lines of the
// completed ones stay above the error.
void EditorialRunner::failStep(std::shared_ptr<Run> run, const QString& message) {
    // Cleared before setMessage, because that emits changed and listeners read running() to choose
    // their buttons.
    running_ = false;
    setMessage(QStringList(run->lines + QStringList{message}).join(u'\n'));
    host_.alert(message.toStdString());
}

void EditorialRunner::finish(std::shared_ptr<Run> run) {
    // The count is the number of distinct finding ids over all completed steps, written in the
    // user's number format.
    const QString summary = stopRequested_ ? uiText("Workflow stopped. Completed results are kept.")
                                           : uiFormat("{count} findings", {{"count", QLocale().toString(qulonglong(run->findingIds.size()))}});
    running_ = false;
    setMessage(QStringList(run->lines + QStringList{summary}).join(u'\n'));
}

void EditorialRunner::libraryChanged() {
    // The handles are compared, so a notice that leaves the same library in place does not disturb
    // a run.
    if (!run_ || run_->library == host_.library()) return;
    // The step on the pool finishes against its own handle; nothing of it comes back.
    run_->dropped = true;
    if (run_->send) host_.writing().cancel(*run_->send);
    // With run_ empty, live fails for any callback still to come.
    run_.reset();
    running_ = false;
    stopRequested_ = false;
    // Without a project id the panel's status no longer matches any manuscript and stays empty.
    runProject_.reset();
    // Comes last, since it emits changed and listeners should then see the cleared state.
    setMessage(QString());
}
