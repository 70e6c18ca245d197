// The AI pass of the chapter editor's proofreading: the passage around the caret goes
// to the writer's model with the core's prompt, and the core reads the reply into
// issues placed in the chapter. A reply for a chapter, editor or passage that has
// changed meanwhile is dropped without a word.

#include <QTimer>
#include <algorithm>

#include <quenbar/bindings.h>

#include "draft/ChapterProofreading.h"
#include "draft/CreditsPause.h"
#include "library/LibraryModel.h"
#include "writing_ai_service/WritingConnection.h"

using quenbar::editor::ProseTextView;

namespace {

// Only these two checks need the model: a list holding cliche alone gives true, a list with
// neither gives false, and disabled settings give false whatever is listed.
bool wantsAI(const quenbar::ProofreadSettings& settings) {
    const auto& checks = settings.checks;
    return settings.enabled && (std::find(checks.begin(), checks.end(), quenbar::ProofreadCheck::showDontTell) !=
                                    checks.end() ||
                                std::find(checks.begin(), checks.end(), quenbar::ProofreadCheck::cliche) != checks.end());
}

}  // namespace

void ChapterProofreading::retryAI() {
    // The count is part of the AI key, so going from 0 to 1 makes an otherwise identical request
    // differ and run again. The local key does not hold it, so the local pass is not repeated.
    ++proofRetry_;
    follow();
}

// Old issues, error and busy state are cleared before the checks on whether a new pass may run, so
// pausing or switching the AI checks off leaves no outdated marks behind.
void ChapterProofreading::followAI() {
    const AIProofRequest key{pause_.aiPaused(), currentRequest(), model_.writingAI().configuration(), proofRetry_};
    if (aiKey_ == key) return;
    aiKey_ = key;
    // Raised before cancelRequest(), so an outcome reported during the cancellation is already
    // stale.
    ++*aiGeneration_;
    aiWait_->stop();
    cancelRequest();
    if (!aiIssues_.empty()) setAIIssues({});
    setError(std::nullopt);
    setBusy(false);
    const auto& settings = key.document.settings;
    // The key is kept even when no pass starts; a later change in pause, readiness or settings
    // makes a different key and comes through here again.
    if (key.paused || !key.config.isReady() || !settings || !wantsAI(*settings)) return;
    aiWait_->start(aiDelayMs);
}

// Takes the passage when the timer fires, not when the save happened. If a precondition is missing
// it returns quietly, and the next attempt waits for a changed key or a retry.
void ChapterProofreading::runAI() {
    const auto settings = model_.proofSettings();
    ProseTextView* editor = LibraryModel::keyWindowEditor();
    if (!settings || !editor || !model_.openToken()) return;
    const auto passage = editor->proofreadingPassage();
    if (!passage) return;
    const std::string token = *model_.openToken();
    const QPointer<ProseTextView> remembered(editor);
    // Without a selected book the language is "und", the standard tag for undetermined.
    const auto book = model_.selectedBook();
    const quenbar::WritingPrompt prompt = quenbar::bindings::proofreadRequest(
        passage->text.toStdString(), book ? book->manuscriptLanguage : "und", settings->checks);
    setBusy(true);
    const uint64_t generation = *aiGeneration_;
    const std::shared_ptr<uint64_t> current = aiGeneration_;
    const QPointer<ChapterProofreading> self(this);
    aiRequest_ = model_.writingAI().send(
        WritingRequest{prompt, QStringLiteral("proofread")},
        [self, current, generation, token, remembered, passage = *passage](const WritingOutcome& outcome) {
            // The order matters: self is null once this object is gone, and only then may the
            // members below be used. A newer generation has already reset the busy state, so a
            // stale outcome leaves it alone.
            if (!self || *current != generation) return;
            self->aiRequest_.reset();
            if (const auto* failure = std::get_if<WritingFailure>(&outcome)) {
                if (failure->cancelled()) return;
                self->setBusy(false);
                self->setError(failure->message());
                return;
            }
            self->finishAI(token, remembered, passage, std::get<QString>(outcome));
        });
}

void ChapterProofreading::finishAI(const std::string& token, QPointer<ProseTextView> editor,
                                   const ProseTextView::ProofreadingPassage& passage, const QString& reply) {
    // The generation follows only the keyed inputs, and which editor is in the key window is not
    // one of them, so the target is tested again here. The guarded pointer turns null if the
    // editor was destroyed during the request.
    const bool stale = model_.openToken() != token || !editor || LibraryModel::keyWindowEditor() != editor.data() ||
                       !editor->isPassageCurrent(passage);
    if (stale) {
        setBusy(false);
        return;
    }
    const auto settings = model_.proofSettings();
    try {
        // Parsing finishes before setAIIssues() is entered, so a reply that cannot be read throws
        // with the issue list untouched and ends as an error message.
        setAIIssues(quenbar::bindings::proofreadReplyParse(passage.text.toStdString(), passage.start,
                                                           reply.toStdString(),
                                                           settings ? settings->checks : std::vector<quenbar::ProofreadCheck>{}));
    } catch (const std::exception& error) {
        setBusy(false);
        setError(QString::fromStdString(LibraryModel::errorMessage(error)));
        return;
    }
    setBusy(false);
}

void ChapterProofreading::setAIIssues(std::vector<quenbar::ProofreadIssue> issues) {
    aiIssues_ = std::move(issues);
    // Shares one counter with the local issues, so a change in either list counts as a new
    // revision.
    ++proofRevision_;
    emit issuesChanged();
}

void ChapterProofreading::setBusy(bool busy) {
    // Signals only on a real change, which lets followAI() reset the state on every new key
    // without disturbing listeners.
    if (proofBusy_ == busy) return;
    proofBusy_ = busy;
    emit busyChanged();
}

void ChapterProofreading::setError(std::optional<QString> error) {
    if (proofError_ == error) return;
    proofError_ = std::move(error);
    emit errorChanged();
}

void ChapterProofreading::cancelRequest() {
    // The id is cleared before cancel() is called, so a repeated or nested call finds nothing left
    // to cancel.
    if (const auto request = std::exchange(aiRequest_, std::nullopt)) model_.writingAI().cancel(*request);
}
