/*
 * Reads a list of paths from a file or from standard input, in pieces, and gives out one entry for
 * each call to Next. The constructor opens the source, or borrows standard input. Fill moves the
 * unfinished tail of the buffer to its front, waits with poll so the idle callback can run while
 * nothing comes, and then reads more. Next looks for the separator from where its last search
 * stopped. Fail writes the problem text and marks the list done, so every later Next returns End.
 */
#include "cli/FileList.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "cli/CommandLine.h"
#include "platform/FileException.h"

namespace kelvara::cli {

namespace {

// Bytes asked of each read. The buffer grows by this much whenever less than half of it is free
// past the unread bytes.
constexpr std::size_t kReadSize = 64 * 1024;

}  // namespace

FileList::FileList(const char* name, bool nullSeparated)
    : name_(name), separator_(nullSeparated ? '\0' : '\n'), buffer_(kReadSize) {
    // Standard input is borrowed: ownsDescriptor_ stays false, so the destructor leaves it open.
    if (name_ == "-") {
        descriptor_ = STDIN_FILENO;
        return;
    }
    // Any readable thing will do here, a pipe from <(find ...) included: the list is only read.
    do {
        // Retried only when a signal interrupts it. Any other failure keeps errno's text in
        // reason_, and the first call to Next reports it.
        descriptor_ = ::open(name, O_RDONLY | O_CLOEXEC | O_NOCTTY);
    } while (descriptor_ < 0 && errno == EINTR);
    if (descriptor_ < 0) {
        reason_ = platform::SystemErrorText(errno);
    }
    ownsDescriptor_ = descriptor_ >= 0;
}

FileList::~FileList() {
    if (ownsDescriptor_) ::close(descriptor_);
}

std::string FileList::ListName() const {
    return "the file list '" + (name_ == "-" ? std::string("standard input") : name_) + "'";
}

std::string FileList::EntryName() const {
    return (separator_ == '\n' ? "line " : "entry ") + std::to_string(entry_);
}

FileList::Result FileList::Fail(std::string reason, bool atEntry) {
    problem_ = std::string(kProgramName) + ": cannot read " + ListName();
    if (entry_ != 0) {
        problem_ += atEntry ? " at " : " after ";
        problem_ += EntryName();
    }
    problem_ += ": " + reason + "\n";
    done_ = true;
    return Result::Failed;
}

bool FileList::Fill() {
    // Keep the unfinished entry, at the front.
    if (begin_ > 0) {
        // Keeps the partial entry whole and shifts scanned_ with it, so no byte is searched twice:
        // begin_ 100, end_ 150 and scanned_ 150 become 0, 50 and 50.
        std::memmove(buffer_.data(), buffer_.data() + begin_, end_ - begin_);
        end_ -= begin_;
        scanned_ -= begin_;
        begin_ = 0;
    }
    if (buffer_.size() - end_ < kReadSize / 2) buffer_.resize(end_ + kReadSize);
    // Wait in short steps, so that whoever reads the list can flush its output while the list
    // is slow to come, or give up.
    ssize_t got = -1;
    // The first poll does not wait. Once it finds nothing, the idle callback runs, and each later
    // poll waits 100 ms, so the callback runs about every 100 ms while the source is quiet.
    for (bool waited = false; got < 0;) {
        pollfd ready{descriptor_, POLLIN, 0};
        const int polled = ::poll(&ready, 1, waited ? 100 : 0);
        if (polled == 0) {
            if (idle_ && !idle_()) {
                givenUp_ = true;
                return false;
            }
            waited = true;
            continue;
        }
        if (polled < 0 && errno == EINTR) continue;
        // Readable, or poll failed: read says what is wrong. A descriptor left non-blocking
        // by someone else may still have nothing yet.
        got = ::read(descriptor_, buffer_.data() + end_, buffer_.size() - end_);
        // EINTR and EAGAIN go round again. Any other error leaves got negative and ends the loop
        // with errno's text.
        if (got < 0 && errno != EINTR && errno != EAGAIN) break;
    }
    if (got < 0) {
        reason_ = platform::SystemErrorText(errno);
        return false;
    }
    if (got == 0) {
        atEnd_ = true;
        return false;
    }
    end_ += static_cast<std::size_t>(got);
    return true;
}

FileList::Result FileList::Next(std::string& path) {
    if (done_) return Result::End;
    if (descriptor_ < 0) return Fail(reason_, false);
    for (;;) {
        const char* base = buffer_.data();
        // Bytes before scanned_ are already known to hold no separator.
        const void* found = std::memchr(base + scanned_, separator_, end_ - scanned_);
        std::size_t stop = end_;
        if (found != nullptr) {
            stop = static_cast<std::size_t>(static_cast<const char*>(found) - base);
        } else if (!atEnd_) {
            // Checked before reading more, so an entry with no separator in sight grows the buffer
            // to at most about kMaxEntry plus one read.
            if (end_ - begin_ > kMaxEntry) {
                ++entry_;
                return Fail("an entry longer than " + std::to_string(kMaxEntry) + " bytes", true);
            }
            scanned_ = end_;
            if (!Fill()) {
                if (givenUp_) {
                    done_ = true;
                    return Result::End;
                }
                if (!reason_.empty()) return Fail(reason_, false);
            }
            continue;
        } else if (begin_ == end_) {
            done_ = true;
            return Result::End;
        }
        // An entry: up to the separator, or the last one without its separator.
        ++entry_;
        const std::size_t length = stop - begin_;
        if (separator_ == '\n' && std::memchr(base + begin_, '\0', length) != nullptr) {
            return Fail("a NUL byte in a newline-separated list (NUL-separated lists need -0)", true);
        }
        if (length > kMaxEntry) {
            return Fail("an entry longer than " + std::to_string(kMaxEntry) + " bytes", true);
        }
        path.assign(base + begin_, length);
        // Steps past the separator. The last entry has none, so min keeps begin_ at end_.
        begin_ = std::min(stop + 1, end_);
        scanned_ = begin_;
        if (!path.empty()) {
            emptyInARow_ = 0;
            return Result::Path;
        }
        // The 1000th empty entry in a row ends the list as a failure. Each earlier one comes back
        // as Empty, with its problem text, and the list goes on.
        if (++emptyInARow_ == kMaxEmptyInARow) {
            return Fail(std::to_string(kMaxEmptyInARow) + " empty entries in a row", true);
        }
        problem_ = std::string(kProgramName) + ": " + EntryName() + " of " + ListName() + " is empty\n";
        return Result::Empty;
    }
}

}  // namespace kelvara::cli
