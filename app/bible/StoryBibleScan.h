#pragma once
// The story-bible scan sheet: the writer's model reads the book passage by passage (a
// quick sample, or the whole book once per model, resumable) and proposes entries, which
// are listed below to be added or dismissed. The core cuts, samples, prompts, reads the
// replies and keeps the progress; the sheet sends one passage at a time and shows it.

#include <QHash>
#include <QUuid>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/records.h>

#include "controls/Sheet.h"
#include "writing_ai_service/WritingConfiguration.h"

class LibraryModel;
class ProgressBar;
class QLabel;
class QVBoxLayout;
class ScanSuggestionCard;
class Segmented;
class StyledButton;
class WritingConnection;

class StoryBibleScan : public Sheet {
    Q_OBJECT
public:
    struct ScanSettings {
        bool full = false;
        WritingConfiguration configuration;
        bool operator==(const ScanSettings&) const = default;
    };
    struct ScanPlan {
        ScanSettings settings;
        bool wideContext = false;
        int totalPassages = 0;
        // Still to read; a full scan drops the first after each finished passage.
        std::vector<quenbar::BibleScanPassage> passages;
    };

    // `updated` runs after each suggestion added or dismissed.
    StoryBibleScan(LibraryModel& model, std::string bookId, std::function<void()> updated, QWidget* parent = nullptr);
    ~StoryBibleScan() override;

    // The service's raw value, ":" and the model: full-scan progress is kept under it.
    static QString scanSource(const WritingConfiguration& configuration);

    bool full() const { return full_; }
    void setFull(bool full);
    const std::optional<ScanPlan>& plan() const { return plan_; }
    // The plan made for the current settings, or none.
    const ScanPlan* displayedPlan() const;
    const std::vector<quenbar::BibleCandidate>& proposals() const { return proposals_; }
    const QString& status() const { return status_; }
    int finished() const { return finished_; }
    bool running() const { return running_.has_value(); }
    QString coverageText() const;
    QString scanButtonText() const;
    bool canScan() const;

    void startScan();
    void stopScan();
    void setName(const std::string& suggestionId, const QString& name);
    void decide(const std::string& suggestionId, bool accept);
    std::vector<ScanSuggestionCard*> cards() const;

signals:
    void stateChanged();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    struct Run {
        int serial = 0;
        ScanSettings settings;
        bool wide = false;
        std::optional<QString> source;
        std::vector<quenbar::BibleScanPassage> queue;
        std::size_t next = 0;
        std::optional<QUuid> send;
    };
    ScanSettings currentSettings() const;
    void prepare();
    void buildPlan(const ScanSettings& settings, bool wide, std::function<void(const ScanPlan&)> ready,
                   std::function<void(const QString&)> failed);
    void beginPassages(int serial);
    void step(int serial);
    bool current(int serial) const { return running_ && running_->serial == serial; }
    void fail(int serial, const std::optional<QString>& message);
    void refresh();
    void showProposals();

    LibraryModel& model_;
    WritingConnection& connection_;
    std::string bookId_;
    std::function<void()> updated_;
    bool full_ = false;
    std::optional<ScanPlan> plan_;
    std::optional<ScanSettings> prepared_;
    std::vector<quenbar::BibleCandidate> proposals_;
    QHash<QString, QString> names_;
    QString status_;
    int finished_ = 0;
    std::optional<Run> running_;
    int serial_ = 0;
    int preparation_ = 0;

    Segmented* coverage_;
    QLabel* coverageLine_;
    ProgressBar* progress_;
    StyledButton* stop_;
    StyledButton* scan_;
    QLabel* statusLine_;
    QLabel* header_;
    QWidget* list_;
    QVBoxLayout* cards_;
};
