#include "inspection/Batch.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <new>
#include <optional>
#include <thread>
#include <utility>
#include <vector>

#include "inspection/FileOutcome.h"

namespace kelvara::inspection {

namespace {

constexpr std::chrono::milliseconds kIdleStep{50};
constexpr std::size_t kWakeBatch = 4;
// The most files a worker claims at once: enough that claiming is rare, few enough that the
// oldest file's run holds back little behind it.
constexpr std::size_t kMostFilesPerClaim = 8;
// The results the writer waits for at once when none is ready: a quarter of the smallest
// window, so that the workers keep most of it queued meanwhile.
constexpr std::size_t kTakeBatch = 64;
// Counters written by different threads go on lines of their own.
constexpr std::size_t kCacheLineBytes = 64;

// What `work` let escape, where even its own report of the failure failed: a line on standard
// error with the path, and nothing on standard output, whose form (a JSON array) a result
// without an entry would break.
void Failed(const Task& task, TaskResult& result, const char* why) noexcept {
    result.Clear();
    result.isFile = false;
    result.status = Describe(inspection::Outcome::ReadError).exitStatus;
    try {
        result.err = std::string("kelvara-report: ") + ShownPath(task.path) + ": " + why + "\n";
    } catch (const std::exception&) {
        result.err.clear();  // the status still tells
    }
}

// A worker must not die of what one task does.
void WorkSafely(const BatchSteps& steps, const Task& task, TaskResult& result) {
    result.Clear();
    try {
        steps.work(task, result);
    } catch (const std::bad_alloc&) {
        Failed(task, result, "out of memory");
    } catch (const std::exception& error) {
        Failed(task, result, error.what());
    }
}

// A result this large is not kept for the next file: a few files with thousands of streams
// must not hold their memory in every slot of the window for the rest of the run.
constexpr std::size_t kKeptResultBytes = 64 * 1024;

void DropLargeBuffers(TaskResult& result) {
    if (result.out.capacity() > kKeptResultBytes || result.err.capacity() > kKeptResultBytes) result = TaskResult{};
}

class SerialQueue final : public TaskQueue {
public:
    explicit SerialQueue(const BatchSteps& steps) : steps_(steps) {}

    bool Push(Task task) override {
        if (stopped_) return false;
        if (steps_.mayWaitLong && steps_.mayWaitLong(task)) steps_.idle();
        WorkSafely(steps_, task, result_);
        stopped_ = !steps_.take(result_);
        DropLargeBuffers(result_);
        return !stopped_;
    }

    bool Idle() override {
        if (!stopped_) steps_.idle();
        return !stopped_;
    }

private:
    const BatchSteps& steps_;
    TaskResult result_;
    bool stopped_ = false;
};

// The calling thread produces and takes the results back in order; `jobs` workers inspect.
// The calling thread inspects nothing itself: while it did, a slow file of its own held back
// every result finished before it. It waits instead, for a batch of results or for the slow
// file, and takes what is done in order.
//
// From the page cache a file takes about 12 us, so what each file costs the coordination must
// stay far below that: the tasks and their results live in a ring of one slot per file in the
// window, the counters are atomics, a worker claims a run of consecutive files at once, and the
// mutex is taken only to sleep or to wake a thread that sleeps.
class ParallelRun final : public TaskQueue {
public:
    ParallelRun(unsigned jobs, const BatchSteps& steps)
        : jobs_(jobs), window_(WindowFor(jobs)), steps_(steps), slots_(window_) {}

    void Run() {
        std::vector<std::thread> workers;
        try {
            for (unsigned i = 0; i < jobs_; ++i) workers.emplace_back([this] { Work(); });
            steps_.produce(*this);
            WakeWorkers(true);
            while (!stopped_.load(std::memory_order_relaxed) && taken_ < produced_.load(std::memory_order_relaxed)) {
                TakeOrWait();
            }
        } catch (...) {
            Stop();
            for (std::thread& worker : workers) worker.join();
            throw;
        }
        Stop();
        for (std::thread& worker : workers) worker.join();
    }

    bool Push(Task task) override {
        TakeReady();
        while (!stopped_.load(std::memory_order_relaxed) && produced_.load(std::memory_order_relaxed) - taken_ >= window_) {
            TakeOrWait();
        }
        if (stopped_.load(std::memory_order_relaxed)) return false;
        const std::size_t number = produced_.load(std::memory_order_relaxed);
        slots_[number % window_].task = std::move(task);
        // Sequentially consistent, against a worker that counts itself asleep and then looks.
        produced_.store(number + 1);
        WakeWorkers(false);
        return true;
    }

    bool Idle() override {
        TakeReady();
        if (stopped_.load(std::memory_order_relaxed)) return false;
        // The producer is about to wait for its input: whatever is queued is handed out now.
        WakeWorkers(true);
        steps_.idle();
        return true;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // A line of its own, or more: the neighbouring slot is being filled on another thread.
    struct alignas(kCacheLineBytes) Slot {
        Task task;
        TaskResult result;
        std::atomic<bool> done{false};
    };

    Slot& SlotOf(std::size_t number) { return slots_[number % window_]; }

    // Hands what is done to `take`, in order, on the calling thread. The slot is free for the
    // producer again once `done` is reset: every worker is through with it by then.
    bool TakeReady() {
        bool any = false;
        while (!stopped_.load(std::memory_order_relaxed) && taken_ < produced_.load(std::memory_order_relaxed)) {
            Slot& slot = SlotOf(taken_);
            if (!slot.done.load(std::memory_order_acquire)) break;
            const bool going = steps_.take(slot.result);
            DropLargeBuffers(slot.result);
            slot.done.store(false, std::memory_order_relaxed);
            ++taken_;
            any = true;
            if (!going) Stop();
        }
        return any;
    }

    // Takes what is ready; otherwise waits a little, and lets the output go out (`idle`) while
    // the oldest file is not done.
    void TakeOrWait() {
        if (TakeReady() || stopped_.load(std::memory_order_relaxed)) return;
        // Whatever is queued must be in a worker's hands before this thread sleeps.
        WakeWorkers(true);
        // Woken for a batch of results rather than for each: a wake-up costs about what an
        // inspection from the page cache does. Where a later one is done already, only the
        // oldest (a slow file) holds the output back, and it is waited for alone.
        const std::size_t queued = produced_.load(std::memory_order_relaxed) - taken_;
        std::size_t target = taken_ + std::min(queued, kTakeBatch) - 1;
        if (SlotOf(target).done.load()) target = taken_;
        std::unique_lock lock(mutex_);
        // Sequentially consistent, against a worker that marks a result done and then looks.
        waitingFor_.store(target);
        const bool ready = resultDone_.wait_for(lock, kIdleStep, [&] { return SlotOf(target).done.load(); });
        waitingFor_.store(kNone, std::memory_order_relaxed);
        lock.unlock();
        if (!ready) steps_.idle();
    }

    struct ClaimedRange {
        std::size_t first;
        std::size_t end;
    };

    // Claims up to `most` consecutive unclaimed files, never more than a fair share of those
    // queued, so that the others do not go without.
    std::optional<ClaimedRange> Claim(std::size_t most) {
        std::size_t claimed = claimed_.load(std::memory_order_relaxed);
        for (;;) {
            const std::size_t produced = produced_.load(std::memory_order_acquire);
            if (claimed >= produced) return std::nullopt;
            const std::size_t count = std::clamp<std::size_t>((produced - claimed) / jobs_, 1, most);
            if (claimed_.compare_exchange_weak(claimed, claimed + count, std::memory_order_relaxed)) {
                return ClaimedRange{claimed, claimed + count};
            }
        }
    }

    void InspectClaimed(ClaimedRange run) {
        for (std::size_t number = run.first; number < run.end; ++number) {
            // The rest of a run is dropped once the run stops: nobody takes it any more.
            if (stopped_.load(std::memory_order_relaxed)) return;
            Slot& slot = SlotOf(number);
            WorkSafely(steps_, slot.task, slot.result);
            slot.done.store(true);
            if (waitingFor_.load() == number) {
                { const std::lock_guard lock(mutex_); }
                resultDone_.notify_one();
            }
        }
    }

    void Work() {
        for (;;) {
            if (const auto run = Claim(kMostFilesPerClaim)) {
                InspectClaimed(*run);
                continue;
            }
            std::unique_lock lock(mutex_);
            // Counted before looking, so that a producer that adds a task after the look sees
            // a sleeper and wakes it.
            sleepers_.fetch_add(1);
            taskAdded_.wait(lock, [&] { return stopped_.load() || claimed_.load() < produced_.load(); });
            sleepers_.fetch_sub(1, std::memory_order_relaxed);
            if (stopped_.load(std::memory_order_relaxed)) return;
        }
    }

    // Wakes sleeping workers when there is enough for them: a wake-up costs a switch of
    // threads, which is nearly what an inspection from the page cache costs, so a sleeper is
    // woken for a few files at once, and only by the producer, at most once a few files.
    void WakeWorkers(bool all) {
        if (sleepers_.load() == 0) return;
        const std::size_t produced = produced_.load(std::memory_order_relaxed);
        const std::size_t queued = produced - claimed_.load(std::memory_order_relaxed);
        if (queued == 0) return;
        if (!all && (queued < kWakeBatch || produced - lastWake_ < kWakeBatch)) return;
        lastWake_ = produced;
        { const std::lock_guard lock(mutex_); }
        if (all) {
            taskAdded_.notify_all();
        } else {
            taskAdded_.notify_one();
        }
    }

    void Stop() {
        {
            const std::lock_guard lock(mutex_);
            stopped_.store(true);
        }
        taskAdded_.notify_all();
    }

    const unsigned jobs_;
    const std::size_t window_;
    const BatchSteps& steps_;
    std::vector<Slot> slots_;  // by task number, modulo the window

    // Written by the calling thread only; read by the workers once a run.
    alignas(kCacheLineBytes) std::atomic<std::size_t> produced_{0};
    std::size_t taken_ = 0;
    std::size_t lastWake_ = 0;
    // Written by whoever claims a run.
    alignas(kCacheLineBytes) std::atomic<std::size_t> claimed_{0};
    // Read by every thread for every file, written seldom.
    alignas(kCacheLineBytes) std::atomic<bool> stopped_{false};
    std::atomic<std::size_t> sleepers_{0};
    std::atomic<std::size_t> waitingFor_{kNone};
    std::mutex mutex_;
    std::condition_variable taskAdded_;
    std::condition_variable resultDone_;
};

}  // namespace

std::size_t WindowFor(unsigned jobs) { return std::max<std::size_t>(256, std::size_t{8} * jobs); }

void RunInOrder(unsigned jobs, const BatchSteps& steps) {
    if (jobs <= 1) {
        SerialQueue queue(steps);
        steps.produce(queue);
        return;
    }
    ParallelRun run(jobs, steps);
    run.Run();
}

}  // namespace kelvara::inspection
