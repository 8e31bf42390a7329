#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <string_view>

namespace kelvara::cli {

// The one writer of standard output and standard error in a run. Output to a terminal goes
// out report by report; anything else is gathered into large blocks, one write each. Standard
// output is flushed before anything goes to standard error, so that the two keep the order
// they would have unbuffered (as with 2>&1).
class OutputWriter {
public:
    // Blocks of this size fill a pipe's whole default capacity in one write.
    static constexpr std::size_t kBlockSize = 64 * 1024;
    // Output waits no longer than this for its block to fill while files are slow to come.
    static constexpr std::chrono::milliseconds kMaxDelay{100};

    // `progress`: keep a progress line on standard error, if that is a terminal. `out` and
    // `err` are the descriptors of standard output and standard error.
    explicit OutputWriter(bool progress, int out = 1, int err = 2);
    ~OutputWriter();
    OutputWriter(const OutputWriter&) = delete;
    OutputWriter& operator=(const OutputWriter&) = delete;

    // Standard output; false once a write has failed (errno as it left it), after which
    // nothing more is written there.
    bool Out(std::string_view bytes);
    void Err(std::string_view bytes);
    // Writes out what is gathered; false when a write has failed.
    bool Flush();
    // Flushes when the oldest gathered byte has waited kMaxDelay; redraws the progress line.
    bool Tick();
    bool Failed() const { return failed_; }
    int FailedError() const { return failedError_; }

    // One file done, for the progress line.
    void Count(bool ok);
    // The last progress line stays, finished with a newline.
    void FinishProgress();

private:
    void DrawProgress(bool force);
    void EraseProgress();

    int out_;
    int err_;
    bool immediate_;
    bool progress_;
    bool failed_ = false;
    int failedError_ = 0;
    std::string buffer_;
    std::chrono::steady_clock::time_point firstPending_{};
    std::chrono::steady_clock::time_point started_;
    std::chrono::steady_clock::time_point lastDrawn_{};
    std::size_t done_ = 0;
    std::size_t failedFiles_ = 0;
    bool progressShown_ = false;
};

}  // namespace kelvara::cli
