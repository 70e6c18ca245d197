// Background saving: debounce, retries with growing pauses, flush, cancel and stale captures.
#include <QTest>
#include <atomic>
#include <mutex>
#include <stdexcept>

#include "SaveScheduler.h"

using namespace quenbar;
using namespace quenbar::editor;
using namespace std::chrono_literals;

namespace {

Document text(const std::string& words) {
    return Document{{DocBlock{BlockType{BlockType::paragraph{}}, {}, {TextRun{words, {}}}}}};
}

// A save function that records what it was given and fails while told to.
struct Recorder {
    std::mutex lock;
    std::vector<Document> saved;
    std::atomic<int> calls = 0;
    std::atomic<bool> failing = false;
    std::atomic<bool> holding = false;

    SaveScheduler::SaveFunction function() {
        return [this](const Document& document) {
            while (holding) std::this_thread::yield();
            ++calls;
            if (failing) throw std::runtime_error("disk full");
            std::lock_guard guard(lock);
            saved.push_back(document);
        };
    }
    std::vector<Document> snapshot() {
        std::lock_guard guard(lock);
        return saved;
    }
};

SaveScheduler::Capture capture(const std::string& words) {
    return [words] { return std::optional<ProseSnapshot>(ProseSnapshot{text(words)}); };
}

}  // namespace

class SaveSchedulerTest : public QObject {
    Q_OBJECT
private slots:
    void retryPauses_data();
    void retryPauses();
    void burstOfEditsIsOneSaveOfTheLastText();
    void editDuringASaveIsSavedAfterIt();
    void failedSaveIsRetriedAndCounted();
    void failureCountStopsAtTheCap();
    void flushSavesPendingAndRetriesOnce();
    void cancelForgetsEverything();
    void staleCaptureSavesNothing();
    void olderFailureIsIgnored();
    void queuedSavesOutliveTheScheduler();
    void editorTextIsConvertedOnTheSaveThread();
};

void SaveSchedulerTest::retryPauses_data() {
    QTest::addColumn<int>("failures");
    QTest::addColumn<int>("pause");
    const int expected[] = {800, 800, 1600, 3200, 6400, 12800, 25600, 30000, 30000};
    for (int f = 0; f < 9; ++f) QTest::addRow("%d failures", f) << f << expected[f];
    QTest::newRow("at the cap") << SaveScheduler::maxFailures << 30000;
}

void SaveSchedulerTest::retryPauses() {
    QFETCH(int, failures);
    QFETCH(int, pause);
    QCOMPARE(SaveScheduler::retryPause(800ms, failures).count(), pause);
}

void SaveSchedulerTest::burstOfEditsIsOneSaveOfTheLastText() {
    Recorder recorder;
    SaveScheduler scheduler(30ms, recorder.function());
    for (int i = 0; i < 10; ++i) {
        scheduler.schedule(capture("edit " + std::to_string(i)));
        QCoreApplication::processEvents();
    }
    QVERIFY(scheduler.hasUnsaved());
    QVERIFY(QTest::qWaitFor([&] { return recorder.calls == 1; }));
    scheduler.flush();  // nothing left to save: no second call
    QCOMPARE(recorder.snapshot(), std::vector<Document>{text("edit 9")});
    QCOMPARE(scheduler.takePrepared(), std::optional(text("edit 9")));
    QCOMPARE(scheduler.takePrepared(), std::nullopt);
    QVERIFY(!scheduler.hasUnsaved());
}

void SaveSchedulerTest::editDuringASaveIsSavedAfterIt() {
    Recorder recorder;
    recorder.holding = true;
    SaveScheduler scheduler(10ms, recorder.function());
    scheduler.schedule(capture("first"));
    QVERIFY(QTest::qWaitFor([&] { return !scheduler.hasUnsaved(); }));  // taken and queued, held on the save thread
    scheduler.schedule(capture("second"));
    recorder.holding = false;
    scheduler.flush();
    QCOMPARE(recorder.snapshot(), (std::vector<Document>{text("first"), text("second")}));
    QCOMPARE(scheduler.takePrepared(), std::optional(text("second")));
}

void SaveSchedulerTest::failedSaveIsRetriedAndCounted() {
    Recorder recorder;
    recorder.failing = true;
    SaveScheduler scheduler(10ms, recorder.function());
    scheduler.schedule(capture("words"));
    QVERIFY(QTest::qWaitFor([&] { return scheduler.failures() >= 3; }));
    QVERIFY(scheduler.hasUnsaved());
    recorder.failing = false;
    QVERIFY(QTest::qWaitFor([&] { return !recorder.snapshot().empty(); }, 5000));
    QCOMPARE(recorder.snapshot(), std::vector<Document>{text("words")});
    QCOMPARE(scheduler.failures(), 0);
    QVERIFY(!scheduler.hasUnsaved());
    // The document of the first attempt stays the prepared one; retries do not replace it.
    QCOMPARE(scheduler.takePrepared(), std::optional(text("words")));
}

void SaveSchedulerTest::failureCountStopsAtTheCap() {
    Recorder recorder;
    recorder.failing = true;
    SaveScheduler scheduler(0ms, recorder.function());
    scheduler.schedule(capture("words"));
    for (int i = 0; i < 20; ++i) scheduler.flush();
    QCOMPARE(scheduler.failures(), SaveScheduler::maxFailures);
    QVERIFY(recorder.calls > SaveScheduler::maxFailures);
}

void SaveSchedulerTest::flushSavesPendingAndRetriesOnce() {
    Recorder recorder;
    SaveScheduler scheduler(60s, recorder.function());
    scheduler.schedule(capture("pending"));
    scheduler.flush();
    QCOMPARE(recorder.snapshot(), std::vector<Document>{text("pending")});

    recorder.failing = true;
    scheduler.schedule(capture("again"));
    scheduler.flush();  // the save and one immediate retry
    QCOMPARE(recorder.calls.load(), 3);
    QVERIFY(scheduler.hasUnsaved());
    recorder.failing = false;
    scheduler.flush();  // no capture pending: the failed document is retried
    QCOMPARE(recorder.snapshot(), (std::vector<Document>{text("pending"), text("again")}));
    QVERIFY(!scheduler.hasUnsaved());
}

void SaveSchedulerTest::cancelForgetsEverything() {
    Recorder recorder;
    SaveScheduler scheduler(60s, recorder.function());
    scheduler.schedule(capture("never"));
    scheduler.cancel();
    QVERIFY(!scheduler.hasUnsaved());
    QCOMPARE(recorder.calls.load(), 0);

    recorder.failing = true;
    scheduler.schedule(capture("fails"));
    scheduler.flush();
    QVERIFY(scheduler.hasUnsaved());
    scheduler.cancel();
    QVERIFY(!scheduler.hasUnsaved());
    QCOMPARE(scheduler.takePrepared(), std::nullopt);
}

void SaveSchedulerTest::staleCaptureSavesNothing() {
    Recorder recorder;
    SaveScheduler scheduler(10ms, recorder.function());
    bool asked = false;
    scheduler.schedule([&] {
        asked = true;
        return std::optional<ProseSnapshot>();
    });
    QVERIFY(QTest::qWaitFor([&] { return asked; }));
    scheduler.flush();
    QCOMPARE(recorder.calls.load(), 0);
    QVERIFY(!scheduler.hasUnsaved());
    QCOMPARE(scheduler.takePrepared(), std::nullopt);
}

void SaveSchedulerTest::olderFailureIsIgnored() {
    std::atomic<bool> release = false;
    std::atomic<int> calls = 0;
    SaveScheduler scheduler(10ms, [&](const Document& document) {
        ++calls;
        if (document == text("old")) {
            while (!release) std::this_thread::yield();
            throw std::runtime_error("late failure");
        }
    });
    scheduler.schedule(capture("old"));
    QVERIFY(QTest::qWaitFor([&] { return !scheduler.hasUnsaved(); }));  // running, held
    scheduler.schedule(capture("new"));
    QVERIFY(QTest::qWaitFor([&] { return !scheduler.hasUnsaved(); }));  // submitted behind it
    release = true;
    scheduler.flush();
    // Had the old failure counted, its document would wait for a retry.
    QVERIFY(!scheduler.hasUnsaved());
    QCOMPARE(calls.load(), 2);
    QCOMPARE(scheduler.failures(), 0);
    QCOMPARE(scheduler.takePrepared(), std::optional(text("new")));
}

void SaveSchedulerTest::queuedSavesOutliveTheScheduler() {
    Recorder recorder;
    std::thread releaser;
    {
        SaveScheduler scheduler(10ms, recorder.function());
        recorder.holding = true;
        scheduler.schedule(capture("last words"));
        QVERIFY(QTest::qWaitFor([&] { return !scheduler.hasUnsaved(); }));
        releaser = std::thread([&] {
            std::this_thread::sleep_for(20ms);
            recorder.holding = false;
        });
    }
    releaser.join();
    QCOMPARE(recorder.snapshot(), std::vector<Document>{text("last words")});
}

void SaveSchedulerTest::editorTextIsConvertedOnTheSaveThread() {
    std::thread::id saveThread;
    Document received;
    SaveScheduler scheduler(60s, [&](const Document& document) {
        saveThread = std::this_thread::get_id();
        received = document;
    });
    EditorParagraph paragraph;
    paragraph.pieces = {{QStringLiteral("a\u2028b"), {Mark{Mark::bold{}}}, false}};
    EditorText copy{{paragraph}};
    scheduler.schedule([copy] { return std::optional(ProseSnapshot{copy}); });
    scheduler.flush();
    QVERIFY(saveThread != std::this_thread::get_id());
    QCOMPARE(received, (Document{{DocBlock{BlockType{BlockType::paragraph{}}, {}, {TextRun{"a\nb", {Mark{Mark::bold{}}}}}}}}));
}

QTEST_MAIN(SaveSchedulerTest)
#include "save_scheduler_test.moc"
