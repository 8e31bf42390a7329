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

class ParallelRun final : public Feed {
public:
    ParallelRun(unsigned jobs, const BatchSteps& steps)
        : jobs_(jobs), window_(WindowFor(jobs)), steps_(steps), pieces_(window_) {}

    void Run() {
        std::vector<std::thread> workers;
        std::thread producer;
        try {
            producer = std::thread([this] { Produce(); });
            for (unsigned i = 0; i < jobs_; ++i) workers.emplace_back([this] { Work(); });
            TakeInOrder();
        } catch (...) {
            Stop();
            Join(producer, workers);
            throw;
        }
        Join(producer, workers);
        if (producerError_) std::rethrow_exception(producerError_);
    }

    bool Push(Task task) override {
        std::unique_lock lock(mutex_);
        if (produced_ - taken_ >= window_) {
            // Wait until half the window is free, so that the taker wakes this thread once per
            // half window rather than once per file.
            producerWaiting_ = true;
            spaceFreed_.wait(lock, [&] { return stopped_ || produced_ - taken_ <= window_ / 2; });
            producerWaiting_ = false;
        }
        if (stopped_) return false;
        tasks_.emplace_back(produced_++, std::move(task));
        lock.unlock();
        taskAdded_.notify_one();
        return true;
    }

    bool Idle() override {
        const std::lock_guard lock(mutex_);
        return !stopped_;
    }

private:
    void Produce() {
        try {
            steps_.produce(*this);
        } catch (...) {
            producerError_ = std::current_exception();
        }
        {
            const std::lock_guard lock(mutex_);
            producerDone_ = true;
        }
        taskAdded_.notify_all();
        pieceReady_.notify_one();
    }

    void Work() {
        std::unique_lock lock(mutex_);
        for (;;) {
            taskAdded_.wait(lock, [&] { return stopped_ || !tasks_.empty() || producerDone_; });
            if (stopped_ || tasks_.empty()) return;
            auto [number, task] = std::move(tasks_.front());
            tasks_.pop_front();
            lock.unlock();
            Piece piece = WorkSafely(steps_, task);
            lock.lock();
            pieces_[number % window_] = std::move(piece);
            if (number == taken_) pieceReady_.notify_one();
        }
    }

    void TakeInOrder() {
        std::vector<Piece> ready;
        std::unique_lock lock(mutex_);
        for (;;) {
            const bool woken = pieceReady_.wait_for(lock, kIdleStep, [&] {
                return pieces_[taken_ % window_].has_value() || (producerDone_ && taken_ == produced_);
            });
            if (!woken) {
                lock.unlock();
                steps_.idle();
                lock.lock();
                continue;
            }
            // Everything that is ready in order, in one go.
            while (pieces_[taken_ % window_].has_value()) {
                ready.push_back(std::move(*pieces_[taken_ % window_]));
                pieces_[taken_ % window_].reset();
                ++taken_;
            }
            const bool finished = producerDone_ && taken_ == produced_;
            if (producerWaiting_ && produced_ - taken_ <= window_ / 2) spaceFreed_.notify_one();
            lock.unlock();
            for (Piece& piece : ready) {
                if (!steps_.take(piece)) {
                    Stop();
                    return;
                }
            }
            ready.clear();
            if (finished) return;
            lock.lock();
        }
    }

    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        taskAdded_.notify_all();
        spaceFreed_.notify_all();
    }

    static void Join(std::thread& producer, std::vector<std::thread>& workers) {
        if (producer.joinable()) producer.join();
        for (std::thread& worker : workers) worker.join();
    }

    const unsigned jobs_;
    const std::size_t window_;
    const BatchSteps& steps_;

    std::mutex mutex_;
    std::condition_variable taskAdded_;
    std::condition_variable pieceReady_;
    std::condition_variable spaceFreed_;
    std::deque<std::pair<std::size_t, Task>> tasks_;
    std::vector<std::optional<Piece>> pieces_;  // by task number, modulo the window
    std::size_t produced_ = 0;
    std::size_t taken_ = 0;
    bool producerDone_ = false;
    bool producerWaiting_ = false;
    bool stopped_ = false;
    std::exception_ptr producerError_;
};

}  // namespace

std::size_t WindowFor(unsigned jobs) { return std::max<std::size_t>(32, std::size_t{8} * jobs); }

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
