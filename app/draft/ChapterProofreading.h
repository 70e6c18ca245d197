#pragma once
// The chapter editor's proofreading: the core's rule checks over the chapter as last
// saved, a moment after each completed save, with the checks the writer chose; and,
// when an AI check is chosen and the writing AI is ready, the writer's model over the
// passage around the caret a few seconds after the save. Each pass is keyed by what it
// depends on; a new key cancels the running pass, and a cancelled pass changes nothing.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "ProseTextView.h"
#include "writing_ai_service/WritingConfiguration.h"

class CreditsPause;
class LibraryModel;
class QTimer;

class ChapterProofreading : public QObject {
    Q_OBJECT
public:
    // What the local pass depends on.
    struct ProofRequest {
        std::optional<std::string> chapter;
        int64_t revision = 0;
        std::optional<quenbar::ProofreadSettings> settings;
        bool operator==(const ProofRequest&) const = default;
    };
    // What the AI pass depends on besides the document.
    struct AIProofRequest {
        bool paused = false;
        ProofRequest document;
        WritingConfiguration config;
        int retry = 0;
        bool operator==(const AIProofRequest&) const = default;
    };
    // How long after a save the passage goes to the model.
    static constexpr int aiDelayMs = 3000;

    // While `pause` holds, the AI pass does not run; the local one is not affected.
    ChapterProofreading(LibraryModel& model, const CreditsPause& pause, QObject* parent = nullptr);
    ~ChapterProofreading() override;

    // While the editor screen shows, the pass follows its key; stopping cancels it.
    void start();
    void stop();

    const std::vector<quenbar::ProofreadIssue>& localIssues() const { return localIssues_; }
    const std::vector<quenbar::ProofreadIssue>& aiIssues() const { return aiIssues_; }
    // Local issues first, then the model's.
    std::vector<quenbar::ProofreadIssue> combinedIssues() const;
    // Raised whenever the issues are replaced, so the editor places its marks again.
    int proofRevision() const { return proofRevision_; }

    // A model request is in flight.
    bool proofBusy() const { return proofBusy_; }
    // Why the last AI pass failed, for the error row.
    const std::optional<QString>& proofError() const { return proofError_; }
    // "Retry AI proofreading": the AI pass runs again.
    void retryAI();

    // Selects and scrolls to an issue's text in the editor, even the same one again.
    void revealIssue(const quenbar::ProofreadIssue& issue);

signals:
    void issuesChanged();
    void busyChanged();
    void errorChanged();

private:
    ProofRequest currentRequest() const;
    void follow();
    void runLocal();
    void setLocalIssues(std::vector<quenbar::ProofreadIssue> issues);
    void followAI();
    void runAI();
    void finishAI(const std::string& token, QPointer<quenbar::editor::ProseTextView> editor,
                  const quenbar::editor::ProseTextView::ProofreadingPassage& passage, const QString& reply);
    void setAIIssues(std::vector<quenbar::ProofreadIssue> issues);
    void setBusy(bool busy);
    void setError(std::optional<QString> error);
    void cancelRequest();

    LibraryModel& model_;
    const CreditsPause& pause_;
    bool running_ = false;
    std::optional<ProofRequest> localKey_;
    // Each pass holds the generation it started in; a newer one makes it stale.
    std::shared_ptr<uint64_t> localGeneration_ = std::make_shared<uint64_t>(0);
    QTimer* localWait_;
    std::vector<quenbar::ProofreadIssue> localIssues_;
    std::optional<AIProofRequest> aiKey_;
    std::shared_ptr<uint64_t> aiGeneration_ = std::make_shared<uint64_t>(0);
    QTimer* aiWait_;
    std::optional<QUuid> aiRequest_;
    std::vector<quenbar::ProofreadIssue> aiIssues_;
    bool proofBusy_ = false;
    std::optional<QString> proofError_;
    int proofRetry_ = 0;
    int proofRevision_ = 0;
};
