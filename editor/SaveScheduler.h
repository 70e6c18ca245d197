#pragma once
// Saves the open chapter while the writer types: waits for a pause, converts the
// newest text off the main thread, saves it on one worker thread, and retries failed
// saves with growing pauses.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <quenbar/records.h>

#include "ProseEdit.h"
#include "SerialQueue.h"

namespace quenbar::editor {

class SaveScheduler {
public:
    // Stores one document; throws when the save failed. Runs on the save thread and
    // must never wait for the main thread.
    using SaveFunction = std::function<void(const Document&)>;
    // Answers the text to save, or nothing when there is nothing to save any more.
    using Capture = std::function<std::optional<ProseSnapshot>()>;

    static constexpr int maxFailures = 16;

    SaveScheduler(std::chrono::milliseconds delay, SaveFunction save);
    // Queued saves still run and call the save function, but record nothing here.
    ~SaveScheduler();
    SaveScheduler(const SaveScheduler&) = delete;
    SaveScheduler& operator=(const SaveScheduler&) = delete;

    void schedule(Capture capture);
    // Saves now and waits for the save thread; retries a failed save once.
    void flush();
    // Forgets everything unsaved and waits for the save thread.
    void cancel();
    bool hasUnsaved() const;
    std::optional<Document> takePrepared();
    int failures() const;

    // The pause before the next attempt after `failures` failed saves in a row.
    static std::chrono::milliseconds retryPause(std::chrono::milliseconds delay, int failures);

private:
    struct State {
        std::mutex lock;
        bool alive = true;
        int failures = 0;
        std::optional<Document> prepared;
        std::optional<Document> failed;
        int64_t latest = 0;
    };

    void arm();
    void fire();
    void submit(ProseSnapshot snapshot, bool retry);
    bool takeFailed(std::optional<Document>& document);

    std::chrono::milliseconds delay_;
    SaveFunction save_;
    std::optional<Capture> pending_;
    std::shared_ptr<State> state_;
    std::unique_ptr<QObject> mainThread_;
    std::unique_ptr<QTimer> timer_;
    std::unique_ptr<SerialQueue> queue_;
};

}  // namespace quenbar::editor
