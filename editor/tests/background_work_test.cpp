// Background work: results come back later from the event loop, once, and never to a
// receiver that is gone, also under the schedules that are rare in real runs.
#include <QPointer>
#include <QPromise>
#include <QSemaphore>
#include <QTest>
#include <algorithm>
#include <memory>
#include <stdexcept>
#include <vector>

#include "BackgroundWork.h"

using namespace quenbar;

namespace {

// Every test starts from the ordinary schedule and leaves it so.
struct ScheduleGuard {
    explicit ScheduleGuard(background::Schedule schedule) { background::setSchedule(std::move(schedule)); }
    // Runs also when a failed check returns early from a test, so a special schedule cannot leak
    // into the next one.
    ~ScheduleGuard() { background::setSchedule({}); }
};

// Finishes what is in flight: first the jobs on the pool, then the events they posted. The other
// way round, a job ending late would post after the events were sent.
void drain() {
    QThreadPool::globalInstance()->waitForDone();
    // Two hops: the watcher hears the end, then the delivery runs.
    for (int i = 0; i < 3; ++i) QCoreApplication::sendPostedEvents();
}

}  // namespace

class BackgroundWorkTest : public QObject {
    Q_OBJECT
private slots:
    void aJobThatEndedBeforeTheAttachIsDeliveredLater();
    void aReadyFutureIsDeliveredLater();
    void cancelledAndEmptyFuturesDeliverNothing();
    void aDeletedReceiverHearsNothing();
    void theReceiverMayDeleteItselfOnDelivery();
    void quickJobsEndingBeforeTheAttachAreEachDeliveredOnce();
    void receiversDeletedAsTheirJobsEndHearNothing();
};

void BackgroundWorkTest::aJobThatEndedBeforeTheAttachIsDeliveredLater() {
    // The first member makes the job end before anyone is attached to its future, which seldom
    // happens by itself.
    ScheduleGuard guard({true, {}});
    QObject receiver;
    std::vector<int> got;
    background::run(&receiver, [] { return 42; }, [&](int value) { got.push_back(value); });
    // Even with the result ready, the callback must not run inside run(), as the caller may not
    // have finished setting up.
    QVERIFY(got.empty());
    QTRY_COMPARE(got, std::vector<int>{42});
    // A second delivery would arrive only after the first, so the remaining events are sent before
    // comparing again.
    drain();
    QCOMPARE(got, std::vector<int>{42});
}

void BackgroundWorkTest::aReadyFutureIsDeliveredLater() {
    QObject receiver;
    int calls = 0;
    background::whenDone(&receiver, QtFuture::makeReadyFuture(std::string("ready")), [&](const std::string& value) {
        QCOMPARE(value, std::string("ready"));
        ++calls;
    });
    QCOMPARE(calls, 0);
    QTRY_COMPARE(calls, 1);
}

void BackgroundWorkTest::cancelledAndEmptyFuturesDeliverNothing() {
    QObject receiver;
    int calls = 0;
    {
        QPromise<int> cancelled;
        cancelled.start();
        background::whenDone(&receiver, cancelled.future(), [&](int) { ++calls; });
        cancelled.future().cancel();
        cancelled.finish();
    }
    {
        QPromise<int> empty;
        empty.start();
        background::whenDone(&receiver, empty.future(), [&](int) { ++calls; });
        // Finishes normally but without a result, so there is no value to pass on.
        empty.finish();
    }
    // A job that throws ends its future as cancelled.
    background::run(&receiver, []() -> int { throw std::runtime_error("failed"); }, [&](int) { ++calls; });
    // Later work that does arrive proves the event loop has been turning, so a count of 0 is not
    // merely the result of looking too soon.
    bool marker = false;
    background::run(&receiver, [] { return 0; }, [&] { marker = true; });
    QTRY_VERIFY(marker);
    drain();
    QCOMPARE(calls, 0);
}

void BackgroundWorkTest::aDeletedReceiverHearsNothing() {
    auto receiver = std::make_unique<QObject>();
    QSemaphore release;
    bool delivered = false;
    QFuture<int> job = background::run(
        receiver.get(),
        [&release] {
            release.acquire();
            return 1;
        },
        [&](int) { delivered = true; });
    // The job is still blocked on the semaphore here, so the receiver is certainly gone before the
    // result exists.
    receiver.reset();
    release.release();
    // The job holds the semaphore by reference and must end before this function returns.
    job.waitForFinished();
    drain();
    QVERIFY(!delivered);
}

void BackgroundWorkTest::theReceiverMayDeleteItselfOnDelivery() {
    auto* receiver = new QObject;
    QPointer<QObject> watched(receiver);
    int calls = 0;
    background::run(receiver, [] { return 1; }, [&, receiver](int) {
        // Counted before the delete, so nothing the callback holds is needed once the receiver is
        // gone.
        ++calls;
        delete receiver;
    });
    QTRY_VERIFY(!watched);
    drain();
    QCOMPARE(calls, 1);
}

void BackgroundWorkTest::quickJobsEndingBeforeTheAttachAreEachDeliveredOnce() {
    ScheduleGuard guard({true, {}});
    constexpr int jobs = 2000;
    QObject receiver;
    std::vector<int> deliveries(jobs, 0);
    std::vector<bool> started(jobs, false);
    int early = 0;
    for (int i = 0; i < jobs; ++i) {
        background::run(&receiver, [i] { return i; }, [&](int index) {
            // The flag is set only after run() has returned, so a delivery made from inside that
            // call counts as early.
            if (!started[size_t(index)]) ++early;
            ++deliveries[size_t(index)];
        });
        started[size_t(i)] = true;
        // Let some deliveries land between starts, as a busy event loop would.
        if (i % 64 == 0) QCoreApplication::processEvents();
    }
    QTRY_VERIFY_WITH_TIMEOUT(std::all_of(deliveries.begin(), deliveries.end(), [](int n) { return n > 0; }), 20000);
    drain();
    QCOMPARE(early, 0);
    // Counts the jobs delivered exactly once, so a repeated delivery fails here just as a lost one
    // does.
    QCOMPARE(std::count(deliveries.begin(), deliveries.end(), 1), jobs);
}

// Half the receivers are deleted while their job ends: either just before the job reports
// (the job waits for the deletion) or racing it. The other half live and hear exactly once.
void BackgroundWorkTest::receiversDeletedAsTheirJobsEndHearNothing() {
    constexpr int jobs = 3000;
    constexpr int batch = 12;
    std::vector<int> deliveries(jobs, 0);
    std::vector<bool> alive(jobs, true);
    int toDead = 0;
    std::vector<std::unique_ptr<QObject>> kept;
    for (int first = 0; first < jobs; first += batch) {
        struct Pending {
            int index;
            std::unique_ptr<QObject> receiver;
            // Shared with the job, which may still be using them when the batch and its Pending
            // entries are gone.
            std::shared_ptr<QSemaphore> ending, deleted;
        };
        std::vector<Pending> pending;
        for (int i = first; i < std::min(jobs, first + batch); ++i) {
            Pending p{i, std::make_unique<QObject>(), std::make_shared<QSemaphore>(), std::make_shared<QSemaphore>()};
            const bool dies = i % 2 == 0;
            // In a batch of 12, three jobs wait for the deletion (0, 4, 8), three race it (2, 6,
            // 10) and the six odd ones keep their receivers.
            const bool waits = i % 4 == 0;
            background::Schedule schedule;
            if (dies)
                schedule.atJobEnd = [ending = p.ending, deleted = p.deleted, waits] {
                    ending->release();
                    if (waits) deleted->acquire();
                };
            // The schedule is global, so it is set anew before every start; the odd jobs get an
            // empty one instead of their neighbour's.
            background::setSchedule(std::move(schedule));
            background::run(p.receiver.get(), [i] { return i; }, [&](int index) {
                if (!alive[size_t(index)]) ++toDead;
                ++deliveries[size_t(index)];
            });
            pending.push_back(std::move(p));
        }
        background::setSchedule({});
        for (Pending& p : pending) {
            if (p.index % 2 != 0) {
                // Keeps the receiver alive beyond this batch, since its delivery may come much
                // later.
                kept.push_back(std::move(p.receiver));
                continue;
            }
            // Taken in starting order, because a waiting job occupies a pool thread until its
            // receiver is deleted. Once this returns, the job has reached its end and the deletion
            // falls into that moment.
            p.ending->acquire();
            alive[size_t(p.index)] = false;
            p.receiver.reset();
            // Lets a waiting job report, now to a dead receiver. For a racing job nobody waits on
            // this.
            p.deleted->release();
        }
        QCoreApplication::processEvents();
    }
    drain();
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            for (int i = 1; i < jobs; i += 2)
                if (deliveries[size_t(i)] == 0) return false;
            return true;
        }(),
        20000);
    drain();
    QCOMPARE(toDead, 0);
    for (int i = 0; i < jobs; ++i) QCOMPARE(deliveries[size_t(i)], i % 2 == 0 ? 0 : 1);
}

// Needs only an event loop, so the test runs without a display.
QTEST_GUILESS_MAIN(BackgroundWorkTest)
#include "background_work_test.moc"
