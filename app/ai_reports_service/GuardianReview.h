#pragma once
// The continuity check of the book in view: the findings of its stored continuity report
// as the core placed them in the current manuscript, each with the writer's decision, the
// scan that makes a new report, and whether to ask for a rating. The core keeps the report
// and the decisions; this model holds the last snapshot it loaded and guards every wait
// against another book and against newer loads and scans.

#include <QObject>
#include <QString>
#include <QUuid>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

class FullAiReport;
class QSettings;
class WritingConnection;

class GuardianReview : public QObject {
    Q_OBJECT
public:
    using Library = quenbar::bindings::BookLibrary;
    static constexpr const char* reportID = "analysis:ai-continuity";
    static constexpr const char* ratingPromptedKey = "quenbar.guardian.ratingPrompted.v1";
    static constexpr int justFinishedMs = 4000;

    GuardianReview(QSettings& defaults, WritingConnection& connection, QObject* parent = nullptr);
    ~GuardianReview() override;

    const std::vector<quenbar::GuardianIssue>& issues() const { return issues_; }
    const QString& summary() const { return summary_; }
    int64_t unmatchedSources() const { return unmatchedSources_; }
    bool hasReport() const { return hasReport_; }
    const std::optional<quenbar::ReportInput>& savedInput() const { return savedInput_; }
    const QString& message() const { return message_; }
    const std::optional<QString>& scanProgress() const { return scanProgress_; }
    bool justFinished() const { return justFinished_; }
    const std::optional<std::string>& book() const { return book_; }
    bool offersRating() const { return offersRating_; }

    void selectBook(const std::optional<std::string>& bookID);
    // Null on success (a dropped, overtaken result counts as one), else the read's failure.
    using Reloaded = std::function<void(std::exception_ptr)>;
    void reload(std::shared_ptr<Library> library, const std::string& bookID, Reloaded done = {});
    // Saves the owner's pending edits first and again before each step; the scan ends
    // with the owner, or once they cannot be saved.
    void startScan(QObject& owner, std::function<bool()> flushPendingSave, std::shared_ptr<Library> library,
                   const std::string& bookID);
    void cancelScan();
    void decide(const quenbar::GuardianIssue& issue, std::optional<quenbar::GuardianDecision> decision,
                Library& library, const std::string& bookID);
    bool isScanning() const { return scan_ != nullptr; }
    std::vector<quenbar::GuardianIssue> openIssues() const;
    std::vector<quenbar::GuardianIssue> issuesInChapter(const std::optional<std::string>& chapterID) const;
    void markRatingPrompted();
    void offerRating();

signals:
    // Any field above changed.
    void changed();

private:
    struct Scan;
    struct Read;
    static Read read(Library& library, const std::string& bookID);
    void runWhole(const std::shared_ptr<Scan>& scan);
    void runOneRequest(const std::shared_ptr<Scan>& scan);
    void stored(const std::shared_ptr<Scan>& scan);
    void fail(const std::shared_ptr<Scan>& scan, const QString& text);
    void finish(const std::shared_ptr<Scan>& scan);
    bool keepsScanning(const std::shared_ptr<Scan>& scan) const;
    template <typename T>
    void set(T& field, T value);

    WritingConnection& connection_;
    QSettings& defaults_;
    std::vector<quenbar::GuardianIssue> issues_;
    QString summary_;
    int64_t unmatchedSources_ = 0;
    bool hasReport_ = false;
    std::optional<quenbar::ReportInput> savedInput_;
    QString message_;
    std::optional<QString> scanProgress_;
    bool justFinished_ = false;
    std::optional<std::string> book_;
    bool offersRating_ = false;
    std::shared_ptr<Scan> scan_;
    QUuid loadID_ = QUuid::createUuid();
    QUuid finishID_ = QUuid::createUuid();
    // Kept as long as the model, so a failed whole-manuscript scan resumes on the next one.
    FullAiReport* fullRun_;
};
