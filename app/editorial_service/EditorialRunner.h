#pragma once
// Runs one editorial tool or workflow over a client manuscript. The library model owns
// the runner, so a run outlives the desk that started it and a desk made during a run
// shows it. Core calls go to the thread pool with the run's own library handle and come
// back queued; model requests go through the writing connection. A closed library ends
// the run after its step, aborts its model request and drops whatever arrives late.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QString>

#include <quenbar/bindings.h>
#include <quenbar/records.h>

class WritingConnection;

// What a run takes from the library model that owns the runner.
struct EditorialRunnerHost {
    std::function<const std::shared_ptr<quenbar::bindings::BookLibrary>&()> library;
    std::function<WritingConnection&()> writing;
    std::function<void(const std::string&)> alert;
};

class EditorialRunner : public QObject {
    Q_OBJECT
public:
    explicit EditorialRunner(EditorialRunnerHost host, QObject* parent = nullptr);
    ~EditorialRunner() override;

    bool running() const { return running_; }
    bool stopRequested() const { return stopRequested_; }
    const std::optional<std::string>& runProject() const { return runProject_; }
    const QString& checkMessage() const { return checkMessage_; }

    // The scope a run checks, from the desk's review scope and its chapter and find text.
    static quenbar::CheckScope scopeFor(const QString& checkScope, const std::string& chapter, const QString& query);

    // Starts the launch behind the pin; does nothing while a run is going on or when the
    // pin opens nothing.
    void start(const quenbar::ReviewHeader& header, const std::string& pinId, const quenbar::CheckScope& scope);
    // The current tool finishes and its findings are kept; no further tool starts.
    void requestStop();
    // The owner opened another library or closed it: a run of the old one ends.
    void libraryChanged();

signals:
    void changed();

private:
    struct Run;
    void nextStep(std::shared_ptr<Run> run);
    void ruleStep(std::shared_ptr<Run> run);
    void aiStep(std::shared_ptr<Run> run);
    void firstReply(std::shared_ptr<Run> run, const QString& reply);
    void secondPass(std::shared_ptr<Run> run);
    void save(std::shared_ptr<Run> run);
    void finishStep(std::shared_ptr<Run> run, const quenbar::CheckOutcome& outcome);
    void failStep(std::shared_ptr<Run> run, const QString& message);
    void finish(std::shared_ptr<Run> run);
    bool live(const std::shared_ptr<Run>& run) const;
    void setMessage(const QString& message);

    EditorialRunnerHost host_;
    std::shared_ptr<Run> run_;
    bool running_ = false;
    bool stopRequested_ = false;
    std::optional<std::string> runProject_;
    QString checkMessage_;
};
