#pragma once
// A whole-manuscript report run: the core's scan stepped pass by pass, each pass sent
// through the writing connection, with progress before every pass. A run that fails or is
// cancelled keeps nothing; the next one prepares a new scan.

#include <QObject>
#include <QString>
#include <QUuid>
#include <cstdint>
#include <functional>
#include <memory>
#include <variant>

#include <quenbar/bindings.h>

#include "writing_ai_service/WritingConnection.h"

class FullAiReport : public QObject {
    Q_OBJECT
public:
    using Scan = quenbar::bindings::FullAiReport;
    using Library = quenbar::bindings::BookLibrary;
    using Progress = std::function<void(uint32_t passagesRead, uint32_t totalPassages)>;
    // The finished scan, ready for aiScanSaveState, or how the run ended without one.
    using Outcome = std::variant<std::shared_ptr<Scan>, WritingFailure>;
    using Done = std::function<void(const Outcome&)>;

    explicit FullAiReport(WritingConnection& connection, QObject* parent = nullptr);
    ~FullAiReport() override;

    // `done` runs later on the main thread, exactly once; a newer run or cancel() ends this one.
    void runFullReport(std::shared_ptr<Library> library, const QString& bookID, const QString& reportID,
                       Progress progress, Done done);
    void cancel();
    bool running() const { return run_ != nullptr; }

    // The service, the model and the port joined by "|": a scan's passage replies are kept
    // per model, so another model reads the manuscript afresh.
    static QString modelIdentity(const WritingConfiguration& configuration);

private:
    struct Run;
    void prepare(const std::shared_ptr<Run>& run, bool wide);
    void step(const std::shared_ptr<Run>& run);
    void send(const std::shared_ptr<Run>& run, const quenbar::FullAiReportStep& pass);
    void accept(const std::shared_ptr<Run>& run, const QString& reply);
    void finish(const std::shared_ptr<Run>& run, const Outcome& outcome);
    bool stale(const std::shared_ptr<Run>& run) const;
    // Runs `work` off the main thread and hands its result or its core error back to `then`.
    template <typename Result, typename Work, typename Then>
    void offMain(const std::shared_ptr<Run>& run, Work work, Then then);

    WritingConnection& connection_;
    std::shared_ptr<Run> run_;
};
