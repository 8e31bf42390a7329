#pragma once

#include <any>
#include <cstddef>
#include <functional>
#include <string>

namespace kelvara::inspection {

// One thing to do, in the run's order.
struct Task {
    enum class Kind { File, UnreadableFolder, Message };
    Kind kind = Kind::File;
    std::string path;     // the file or the folder, as it will be shown
    int systemError = 0;  // for UnreadableFolder
    std::string message;  // for Message: a whole line for standard error; for UnreadableFolder, its reason
    int status = 0;       // for Message: the status it adds to the run
};

// What one task gives: bytes for standard output and standard error, and a status.
struct TaskResult {
    std::string out;
    std::string err;
    int status = 0;
    bool isFile = true;  // counts as a file done (a Message does not)
    bool policyFailed = false;  // the file broke a fail rule of the policy
    std::string junit;          // its JUnit test case, with --junit
    std::any payload;           // what a front end keeps of the task besides text

    // Empties the result for the next task but keeps its buffers: a result is filled on one
    // thread and taken on another, and memory freed on a thread other than the one that took
    // it costs both threads the allocator's locks.
    void Clear() {
        out.clear();
        err.clear();
        status = 0;
        isFile = true;
        policyFailed = false;
        junit.clear();
        payload.reset();
    }
};

// Where the producer puts tasks. Push returns false once the run is stopping; Idle is for a
// producer about to wait for its input, and returns the same.
class TaskQueue {
public:
    virtual bool Push(Task task) = 0;
    virtual bool Idle() = 0;

protected:
    ~TaskQueue() = default;
};

struct BatchSteps {
    std::function<void(TaskQueue&)> produce;             // puts every task in order
    // Fills a cleared result; on several threads at once. It makes a task's failure its
    // result itself: what escapes it is reported for the path alone, and not as a file.
    std::function<void(const Task&, TaskResult&)> work;
    std::function<bool(TaskResult&)> take;               // in the tasks' order, on the calling thread; false stops
    std::function<void()> idle;                          // on the calling thread, when it would wait
    // With one job: a task whose inspection may wait long (for a server), before which what is
    // done is written out. May be empty.
    std::function<bool(const Task&)> mayWaitLong;
};

// How many tasks may be between the producer and `take` at once: enough that the others keep
// going while the oldest file is slow or its worker is not running (a few milliseconds of
// files on a busy machine), few enough that memory stays small (a few KiB a file).
std::size_t WindowFor(unsigned jobs);

// With one job everything runs in turn on the calling thread. With more, the calling thread
// produces into a bounded queue, `jobs` workers inspect from it, and the calling thread takes
// the results back in order, so the result is the same as with one job. The calling thread
// never inspects a file itself, so a slow file holds back none that are done before it.
void RunInOrder(unsigned jobs, const BatchSteps& steps);

}  // namespace kelvara::inspection
