/*
 * Schedules both proofreading passes and runs the local one in the background. Model,
 * configuration and pause signals all lead to follow(), which compares a snapshot of the inputs
 * with the stored key; a difference raises the pass's generation and restarts its single-shot
 * timer, and the timeout starts the work. A result carries the generation it began with and is
 * dropped if that has since moved on. Nothing is scheduled before start() or after stop().
 */
#include "draft/ChapterProofreading.h"

#include <algorithm>
#include <QPointer>
#include <QTimer>

#include <quenbar/bindings.h>

#include "BackgroundWork.h"
#include "draft/CreditsPause.h"
#include "library/LibraryModel.h"
#include "writing_ai_service/WritingConnection.h"

ChapterProofreading::ChapterProofreading(LibraryModel& model, const CreditsPause& pause, QObject* parent)
    : QObject(parent), model_(model), pause_(pause) {
    localWait_ = new QTimer(this);
    localWait_->setSingleShot(true);
    connect(localWait_, &QTimer::timeout, this, &ChapterProofreading::runLocal);
    aiWait_ = new QTimer(this);
    aiWait_->setSingleShot(true);
    connect(aiWait_, &QTimer::timeout, this, &ChapterProofreading::runAI);
    // One user action may raise several of these signals; the key comparison in follow() turns the
    // repeats into no-ops.
    for (auto changed : {&LibraryModel::openTokenChanged, &LibraryModel::documentRevisionChanged,
                         &LibraryModel::proofSettingsChanged})
        connect(&model_, changed, this, &ChapterProofreading::follow);
    connect(&model_.writingAI(), &WritingConnection::configurationChanged, this, &ChapterProofreading::follow);
    connect(&pause_, &CreditsPause::changed, this, &ChapterProofreading::follow);
}

// The counters live behind shared pointers, so a callback that outlives this object can still read
// them, find itself stale and return before using any member.
ChapterProofreading::~ChapterProofreading() {
    ++*localGeneration_;
    ++*aiGeneration_;
    cancelRequest();
}

std::vector<quenbar::ProofreadIssue> ChapterProofreading::combinedIssues() const {
    std::vector<quenbar::ProofreadIssue> issues = localIssues_;
    issues.insert(issues.end(), aiIssues_.begin(), aiIssues_.end());
    return issues;
}

void ChapterProofreading::start() {
    if (running_) return;
    running_ = true;
    // Empty keys match no request, so follow() schedules both passes even if nothing changed since
    // the last run.
    localKey_.reset();
    aiKey_.reset();
    follow();
}

// Issues already found stay in place; only pending and running work is abandoned.
void ChapterProofreading::stop() {
    running_ = false;
    localKey_.reset();
    ++*localGeneration_;
    localWait_->stop();
    aiKey_.reset();
    ++*aiGeneration_;
    aiWait_->stop();
    cancelRequest();
}

ChapterProofreading::ProofRequest ChapterProofreading::currentRequest() const {
    return {model_.openToken(), model_.documentRevision(), model_.proofSettings()};
}

void ChapterProofreading::follow() {
    if (!running_) return;
    // Runs before the local comparison, because a pause, configuration or retry change leaves the
    // local key equal and would return early below.
    followAI();
    const ProofRequest key = currentRequest();
    if (localKey_ == key) return;
    localKey_ = key;
    ++*localGeneration_;
    localWait_->stop();
    const auto& settings = key.settings;
    if (settings && settings->enabled && !settings->checks.empty()) {
        // Marks of a check just switched off go at once rather than at the next pass.
        std::vector<quenbar::ProofreadIssue> kept = localIssues_;
        std::erase_if(kept, [&](const quenbar::ProofreadIssue& issue) {
            return std::find(settings->checks.begin(), settings->checks.end(), issue.check) == settings->checks.end();
        });
        // erase_if only removes, so an equal size means the same issues and no signal is needed.
        if (kept.size() != localIssues_.size()) setLocalIssues(std::move(kept));
        localWait_->start(static_cast<int>(quenbar::bindings::fixedLimit()));
    } else if (!localIssues_.empty()) {
        setLocalIssues({});
    }
}

void ChapterProofreading::runLocal() {
    const auto settings = model_.proofSettings();
    if (!settings) return;
    const uint64_t generation = *localGeneration_;
    const std::shared_ptr<uint64_t> current = localGeneration_;
    // The worker uses only what it captured here; the result handler tests the generation before
    // it touches this object.
    quenbar::background::run(
        this,
        [document = model_.document(), checks = settings->checks] {
            return quenbar::bindings::proofreadDocument(document, checks);
        },
        [this, generation, current](const std::vector<quenbar::ProofreadIssue>& issues) {
            if (*current != generation) return;
            setLocalIssues(issues);
        });
}

void ChapterProofreading::setLocalIssues(std::vector<quenbar::ProofreadIssue> issues) {
    localIssues_ = std::move(issues);
    // Raised before the signal, so listeners already read the new revision.
    ++proofRevision_;
    emit issuesChanged();
}

void ChapterProofreading::revealIssue(const quenbar::ProofreadIssue& issue) {
    // The span is set first, so whoever reacts to the revision finds the new target.
    model_.setSearchReveal(issue.span);
    model_.setSearchRevealRevision(model_.searchRevealRevision() + 1);
}
