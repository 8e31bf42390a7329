#include "cli/Batch.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "cli/FileOutcome.h"

namespace kelvara::cli {

namespace {

constexpr std::chrono::milliseconds kIdleStep{50};
constexpr std::size_t kWakeBatch = 4;

Piece Failed(const char* why) {
    Piece piece;
    piece.err = std::string("kelvara-report: ") + why + "\n";
    piece.status = kStatusFileError;
    return piece;
}

// A worker must not die of what one task does: it becomes that task's failure.
Piece WorkSafely(const BatchSteps& steps, const Task& task) {
    try {
        return steps.work(task);
    } catch (const std::bad_alloc&) {
        return Failed("out of memory");
    } catch (const std::exception& error) {
        return Failed(error.what());
    }
}

class SerialFeed final : public Feed {
public:
    explicit SerialFeed(const BatchSteps& steps) : steps_(steps) {}

    bool Push(Task task) override {
        if (stopped_) return false;
        Piece piece = WorkSafely(steps_, task);
        stopped_ = !steps_.take(piece);
        return !stopped_;
    }

    bool Idle() override {
        if (!stopped_) steps_.idle();
        return !stopped_;
    }

private:
    const BatchSteps& steps_;
    bool stopped_ = false;
};

// The calling thread produces, takes the pieces back in order and, whenever it would
// otherwise wait, inspects a queued file itself; jobs - 1 workers inspect beside it. A thread
// of its own for the producer and for the taker would cost two handovers a file, which from
// the page cache is as much as the inspection saves.
class ParallelRun final : public Feed {
public:
    ParallelRun(unsigned jobs, const BatchSteps& steps)
        : jobs_(jobs), window_(WindowFor(jobs)), steps_(steps), pieces_(window_) {}

    void Run() {
        std::vector<std::thread> workers;
        try {
            for (unsigned i = 1; i < jobs_; ++i) workers.emplace_back([this] { Work(); });
            steps_.produce(*this);
            std::unique_lock lock(mutex_);
            while (!stopped_ && taken_ < produced_) Progress(lock, true);
        } catch (...) {
            Stop();
            for (std::thread& worker : workers) worker.join();
            throw;
        }
        Stop();
        for (std::thread& worker : workers) worker.join();
    }

    bool Push(Task task) override {
        std::unique_lock lock(mutex_);
        while (!stopped_ && produced_ - taken_ >= window_) Progress(lock, true);
        if (stopped_) return false;
        tasks_.emplace_back(produced_++, std::move(task));
        Progress(lock, false);
        // Workers are woken for a few tasks at once: each wake-up costs a switch of threads,
        // which is nearly what an inspection from the page cache costs.
        const bool wake = waitingWorkers_ > 0 && tasks_.size() >= kWakeBatch;
        lock.unlock();
        if (wake) taskAdded_.notify_one();
        return true;
    }

    bool Idle() override {
        std::unique_lock lock(mutex_);
        Progress(lock, false);
        if (stopped_) return false;
        // The producer is about to wait for its input: whatever is queued is handed out now.
        if (waitingWorkers_ > 0 && !tasks_.empty()) taskAdded_.notify_all();
        lock.unlock();
        steps_.idle();
        return true;
    }

private:
    // Takes what is ready in order. Otherwise, with `wait`, inspects a queued file here or
    // waits a little for the oldest one. Called and returns with the lock held.
    void Progress(std::unique_lock<std::mutex>& lock, bool wait) {
        if (pieces_[taken_ % window_].has_value()) {
            std::vector<Piece>& ready = ready_;
            while (pieces_[taken_ % window_].has_value()) {
                ready.push_back(std::move(*pieces_[taken_ % window_]));
                pieces_[taken_ % window_].reset();
                ++taken_;
            }
            lock.unlock();
            bool going = true;
            for (Piece& piece : ready) {
                if (going && !steps_.take(piece)) going = false;
            }
            ready.clear();
            if (!going) Stop();
            lock.lock();
            return;
        }
        if (!wait) return;
        if (!tasks_.empty()) {
            if (waitingWorkers_ > 0) taskAdded_.notify_all();
            DoSome(lock, 1);
            return;
        }
        if (!pieceReady_.wait_for(lock, kIdleStep, [&] { return pieces_[taken_ % window_].has_value(); })) {
            lock.unlock();
            steps_.idle();
            lock.lock();
        }
    }

    // Takes up to `most` tasks from the queue, inspects them unlocked, and puts their pieces.
    void DoSome(std::unique_lock<std::mutex>& lock, std::size_t most) {
        std::vector<std::pair<std::size_t, Task>> mine;
        while (!tasks_.empty() && mine.size() < most) {
            mine.push_back(std::move(tasks_.front()));
            tasks_.pop_front();
        }
        lock.unlock();
        std::vector<Piece> pieces;
        pieces.reserve(mine.size());
        for (const auto& [number, task] : mine) pieces.push_back(WorkSafely(steps_, task));
        lock.lock();
        bool head = false;
        for (std::size_t i = 0; i < mine.size(); ++i) {
            const std::size_t number = mine[i].first;
            pieces_[number % window_] = std::move(pieces[i]);
            head = head || number == taken_;
        }
        if (head) pieceReady_.notify_one();
    }

    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            ++waitingWorkers_;
            taskAdded_.wait(lock, [&] { return stopped_ || !tasks_.empty(); });
            --waitingWorkers_;
            if (stopped_) return;
            // A share of the queue, so that the lock is taken less often, but never so much
            // that the others go without.
            DoSome(lock, std::clamp<std::size_t>(tasks_.size() / jobs_, 1, kWakeBatch));
        }
    }

    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        taskAdded_.notify_all();
    }

    const unsigned jobs_;
    const std::size_t window_;
    const BatchSteps& steps_;

    std::mutex mutex_;
    std::condition_variable taskAdded_;
    std::condition_variable pieceReady_;
    std::deque<std::pair<std::size_t, Task>> tasks_;
    std::vector<std::optional<Piece>> pieces_;  // by task number, modulo the window
    std::vector<Piece> ready_;                  // taken out in order, on the calling thread
    std::size_t produced_ = 0;
    std::size_t taken_ = 0;
    std::size_t waitingWorkers_ = 0;
    bool stopped_ = false;
};

}  // namespace

std::size_t WindowFor(unsigned jobs) { return std::max<std::size_t>(256, std::size_t{8} * jobs); }

void RunInOrder(unsigned jobs, const BatchSteps& steps) {
    if (jobs <= 1) {
        SerialFeed feed(steps);
        steps.produce(feed);
        return;
    }
    ParallelRun run(jobs, steps);
    run.Run();
}

}  // namespace kelvara::cli
