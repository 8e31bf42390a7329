/*
 * Writes a run's standard output at once when it is a terminal, and otherwise in blocks of at
 * least kBlockSize. It keeps a progress line on standard error, which every write erases first and
 * Tick redraws. A failed write to standard output is kept, with its errno, and stops all later
 * output there. A run ends with Flush, then FinishProgress.
 */
#include "cli/OutputWriter.h"

#include <cerrno>
#include <cstdio>

#include <unistd.h>

#include "cli/TextOutput.h"

namespace kelvara::cli {

namespace {

using Clock = std::chrono::steady_clock;

// The progress line is redrawn at most this often: more is unreadable and costs writes.
constexpr std::chrono::milliseconds kProgressInterval{200};

}  // namespace

OutputWriter::OutputWriter(bool progress, int out, int err)
    : out_(out),
      err_(err),
      immediate_(::isatty(out) == 1),
      progress_(progress && ::isatty(err) == 1),
      started_(Clock::now()) {
    // Out appends a whole report before checking the size, so a block can pass kBlockSize; e.g. 60
    // KiB gathered plus an 8 KiB report is flushed as one 68 KiB write.
    if (!immediate_) buffer_.reserve(kBlockSize + kBlockSize / 2);
}

OutputWriter::~OutputWriter() = default;

bool OutputWriter::Out(std::string_view bytes) {
    if (failed_) return false;
    if (immediate_) {
        EraseProgress();
        if (!WriteAll(out_, bytes)) {
            failed_ = true;
            failedError_ = errno;
        }
        return !failed_;
    }
    // Set only for the first byte of a block, so Tick measures how long the oldest gathered byte
    // has waited.
    if (buffer_.empty()) firstPending_ = Clock::now();
    buffer_ += bytes;
    return buffer_.size() < kBlockSize || Flush();
}

bool OutputWriter::Flush() {
    if (failed_) return false;
    if (buffer_.empty()) return true;
    EraseProgress();
    if (!WriteAll(out_, buffer_)) {
        failed_ = true;
        failedError_ = errno;
    }
    buffer_.clear();
    return !failed_;
}

void OutputWriter::Err(std::string_view bytes) {
    // Standard output goes first, so the message follows the reports gathered before it.
    Flush();
    EraseProgress();
    WriteAll(err_, bytes);
}

bool OutputWriter::Tick() {
    if (!buffer_.empty() && Clock::now() - firstPending_ >= kMaxDelay) Flush();
    DrawProgress(false);
    return !failed_;
}

void OutputWriter::Count(bool ok) {
    ++done_;
    if (!ok) ++failedFiles_;
}

void OutputWriter::DrawProgress(bool force) {
    if (!progress_) return;
    const Clock::time_point now = Clock::now();
    // A short run shows none.
    if (!force && (now - started_ < kProgressInterval || now - lastDrawn_ < kProgressInterval)) return;
    lastDrawn_ = now;
    const double seconds = std::chrono::duration<double>(now - started_).count();
    const long whole = static_cast<long>(seconds);
    char line[160];
    // The leading \r and ESC[K overwrite the previous line; e.g. 50 files after 12.5 s shows 4
    // files/s and 0:12 elapsed.
    std::snprintf(line, sizeof line, "\r\x1b[K%zu files done, %zu failed, %.0f files/s, %ld:%02ld elapsed", done_,
                  failedFiles_, seconds > 0 ? static_cast<double>(done_) / seconds : 0.0, whole / 60, whole % 60);
    WriteAll(err_, line);
    progressShown_ = true;
}

void OutputWriter::EraseProgress() {
    if (!progressShown_) return;
    WriteAll(err_, "\r\x1b[K");
    progressShown_ = false;
}

void OutputWriter::FinishProgress() {
    if (!progress_) return;
    Flush();
    DrawProgress(true);
    WriteAll(err_, "\n");
    progressShown_ = false;
}

}  // namespace kelvara::cli
