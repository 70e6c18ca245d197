/*
 * Passes jobs to one worker thread through a mutex-guarded deque and a condition variable. Jobs
 * leave in the order they came, so waitIdle just posts a marker job and waits for it.
 */
#include "SerialQueue.h"

#include <future>

namespace quenbar::editor {

SerialQueue::SerialQueue() : thread_([this] { run(); }) {}

SerialQueue::~SerialQueue() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void SerialQueue::post(std::function<void()> job) {
    {
        std::lock_guard guard(lock_);
        jobs_.push_back(std::move(job));
    }
    wake_.notify_one();
}

// Calling this from a job would deadlock, as the marker could not run until that job returned.
void SerialQueue::waitIdle() {
    std::promise<void> done;
    std::future<void> finished = done.get_future();
    post([&done] { done.set_value(); });
    finished.wait();
}

void SerialQueue::run() {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock guard(lock_);
            wake_.wait(guard, [this] { return stopping_ || !jobs_.empty(); });
            // Stopping ends the loop only once the queue is empty, so the destructor's join waits
            // for the remaining jobs.
            if (jobs_.empty()) return;
            job = std::move(jobs_.front());
            jobs_.pop_front();
        }
        // Runs unlocked, so a job may post others.
        job();
    }
}

}  // namespace quenbar::editor
